// Which port texts may be written into the install batch.
#pragma once

#include <cstddef>
#include <string>

extern const char kUnsafePortNameMessage[];

// The port a run starts with until an install chooses one, which an unattended /install takes when no /port
// is given. A macro, because the port buffer (core/prep/HeadSizeCatalogue.cpp) and the usage text are
// initialised from it.
#define BROVALIN_DEFAULT_PORT_NAME "USB001"
// The longest port name the port dialog and /port accept.
constexpr size_t kMaxPortNameChars = 20;

// The port text goes into install.bat, which is then run elevated: only letters (the code page's own among
// them), digits, blanks and : . _ - \ / are accepted, which is what real port names (USB001, LPT1:,
// IP_10.0.0.5, \\SERVER\PRINTER, names with blanks) are made of. Everything else is refused, so that no
// character the command processor interprets, now or in a template's context (a parenthesised block, delayed
// expansion), reaches the batch.
bool IsSafePortName(const char* text);

// Why a port cannot be written into the install batch (longer than kMaxPortNameChars, or not safe); empty
// when it can. The core asks it of every port, whichever front end chose it: the dialog and /port refuse
// such a port first, each with its own words.
std::string PortNameRefusal(const std::string& port);
