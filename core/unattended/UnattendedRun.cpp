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

// Whether the spooler answers once a starting one has been waited for: asked of the service manager, and
// where it does not say running, of the spooler itself through its port list (as the install asks).
bool SpoolerAnswers(SystemServices& system, InstallLog& log) {
    return WaitForStartingSpooler(system, log) ||
           system.EnumeratePorts().status != PortListStatus::SpoolerNotRunning;
}

// Why an install must not start over what is installed, for the log; empty when it may. An install over a
// newer driver (a share left at an old package) is a downgrade nobody asked for; over a driver whose version
// cannot be read, nobody can tell. Either goes ahead with /allowdowngrade.
struct InstallRefusal {
    int exitCode = kExitSuccess;
    std::string reason;
};
InstallRefusal JudgeInstallOver(const UnattendedRequest& request, const VersionsBefore& before) {
    const InstalledDescription& installed = *before.installed.widths[request.headSize];
    const PackageDescription& package = *before.package;
    const std::string width = WidthText(request.headSize);
    if (!package.bytes)
        return {kExitActionFailed, "the package's description file cannot be read: nothing was done"};
    if (!installed.installed || request.allowDowngrade)
        return {};
    if (!installed.bytes)
        return {kExitActionFailed, "which version of the driver for " + width +
                                       " is installed cannot be told: nothing was done; /allowdowngrade "
                                       "installs the package's over it"};
    if (installed.version.status != VersionLineStatus::Found ||
        package.version.status != VersionLineStatus::Found ||
        CompareVersions(package.version.version, installed.version.version) >= 0)
        return {};
    return {kExitDowngradeRefused, "the installed driver for " + width + ", version " +
                                       installed.version.version + ", is newer than the package's, version " +
                                       package.version.version +
                                       ": nothing was done; /allowdowngrade installs the older version"};
}

} // namespace

int RunUnattendedAction(const UnattendedRequest& request, const UnattendedStart& start,
                        SystemServices& system, UnattendedInstallerUi& ui, InstallLog& log,
                        ActionEventReport* event) {
    UnattendedActionSummary known;
    known.headSize = request.action == UnattendedAction::UninstallAll ? -1 : request.headSize;
    const auto finish = [&](int exitCode) {
        known.exitCode = exitCode;
        if (event != nullptr)
            event->Write(known, log);
        LogExitCode(log, exitCode);
        return exitCode;
    };
    LogWindowsVersion(system, log);

    if (request.action == UnattendedAction::Status) {
        WaitForStartingSpooler(system, log);
        return finish(AnswerStatus(request, system, log));
    }
    if (!start.isAdministrator) {
        log.Line(std::string("message: ") + kAdministratorRightsMessage);
        return finish(kExitNotAdministrator);
    }
    // Removing what is not there leaves the machine as asked: a deployment tool's uninstall may run twice.
    const bool uninstallsInstalled =
        request.action == UnattendedAction::Uninstall &&
        (start.widthInstalled ? *start.widthInstalled : IsWidthInstalled(system, request.headSize));
    if (request.action == UnattendedAction::Uninstall && !uninstallsInstalled) {
        log.Line("driver for " + WidthText(request.headSize) + " is not installed: nothing to remove");
        known.versionsBefore = known.versionsAfter = WidthText(request.headSize) + ": not installed";
        return finish(kExitSuccess);
    }
    // Nothing is staged or protected for a package that is not there.
    if (start.packageFolder.empty())
        return finish(kExitActionFailed);

    // Help, a refused line and no switch at all never come here: RunUnattendedMode answers them.
    const bool spoolerAnswers = request.action == UnattendedAction::Install
                                    ? SpoolerAnswers(system, log)
                                    : WaitForStartingSpooler(system, log);
    const VersionsBefore versionsBefore = LogVersionsBefore(system, request, start.packageFolder, log);
    known.versionsBefore = LookText(versionsBefore.installed);
    const auto lookAgain = [&](int exitCode, bool restartPending) {
        known.versionsAfter =
            LookText(LogVersionsAfter(system, request, versionsBefore, exitCode, restartPending, log));
        return finish(exitCode);
    };

    if (request.action == UnattendedAction::Install) {
        // Both halves of a reinstall need the spooler: its uninstall must not run for an install that cannot.
        if (!spoolerAnswers) {
            log.Line("print spooler: does not answer: nothing was done (the install needs it)");
            return lookAgain(kExitActionFailed, false);
        }
        const InstallRefusal refusal = JudgeInstallOver(request, versionsBefore);
        if (refusal.exitCode != kExitSuccess) {
            log.Line(refusal.reason);
            return lookAgain(refusal.exitCode, false);
        }
    }

    DriverSequences sequences(system, ui);
    ActionRequest action;
    action.headSize = request.headSize;
    action.packageFolder = start.packageFolder;
    action.port = request.port;
    action.log = &ui;
    ActionResult result;
    if (request.action == UnattendedAction::Install) {
        action.installed = versionsBefore.installed.widths[request.headSize]->installed;
        log.Line("install the driver for " + WidthText(request.headSize) + " on port " + request.port);
        result = sequences.OnInstall(action);
    } else if (request.action == UnattendedAction::Uninstall) {
        action.installed = uninstallsInstalled;
        log.Line("uninstall the driver for " + WidthText(request.headSize));
        result = sequences.OnUninstall(action);
    } else {
        log.Line("uninstall the drivers of all widths");
        result = sequences.OnUninstallAll(action);
    }
    ui.CloseProgressWindow();
    const int exitCode = JudgeActionOutcome(result, log);
    return lookAgain(exitCode, result.status == ActionStatus::Done && result.check.RestartPending());
}
