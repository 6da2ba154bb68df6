/*
 * Turns the batches that ran and the drivers found afterwards into the exit code of an unattended
 * action. Batch exit codes are sorted into failure, restart and success, then the widths concerned
 * are probed, and each mismatch is logged with the last batch run for that width. Failure outranks
 * a restart, and a restart outranks plain success.
 */
#include "unattended/ActionOutcome.h"

#include "prep/DriverFileNames.h"
#include "prep/DriverProbe.h"
#include "prep/HeadSizeCatalogue.h"
#include "unattended/EventLog.h"
#include "unattended/UnattendedExitCodes.h"

#include <string>

namespace {

bool IsRestartCode(unsigned long exitCode) {
    return exitCode == kExitRestartRequired || exitCode == kExitRestartInitiated;
}

// The last batch that ran for that width, if any.
const event::BatchEnded* LastRunFor(const std::vector<event::BatchEnded>& batches, int headSize) {
    // The scan does not stop at a match, so a later run replaces an earlier one. The result points
    // into the caller's vector and is null when no run matches.
    const event::BatchEnded* last = nullptr;
    for (const event::BatchEnded& run : batches) {
        if (run.headSize == headSize)
            last = &run;
    }
    return last;
}

std::string HowItEnded(const event::BatchEnded* run) {
    if (run == nullptr)
        return "no batch ran for it";
    if (!run->known)
        return DescribeBatch(run->batch, run->headSize) + " ended with an exit code that cannot be told";
    return DescribeBatch(run->batch, run->headSize) + " ended with exit code " +
           std::to_string(run->exitCode);
}

// Whether each width the action is about is in the state asked for; a line for each that is not.
bool DriversAsAsked(const UnattendedRequest& request, const std::vector<event::BatchEnded>& batches,
                    SystemServices& system, InstallLog& log) {
    if (request.action == UnattendedAction::Install) {
        if (IsWidthInstalled(system, request.headSize))
            return true;
        log.Line(HowItEnded(LastRunFor(batches, request.headSize)) + " but the driver for " +
                 WidthText(request.headSize) + " is not installed");
        return false;
    }
    bool allGone = true;
    for (int headSize = 0; headSize < kHeadSizeCount; ++headSize) {
        const bool asked = request.action == UnattendedAction::UninstallAll || headSize == request.headSize;
        if (!asked || !IsWidthInstalled(system, headSize))
            continue;
        // The loop goes on after a leftover driver, so one log names every asked width that is
        // still installed.
        allGone = false;
        log.Line(HowItEnded(LastRunFor(batches, headSize)) + " but the driver for " + WidthText(headSize) +
                 " is still installed: most often a printer that uses it, or a print job, keeps it in use; "
                 "remove the printer (or restart the computer) and uninstall again");
    }
    return allGone;
}

} // namespace

bool IsWidthInstalled(SystemServices& system, int headSize) {
    char probeName[kProbeNameBufferSize];
    // When no probe name can be built the width counts as not installed, which fails an install
    // but satisfies an uninstall.
    return BuildProbeName(probeName, headSize) && IsDriverInstalled(system, probeName);
}

int JudgeActionOutcome(const UnattendedRequest& request, const std::vector<event::BatchEnded>& batches,
                       SystemServices& system, InstallLog& log) {
    bool batchFailed = false;
    unsigned long restartCode = 0;
    // With no batches neither flag changes, and the probe alone decides the outcome.
    for (const event::BatchEnded& run : batches) {
        // Restart codes are tested first because they are non-zero and would otherwise count as
        // failures. The larger one is kept, whatever the order of the runs.
        if (run.known && IsRestartCode(run.exitCode)) {
            restartCode = run.exitCode > restartCode ? run.exitCode : restartCode;
        } else if (!run.known || run.exitCode != 0) {
            batchFailed = true;
        }
    }
    // Probed in every case, so that the log tells the state a failed batch left.
    const bool asAsked = DriversAsAsked(request, batches, system, log);
    // A failed batch decides even when the drivers are as asked, and any restart code is then
    // dropped.
    if (batchFailed || !asAsked)
        return kExitActionFailed;
    if (restartCode != 0) {
        log.Line("a restart of the computer completes the action (batch exit code " +
                 std::to_string(restartCode) + "); the installer does not restart it");
        return static_cast<int>(restartCode);
    }
    return kExitSuccess;
}
