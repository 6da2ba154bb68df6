// What an unattended command line asks for.
#pragma once

#include <string>
#include <vector>

enum class UnattendedAction { None, Install, Uninstall, UninstallAll, Status, Help };
enum class UnattendedUi { Passive, Quiet };

struct UnattendedRequest {
    bool valid = true;   // false: exit kExitInvalidCommandLine
    std::string problem; // why it is invalid: one line for the log and the usage box
    UnattendedAction action = UnattendedAction::None; // None: no switch at all, the interactive program runs
    int headSize = -1; // head-size index 0..5 (48, 54, 56, 72, 80, 104) for Install, Uninstall and Status
    std::string port = "USB001";
    UnattendedUi ui = UnattendedUi::Passive;
    std::string logPath; // empty: no log
};

// The most characters a port name may have: the same limit as the port dialog's.
constexpr size_t kMaxUnattendedPortChars = 20;
// A log path must fit the ANSI file calls' MAX_PATH (260 with the terminator) whole.
constexpr size_t kMaxLogPathChars = 259;

// Reads the arguments that follow the program's name. The rules, strict for everything that looks like a
// switch because an unattended run has nobody to ask:
// - An argument starting with '/' or '-' is a switch, matched case-insensitively: /install, /uninstall,
//   /status, /port, /log, /quiet, /passive, /? and /help. Any other (/x, --install, /log:file) is invalid.
//   Other arguments are ignored wherever they stand, so shortcuts with extra words keep working.
// - /install, /uninstall, /status, /port and /log take the next argument as their value. A value that is
//   missing or starts with '/' or '-' is invalid (a forgotten value must not swallow the next switch; write
//   .\-name.log for a log file whose name starts with '-').
// - The width is exactly 48, 54, 56, 72, 80 or 104 ("72mm", "072", "" are invalid); /uninstall also takes
//   "all" in any case.
// - One action only. /port only with /install; the port is not empty, has at most 20 characters and passes
//   IsSafePortName. /quiet, /passive and /log only with an action; not /quiet with /passive. No switch twice.
// - /? or /help anywhere gives Help and the rest is not judged: whoever asks for the usage gets it. Only
//   /quiet is still honoured (ui = Quiet), so a deployment line never waits on a usage box.
// - No switch at all gives action None: the interactive program.
UnattendedRequest ParseCommandLine(const std::vector<std::string>& arguments);

// The usage text: the switches, examples and exit codes, for the usage message box.
extern const char kUnattendedUsage[];
