// The exit codes of an unattended run. Deployment tools already know the Windows Installer codes (1603, 1618,
// 1639 ...) and act on them, e.g. retry later on 1618, so the same numbers mean the same things here.
#pragma once

#include <cstddef>

constexpr int kExitSuccess = 0;
constexpr int kExitNotInstalled = 1; // /status: the width is not installed
// /status with /version or /package: installed, older than asked for (or, where a version line is missing,
// other bytes than the package would install): an upgrade is due.
constexpr int kExitOlderVersion = 2;
constexpr int kExitNewerVersion = 3; // /status with /version or /package: installed, newer than asked for
constexpr int kExitNotAdministrator = 740;
constexpr int kExitRestartInitiated = 1641; // done; the package's batch started a restart of the computer
constexpr int kExitActionFailed = 1603;
constexpr int kExitInstallInProgress = 1618;
constexpr int kExitLogNotWritable = 1622;
// /install over a newer driver without /allowdowngrade: nothing is done.
constexpr int kExitDowngradeRefused = 1638;
constexpr int kExitInvalidCommandLine = 1639;
constexpr int kExitRestartRequired = 3010; // done; a restart of the computer completes it

// Every exit code with its meaning: the usage text's list and the log's last line are made from it, and the
// deployment documents are checked against it.
struct ExitCodeEntry {
    int code;
    const char* meaning; // "success", "the action failed", ...
};
extern const ExitCodeEntry kExitCodes[];
extern const size_t kExitCodeCount;

// What an exit code means, for the log's last line: "success", "the action failed", ...
const char* ExitCodeMeaning(int unattendedExitCode);
