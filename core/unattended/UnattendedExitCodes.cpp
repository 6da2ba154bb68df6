/*
 * Keeps the exit codes and their wording in one table, and finds the wording of a code by
 * searching it from the top.
 */
#include "core/unattended/UnattendedExitCodes.h"

// Short enough for a line of the usage box.
const ExitCodeEntry kExitCodes[] = {
    {kExitSuccess, "success"},
    {kExitNotInstalled, "not installed (/status)"},
    {kExitOlderVersion, "installed, older than asked for: an upgrade is due (/status)"},
    {kExitNewerVersion, "installed, newer than asked for (/status)"},
    {kExitNotAdministrator, "not running with administrative rights"},
    {kExitActionFailed, "the action failed"},
    {kExitInstallInProgress, "another installation is in progress"},
    {kExitLogNotWritable, "the log cannot be written"},
    {kExitDowngradeRefused, "a newer version is installed: nothing done (/allowdowngrade)"},
    {kExitInvalidCommandLine, "invalid command line"},
    {kExitRestartInitiated, "success, the package's batch started a restart"},
    {kExitRestartRequired, "success, a restart of the computer completes it"},
};
// The header declares the array without a size, so its length can be taken only here, after the
// initializer. A new row is counted by itself.
const size_t kExitCodeCount = sizeof kExitCodes / sizeof kExitCodes[0];

const char* ExitCodeMeaning(int unattendedExitCode) {
    for (size_t i = 0; i < kExitCodeCount; ++i) {
        if (kExitCodes[i].code == unattendedExitCode)
            return kExitCodes[i].meaning;
    }
    // A code without a row still gets a text, so LogExitCode can append the result without a null
    // check.
    return "unknown exit code";
}
