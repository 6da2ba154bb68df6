// What an unattended command line asks for.
#pragma once

#include "core/prep/DriverFileNames.h"
#include "core/prep/PortName.h"

#include <string>
#include <vector>

enum class UnattendedAction { None, Install, Uninstall, UninstallAll, Status, Help };
enum class UnattendedUi { Passive, Quiet };

struct UnattendedRequest {
    bool valid = true;   // false: exit kExitInvalidCommandLine
    std::string problem; // why it is invalid: one line for the log and the usage box
    UnattendedAction action = UnattendedAction::None; // None: no switch at all, the interactive program runs
    // Head-size index 0..5 (48, 54, 56, 72, 80, 104) for Install, Uninstall and Status; -1 with Status: every
    // width (/status all).
    int headSize = -1;
    std::string port = BROVALIN_DEFAULT_PORT_NAME;
    UnattendedUi ui = UnattendedUi::Passive;
    std::string logPath;     // empty: no log; a refused line and Help have one when their /log parsed
    std::string packagePath; // /package: the driver package folder; empty: looked for (with /status: none)
    std::string version;     // /version: the dotted number /status compares with; empty: none asked for
    // /allowdowngrade: /install goes ahead over a newer driver, or one whose version cannot be read.
    bool allowDowngrade = false;
    // Help or a refused line: the usage box may be shown, since neither /quiet nor /passive is on the line.
    // (Whether there is a desktop to show it on is the caller's to tell.)
    bool usageBoxAllowed = false;
};

// A log path must fit the ANSI file calls' MAX_PATH (260 with the terminator) whole.
constexpr size_t kMaxLogPathChars = 259;

// Whether an argument starts as a switch does, with '/' or '-'.
bool LooksLikeSwitch(const std::string& argument);

// An argument as a problem quotes it: in double quotes, cut short after 60 characters.
std::string QuotedArgument(const std::string& argument);

// Reads the arguments that follow the program's name. The rules, strict for everything that looks like a
// switch because an unattended run has nobody to ask:
// - An argument starting with '/' or '-' is a switch, matched case-insensitively: /install, /uninstall,
//   /status, /port, /log, /package, /version, /allowdowngrade, /quiet, /passive, /? and /help. Any other (/x,
//   --install, /log:file) is invalid.
// - /install, /uninstall, /status, /port, /log, /package and /version take the next argument as their value.
// A value
//   that is missing or starts with '/' or '-' is invalid (a forgotten value must not swallow the next switch;
//   write .\-name.log for a log file whose name starts with '-').
// - On a line with a switch, any other argument is invalid: an unquoted path with blanks would otherwise
// leave
//   its second half behind as a stray word. A line without any switch gives action None, words and all.
// - /package names the driver package folder itself, whose name is Brovalin, in at most 259 characters. With
//   /status it names the package whose version is asked about.
// - /version is a dotted number (IsDottedNumber: "1.0.0.2"; no letters, no empty parts); only with /status,
//   and not with /package.
// - The width is exactly 48, 54, 56, 72, 80 or 104 ("72mm", "072", "" are invalid); /uninstall and /status
//   also take "all" in any case.
// - One action only. /port only with /install; the port is not empty, has at most kMaxPortNameChars
//   characters and passes IsSafePortName. /quiet, /passive and /log only with an action; not /quiet with
//   /passive. No switch twice.
// - /allowdowngrade takes no value; only with /install.
// - /? or /help gives Help and the rest is not judged (whoever asks for the usage gets it), unless the line
//   also names an action (/install, /uninstall or /status): a deployment line that carries a stray /? must
//   not report success for an action that did not run, so that line is invalid.
// - Help and a refused line allow the usage box only without /quiet and /passive anywhere on the line (ui is
//   Quiet when /quiet is there), so a deployment line never waits on a box; they keep the first /log whose
//   value parses, so that the reason can be logged.
UnattendedRequest ParseCommandLine(const std::vector<std::string>& arguments);

// The usage text: the switches, examples and exit codes, for the usage message box.
std::string UnattendedUsage();
