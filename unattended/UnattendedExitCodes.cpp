/*
 * Turns the program's own exit codes into the words that follow the number in the log's exit code
 * line.
 */
#include "unattended/UnattendedExitCodes.h"

// Takes the unattended codes, not a batch's raw exit code; any other value gives "unknown exit
// code", never null, so callers can append the result unchecked.
const char* ExitCodeMeaning(int unattendedExitCode) {
    switch (unattendedExitCode) {
    case kExitSuccess:
        return "success";
    case kExitNotInstalled:
        return "not installed";
    case kExitNotAdministrator:
        return "not running with administrative rights";
    case kExitActionFailed:
        return "the action failed";
    case kExitInstallInProgress:
        return "another installation is in progress";
    case kExitLogNotWritable:
        return "the log cannot be written";
    case kExitInvalidCommandLine:
        return "invalid command line";
    case kExitRestartRequired:
        return "success, a restart is needed to complete it";
    case kExitRestartInitiated:
        return "success, the package's batch started a restart";
    default:
        return "unknown exit code";
    }
}
