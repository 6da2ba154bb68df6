#include "core/unattended/UnattendedExitCodes.h"

const char* ExitCodeMeaning(int unattendedExitCode) {
    static const struct {
        int code;
        const char* meaning;
    } kMeanings[] = {
        {kExitSuccess, "success"},
        {kExitNotInstalled, "not installed"},
        {kExitOtherVersion, "installed with another version"},
        {kExitNotAdministrator, "not running with administrative rights"},
        {kExitActionFailed, "the action failed"},
        {kExitInstallInProgress, "another installation is in progress"},
        {kExitLogNotWritable, "the log cannot be written"},
        {kExitInvalidCommandLine, "invalid command line"},
        {kExitRestartRequired, "success, a restart is needed to complete it"},
        {kExitRestartInitiated, "success, the package's batch started a restart"},
    };
    for (const auto& entry : kMeanings) {
        if (entry.code == unattendedExitCode)
            return entry.meaning;
    }
    return "unknown exit code";
}
