// The Install button: probe, reinstall question, port, staging, the hidden install batch and its progress.
#include "core/sequences/DriverSequences.h"

#include "core/prep/BinariesStaging.h"
#include "core/prep/DriverFileNames.h"
#include "core/prep/PortName.h"
#include "core/prep/TemplateExpansion.h"
#include "core/sequences/BatchStart.h"
#include "core/sequences/SequenceSteps.h"
#include "core/system/FixedText.h"

#include <string>

namespace {

const char kReinstallQuestion[] =
    "Driver for this printer is already installed.\nDo you want to reinstall the driver?";
const char kInstallBatchMissingMessage[] = "Unable to find install.bat. Please contact vendor";
const char kInstallBatchNotStartedMessage[] = "Unable to execute install.bat. Please contact vendor";
const char kSpoolerNotRunningMessage[] = "The Print Spooler service is not running. Start it and try again.";

// The bar stands at 40 when the batch starts and climbs by 5 a second up to 90.
constexpr WaitProgress kInstallWait{40, 90, 5};

} // namespace

void DriverSequences::Install() {
    if (!ReadSelectedHeadSize())
        return EndAs(ActionStatus::Cancelled);
    // The port goes into a batch that runs elevated: a port the request names is refused before a
    // reinstall's uninstall, or anything else, is staged.
    if (m_request.port && Stopped(PortNameRefusal(*m_request.port)))
        return;

    if (m_request.installed ? *m_request.installed : IsWidthInstalled(m_system, m_nHeadSize)) {
        if (m_ui.ShowMessage(kReinstallQuestion, MessageButtons::YesNo) != MessageAnswer::Yes) {
            // Nothing has been changed; the program ends as the user left it.
            m_result.endsRun = true;
            return EndAs(ActionStatus::NothingToDo);
        }
        UninstallWidth(false);
        if (m_result.status != ActionStatus::Done)
            return;
        // The uninstall leaves its progress window completed; the install opens a fresh one. Whether the
        // uninstall removed the driver is told by what the install leaves in the spooler's folder.
        m_ui.DestroyProgressWindow();
        m_result.endsRun = false;
        return InstallWidth(true);
    }
    InstallWidth(false);
}

void DriverSequences::InstallWidth(bool reinstall) {
    // Without the spooler the install batch cannot add a printer: say so before anything is staged. The port
    // list is read only when the user chooses from it, or when the service manager does not say the spooler
    // runs.
    const PortList ports = m_request.port ? PortList() : m_system.EnumeratePorts();
    if (m_request.port ? !SpoolerAnswers() : ports.status == PortListStatus::SpoolerNotRunning) {
        // After a reinstall's uninstall the main window is hidden: it comes back, as after a cancelled port.
        if (reinstall)
            m_ui.RestoreMainWindow();
        return Fail(kSpoolerNotRunningMessage);
    }

    m_ui.HideMainWindow();
    std::string port;
    if (m_request.port) {
        port = *m_request.port;
    } else if (!m_ui.AskForPort(ports.names, port)) {
        m_ui.RestoreMainWindow();
        return EndAs(ActionStatus::Cancelled);
    }
    // Whatever the dialog let through is checked here again, before anything is staged.
    const std::string refusal = PortNameRefusal(port);
    if (!refusal.empty()) {
        m_ui.RestoreMainWindow();
        return Fail(refusal);
    }
    // An empty port is kept, and treated like no port at all.
    JoinText(g_szPortName, {port.c_str()});
    if (port.empty()) {
        m_ui.RestoreMainWindow();
        return EndAs(ActionStatus::Cancelled);
    }

    OpenProgress();
    MoveBar(10);

    const StagingNames names(m_system, Log(), m_nHeadSize,
                             {StagedName::Folder, StagedName::InstallBatch, StagedName::DescriptionFile,
                              StagedName::SettingsFile, StagedName::SetupFile});
    // The batch is started under a path of its own, with a separator of its own after the folder.
    char launchPath[kLaunchPathBufferSize];
    const bool everyPathFits = names.AllFit() && BuildLaunchPath(launchPath, names.TempFolder()) &&
                               StagedModuleNamesFit(names.TempFolder(), m_nHeadSize);
    if (Stopped(NamesProblem(names, everyPathFits)) || Stopped(UseStagingFolder(names[StagedName::Folder])))
        return;

    const struct {
        StagedName staged;
        const char* package;
    } kTemplates[] = {
        {StagedName::InstallBatch, kPackageInstallBatch},
        {StagedName::DescriptionFile, kPackageDescriptionTemplate},
        {StagedName::SettingsFile, kPackageSettingsTemplate},
        {StagedName::SetupFile, kPackageSetupTemplate},
    };
    for (const auto& file : kTemplates) {
        if (Stopped(ExpandPackageFile(names[file.staged], file.package)))
            return;
    }
    if (Stopped(StagePlatformBinaries(m_system, Log(), *this, m_request.packageFolder)))
        return;
    MoveBar(20);

    // Past this point the main window is hidden and the progress window has no button: a failure ends the
    // program in the front end.
    if (!CanOpenForReading(m_system, Log(), launchPath)) {
        return Fail(kInstallBatchMissingMessage);
    }
    MoveBar(30);

    StartedBatch batch =
        StartBatchHidden(m_system, Log(), BatchFolders{names[StagedName::Folder], names.TempFolder()},
                         launchPath, m_nHeadSize, BatchRedirection::AsSystemSet);
    if (!batch.process) {
        m_result.batchNotStarted = true;
        return Fail(kInstallBatchNotStartedMessage);
    }
    MoveBar(40);

    WaitAndKeep(batch, kInstallWait);
    m_result.check = CheckDrivers(m_system, reinstall ? CheckedAction::Reinstall : CheckedAction::Install,
                                  m_nHeadSize, m_result.batches, names[StagedName::DescriptionFile]);
    MoveBar(100);
}
