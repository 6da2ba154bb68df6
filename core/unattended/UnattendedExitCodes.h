// The exit codes of an unattended run. Deployment tools already know the Windows Installer codes (1603, 1618,
// 1639 ...) and act on them, e.g. retry later on 1618, so the same numbers mean the same things here.
#pragma once

constexpr int kExitSuccess = 0;
constexpr int kExitNotInstalled = 1; // /status: the width is not installed
// /status with /version or /package: installed, with another version than asked for (or other bytes).
constexpr int kExitOtherVersion = 2;
constexpr int kExitNotAdministrator = 740;
constexpr int kExitRestartInitiated = 1641; // done; the package's batch started a restart of the computer
constexpr int kExitActionFailed = 1603;
constexpr int kExitInstallInProgress = 1618;
constexpr int kExitLogNotWritable = 1622;
constexpr int kExitInvalidCommandLine = 1639;
constexpr int kExitRestartRequired = 3010; // done; a restart of the computer completes it

// What an exit code means, for the log's last line: "success", "the action failed", ...
const char* ExitCodeMeaning(int unattendedExitCode);
