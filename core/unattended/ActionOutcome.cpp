/*
 * Maps an action's result to the process exit code by checks in a fixed order, the first that
 * applies deciding. A busy machine, nothing to do and an unfinished action return before the
 * findings are read, and a restart code counts only once the check holds.
 */
#include "core/unattended/ActionOutcome.h"

#include "core/unattended/UnattendedExitCodes.h"

int JudgeActionOutcome(const ActionResult& result, InstallLog& log) {
    if (result.status == ActionStatus::Busy) {
        log.Line("nothing was done: another installation holds the machine; try again later");
        return kExitInstallInProgress;
    }
    // The width was not installed, or the installed driver was kept: the machine is as asked.
    if (result.status == ActionStatus::NothingToDo)
        return kExitSuccess;
    if (result.status != ActionStatus::Done || result.batchNotStarted)
        return kExitActionFailed;
    // Logged before the check is judged, so a failed action still leaves its findings in the log.
    for (const WidthFinding& finding : result.check.findings)
        log.Line(FindingLogLine(finding));
    if (!result.check.Holds())
        return kExitActionFailed;
    if (result.check.restartCode != 0) {
        log.Line(RestartLogLine(result.check.restartCode));
        return static_cast<int>(result.check.restartCode);
    }
    return kExitSuccess;
}
