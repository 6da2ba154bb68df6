// The Install button: probe, reinstall question, port, staging, the hidden install batch and its progress.
#include "sequences/DriverSequences.h"

#include "platform/FixedText.h"
#include "prep/BinariesStaging.h"
#include "prep/DriverFileNames.h"
#include "prep/DriverProbe.h"
#include "prep/TemplateExpansion.h"
#include "sequences/BatchStart.h"
#include "sequences/SequenceSteps.h"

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
        return;

    char probeName[kProbeNameBufferSize];
    if (BuildProbeName(probeName, m_nHeadSize) && IsDriverInstalled(m_system, probeName)) {
        if (m_ui.ShowMessage(kReinstallQuestion, MessageButtons::YesNo) != MessageAnswer::Yes)
            m_ui.EndProcess(0);
        Uninstall();
        // The uninstall leaves its progress window completed; the install opens a fresh one.
        m_ui.DestroyProgressWindow();
        Install();
        return;
    }

    // Without the spooler the install batch cannot add a printer: say so before anything is staged.
    const PortList ports = m_system.EnumeratePorts();
    if (ports.status == PortListStatus::SpoolerNotRunning) {
        m_ui.ShowMessage(kSpoolerNotRunningMessage, MessageButtons::Ok);
        return;
    }

    m_ui.HideMainWindow();
    std::string port;
    if (!m_ui.AskForPort(ports.names, port)) {
        m_ui.RestoreMainWindow();
        return;
    }
    // A port that does not fit leaves the buffer empty and is treated like no port at all.
    JoinText(g_szPortName, {port.c_str()});
    if (g_szPortName[0] == '\0') {
        m_ui.RestoreMainWindow();
        return;
    }

    m_ui.OpenProgressWindow();
    m_ui.SetInstallProgress(10);

    const StagingNames names(m_system, m_ui, m_nHeadSize,
                             {StagedName::Folder, StagedName::InstallBatch, StagedName::DescriptionFile,
                              StagedName::SettingsFile, StagedName::SetupFile});
    // The batch is started under a path of its own, with a separator of its own after the folder.
    char launchPath[kLaunchPathBufferSize];
    EndUnlessNamesFit(m_ui, names, BuildLaunchPath(launchPath, names.TempFolder()));
    UseStagingFolder(names[StagedName::Folder]);

    ExpandTemplateFile(m_system, m_ui, names[StagedName::InstallBatch], *this, kPackageInstallBatch);
    ExpandTemplateFile(m_system, m_ui, names[StagedName::DescriptionFile], *this,
                       kPackageDescriptionTemplate);
    ExpandTemplateFile(m_system, m_ui, names[StagedName::SettingsFile], *this, kPackageSettingsTemplate);
    ExpandTemplateFile(m_system, m_ui, names[StagedName::SetupFile], *this, kPackageSetupTemplate);
    const std::string stagingProblem = StagePlatformBinaries(m_system, m_ui, *this);
    if (!stagingProblem.empty())
        EndWithMessage(m_ui, stagingProblem);
    m_ui.SetInstallProgress(20);

    // Past this point the main window is hidden and the progress window has no button, so a failure can only
    // end the program: returning would leave the user with no way on.
    if (!CanOpenForReading(m_system, m_ui, launchPath)) {
        m_ui.ShowMessage(kInstallBatchMissingMessage, MessageButtons::Ok);
        m_ui.EndProcess(1);
    }
    m_ui.SetInstallProgress(30);

    StartedBatch batch =
        StartBatchHidden(m_system, m_ui, BatchFolders{names[StagedName::Folder], names.TempFolder()},
                         launchPath, m_nHeadSize, BatchRedirection::AsSystemSet);
    if (!batch.process) {
        m_ui.ShowMessage(kInstallBatchNotStartedMessage, MessageButtons::Ok);
        m_ui.EndProcess(1);
    }
    m_ui.SetInstallProgress(40);

    WaitForBatch(m_ui, batch, kInstallWait);
    m_ui.SetInstallProgress(100);
}
