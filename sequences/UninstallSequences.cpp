// The Uninstall and Uninstall All buttons: the hidden uninstall batch per width, its progress, the purge.
#include "sequences/DriverSequences.h"

#include "prep/DriverFileNames.h"
#include "prep/DriverProbe.h"
#include "prep/TemplateExpansion.h"
#include "sequences/BatchStart.h"
#include "sequences/OemInfPurge.h"
#include "sequences/SequenceSteps.h"

namespace {

const char kDriverNotInstalledMessage[] = "The driver for this printhead size is not installed";
const char kUninstallBatchMissingMessage[] = "Could not find uninstall.bat. Please contact vendor";
const char kUninstallBatchNotStartedMessage[] =
    "Unable to remove driver using PNPUTIL. A copy of driver will remain in driver storage";

// The single-size uninstall: the bar stands at 30 when the batch starts and climbs by 10 a second up to 90.
constexpr WaitProgress kUninstallWait{30, 90, 10};

// Stages the uninstall batch of the current width, or ends the program when it cannot be staged.
void StageUninstallBatch(SystemServices& system, InstallerUi& ui, const HeadSizeSelection& dlg,
                         const char* stagedBatch) {
    ExpandTemplateFile(system, ui, stagedBatch, dlg, kPackageUninstallBatch);
    if (!CanOpenForReading(system, ui, stagedBatch)) {
        ui.ShowMessage(kUninstallBatchMissingMessage, MessageButtons::Ok);
        ui.EndProcess(1);
    }
}

// Starts the staged batch hidden. The batch removes the driver with the system's own tools, which a 32-bit
// process on 64-bit Windows would otherwise reach only through the redirected 32-bit system folder; the
// redirection is off for the start only.
StartedBatch StartUninstallBatch(SystemServices& system, InstallerUi& ui, const StagingNames& names,
                                 int headSize) {
    StartedBatch batch =
        StartBatchHidden(system, ui, BatchFolders{names[StagedName::Folder], names.TempFolder()},
                         names[StagedName::UninstallBatch], headSize, BatchRedirection::OffForTheStart);
    if (!batch.process)
        ui.ShowMessage(kUninstallBatchNotStartedMessage, MessageButtons::Ok);
    return batch;
}

} // namespace

void DriverSequences::Uninstall() {
    if (!ReadSelectedHeadSize())
        return;

    char probeName[kProbeNameBufferSize];
    if (!BuildProbeName(probeName, m_nHeadSize) || !IsDriverInstalled(m_system, probeName)) {
        m_ui.ShowMessage(kDriverNotInstalledMessage, MessageButtons::Ok);
        return;
    }

    m_ui.OpenProgressWindow();
    m_ui.SetInstallProgress(10);

    const StagingNames names(m_system, m_ui, m_nHeadSize, {StagedName::Folder, StagedName::UninstallBatch});
    EndUnlessNamesFit(m_ui, names);
    UseStagingFolder(names[StagedName::Folder]);
    m_ui.SetInstallProgress(20);

    StageUninstallBatch(m_system, m_ui, *this, names[StagedName::UninstallBatch]);
    m_ui.SetInstallProgress(30);

    // A batch that could not be started has nothing to wait for; the purge still removes what it can.
    StartedBatch batch = StartUninstallBatch(m_system, m_ui, names, m_nHeadSize);
    if (batch.process)
        WaitForBatch(m_ui, batch, kUninstallWait);

    RemoveProviderOemInfs(m_system, m_ui);
    m_ui.SetInstallProgress(100);
}

void DriverSequences::UninstallAll() {
    m_ui.OpenProgressWindow();
    for (int headSize = 0; headSize < kHeadSizeCount; ++headSize) {
        // Each pass starts at its own share of the bar, even if the pass before had climbed past it.
        m_ui.SetInstallProgress(15 * headSize);
        m_nHeadSize = headSize;
        RunUninstallForSize(headSize);
    }
    m_ui.SetInstallProgress(90);
    RemoveProviderOemInfs(m_system, m_ui);
    m_ui.SetInstallProgress(100);
}

void DriverSequences::RunUninstallForSize(int headSize) {
    m_nHeadSize = headSize;

    const StagingNames names(m_system, m_ui, m_nHeadSize, {StagedName::Folder, StagedName::UninstallBatch});
    EndUnlessNamesFit(m_ui, names);
    UseStagingFolder(names[StagedName::Folder]);
    m_ui.SetInstallProgress(m_ui.GetInstallProgress() + 5);

    StageUninstallBatch(m_system, m_ui, *this, names[StagedName::UninstallBatch]);
    m_ui.SetInstallProgress(m_ui.GetInstallProgress() + 5);

    StartedBatch batch = StartUninstallBatch(m_system, m_ui, names, m_nHeadSize);
    if (!batch.process)
        return;
    // The first second that the batch runs moves the bar by 6, each further one by 1, to at most 10 above
    // where it stood when the batch started.
    const int started = m_ui.GetInstallProgress();
    WaitForBatch(m_ui, batch, WaitProgress{started + 5, started + 10, 1});
}
