// Names between the system's wide form and the program's ANSI form, never through a look-alike.
#pragma once

#include <string>

// Windows hands a wide name to an ANSI caller through the code page's best-fit table: a fullwidth reverse
// solidus (U+FF3C) comes back as '\', so a folder named "Brovalin-＼..＼Deploy" reads as a path that leaves
// its folder, and 'İ' reads as 'I', another file's name. Every name the program reads from the system and
// then uses as a path or an argument is read wide and converted here.

// The exact ANSI form of `wide`: true only when every character has its own form in the code page (no
// best-fit look-alike, no default character). An empty name converts to an empty one.
bool ToExactAnsi(const std::wstring& wide, std::string& ansi);

// The ANSI form to show a person (a message, a log line) or of a text a person typed: characters without an
// exact form become '?', never a look-alike, so a typed name passes no rule that it would fail as typed.
// Never a path.
std::string ToShownAnsi(const std::wstring& wide);

// The wide form of an ANSI name; every ANSI character has exactly one.
std::wstring FromAnsi(const std::string& ansi);
