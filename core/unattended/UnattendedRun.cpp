#include "core/unattended/UnattendedRun.h"

#include "core/sequences/DriverSequences.h"
#include "core/unattended/ActionOutcome.h"
#include "core/unattended/EventLog.h"
#include "core/unattended/SpoolerWait.h"
#include "core/unattended/StatusAnswer.h"
#include "core/unattended/UnattendedExitCodes.h"
#include "core/unattended/VersionLog.h"

namespace {

const char* ProductTypeName(unsigned productType) {
    const char* const names[] = {"unknown", "workstation", "domain controller", "server"};
    return productType < sizeof names / sizeof names[0] ? names[productType] : names[0];
}

void LogWindowsVersion(SystemServices& system, InstallLog& log) {
    const WindowsVersion version = system.QueryVersion();
    if (!version.queried) {
        log.Line("Windows version: the query failed");
        return;
    }
    log.Line("Windows version " + std::to_string(version.major) + "." + std::to_string(version.minor) +
             ", product type " + std::to_string(version.productType) + " (" +
             ProductTypeName(version.productType) + ")");
}

int Finish(InstallLog& log, int exitCode, ActionEventReport* event) {
    if (event != nullptr)
        event->Write(exitCode, log);
    LogExitCode(log, exitCode);
    return exitCode;
}

} // namespace

int RunUnattendedAction(const UnattendedRequest& request, bool isAdministrator,
                        const std::string& packageFolder, SystemServices& system, UnattendedInstallerUi& ui,
                        InstallLog& log, ActionEventReport* event) {
    LogWindowsVersion(system, log);

    if (request.action == UnattendedAction::Status) {
        WaitForStartingSpooler(system, log);
        return Finish(log, AnswerStatus(request, system, log), event);
    }
    if (!isAdministrator) {
        log.Line(std::string("message: ") + kAdministratorRightsMessage);
        return Finish(log, kExitNotAdministrator, event);
    }
    // Removing what is not there leaves the machine as asked: a deployment tool's uninstall may run twice.
    if (request.action == UnattendedAction::Uninstall && !IsWidthInstalled(system, request.headSize)) {
        log.Line("driver for " + WidthText(request.headSize) + " is not installed: nothing to remove");
        if (event != nullptr) {
            event->SetVersionsBefore(WidthText(request.headSize) + ": not installed");
            event->SetVersionsAfter(WidthText(request.headSize) + ": not installed");
        }
        return Finish(log, kExitSuccess, event);
    }
    // Nothing is staged or protected for a package that is not there.
    if (packageFolder.empty())
        return Finish(log, kExitActionFailed, event);

    // Help, a refused line and no switch at all never come here: RunUnattendedMode answers them.
    WaitForStartingSpooler(system, log);
    std::string summary;
    const VersionsBefore versionsBefore = LogVersionsBefore(system, request, packageFolder, log, &summary);
    if (event != nullptr)
        event->SetVersionsBefore(summary);
    DriverSequences sequences(system, ui);
    ActionRequest action;
    action.headSize = request.headSize;
    action.packageFolder = packageFolder;
    action.port = request.port;
    action.log = &ui;
    ActionResult result;
    if (request.action == UnattendedAction::Install) {
        log.Line("install the driver for " + WidthText(request.headSize) + " on port " + request.port);
        result = sequences.OnInstall(action);
    } else if (request.action == UnattendedAction::Uninstall) {
        log.Line("uninstall the driver for " + WidthText(request.headSize));
        result = sequences.OnUninstall(action);
    } else {
        log.Line("uninstall the drivers of all widths");
        result = sequences.OnUninstallAll(action);
    }
    ui.CloseProgressWindow();
    summary.clear();
    LogVersionsAfter(system, request, versionsBefore, log, &summary);
    if (event != nullptr)
        event->SetVersionsAfter(summary);
    return Finish(log, JudgeActionOutcome(result, log), event);
}
