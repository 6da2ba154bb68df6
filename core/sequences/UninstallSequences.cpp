// The Uninstall and Uninstall All buttons: the hidden uninstall batch per width, its progress, the purge.
#include "core/sequences/DriverSequences.h"

#include "core/prep/DriverFileNames.h"
#include "core/prep/TemplateExpansion.h"
#include "core/sequences/BatchStart.h"
#include "core/sequences/OemInfPurge.h"
#include "core/sequences/SequenceSteps.h"

namespace {

const char kDriverNotInstalledMessage[] = "The driver for this printhead size is not installed";
const char kUninstallBatchMissingMessage[] = "Could not find uninstall.bat. Please contact vendor";
const char kUninstallBatchNotStartedMessage[] =
    "Unable to remove driver using PNPUTIL. A copy of driver will remain in driver storage";

// The single-size uninstall: the bar stands at 30 when the batch starts and climbs by 10 a second up to 90.
constexpr WaitProgress kUninstallWait{30, 90, 10};

// Starts the staged batch hidden. The batch removes the driver with the system's own tools, which a 32-bit
// process on 64-bit Windows would otherwise reach only through the redirected 32-bit system folder; the
// redirection is off for the start only.
StartedBatch StartUninstallBatch(SystemServices& system, ActionLog& log, InstallerUi& ui,
                                 const StagingNames& names, int headSize) {
    StartedBatch batch =
        StartBatchHidden(system, log, BatchFolders{names[StagedName::Folder], names.TempFolder()},
                         names[StagedName::UninstallBatch], headSize, BatchRedirection::OffForTheStart);
    if (!batch.process)
        ui.ShowMessage(kUninstallBatchNotStartedMessage, MessageButtons::Ok);
    return batch;
}

} // namespace

void DriverSequences::Uninstall() {
    if (!ReadSelectedHeadSize())
        return EndAs(ActionStatus::Cancelled);

    if (!(m_request.installed ? *m_request.installed : IsWidthInstalled(m_system, m_nHeadSize))) {
        m_ui.ShowMessage(kDriverNotInstalledMessage, MessageButtons::Ok);
        return EndAs(ActionStatus::NothingToDo);
    }
    UninstallWidth(true);
}

void DriverSequences::UninstallWidth(bool judged) {
    OpenProgress();
    MoveBar(10);

    const StagingNames names(m_system, Log(), m_nHeadSize, {StagedName::Folder, StagedName::UninstallBatch});
    if (Stopped(NamesProblem(names)) || Stopped(UseStagingFolder(names[StagedName::Folder])))
        return;
    MoveBar(20);

    if (Stopped(StageUninstallBatch(names[StagedName::UninstallBatch])))
        return;
    MoveBar(30);

    // A batch that could not be started has nothing to wait for; the purge still removes what it can.
    StartedBatch batch = StartUninstallBatch(m_system, Log(), m_ui, names, m_nHeadSize);
    if (batch.process)
        WaitAndKeep(batch, kUninstallWait);
    else
        m_result.batchNotStarted = true;

    RemoveProviderOemInfs(m_system, Log());
    if (judged)
        m_result.check = CheckDrivers(m_system, CheckedAction::Uninstall, m_nHeadSize, m_result.batches);
    MoveBar(100);
}

void DriverSequences::UninstallAll() {
    OpenProgress();
    for (int headSize = 0; headSize < kHeadSizeCount; ++headSize) {
        // Each pass starts at its own share of the bar, even if the pass before had climbed past it.
        MoveBar(15 * headSize);
        m_nHeadSize = headSize;
        RunUninstallForSize(headSize);
        if (m_result.status != ActionStatus::Done)
            return;
    }
    MoveBar(90);
    RemoveProviderOemInfs(m_system, Log());
    m_result.check = CheckDrivers(m_system, CheckedAction::UninstallAll, m_nHeadSize, m_result.batches);
    MoveBar(100);
}

void DriverSequences::RunUninstallForSize(int headSize) {
    m_nHeadSize = headSize;

    const StagingNames names(m_system, Log(), m_nHeadSize, {StagedName::Folder, StagedName::UninstallBatch});
    if (Stopped(NamesProblem(names)) || Stopped(UseStagingFolder(names[StagedName::Folder])))
        return;
    MoveBar(m_nBarPosition + 5);

    if (Stopped(StageUninstallBatch(names[StagedName::UninstallBatch])))
        return;
    MoveBar(m_nBarPosition + 5);

    StartedBatch batch = StartUninstallBatch(m_system, Log(), m_ui, names, m_nHeadSize);
    if (!batch.process) {
        m_result.batchNotStarted = true;
        return;
    }
    // The first second that the batch runs moves the bar by 6, each further one by 1, to at most 10 above
    // where it stood when the batch started.
    const int started = m_nBarPosition;
    WaitAndKeep(batch, WaitProgress{started + 5, started + 10, 1});
}

std::string DriverSequences::StageUninstallBatch(const char* stagedBatch) {
    std::string problem = ExpandPackageFile(stagedBatch, kPackageUninstallBatch);
    if (problem.empty() && !CanOpenForReading(m_system, Log(), stagedBatch))
        problem = kUninstallBatchMissingMessage;
    return problem;
}

void DriverSequences::OpenProgress() {
    // From here on the main window stays hidden: whatever the action's end, the program ends with it.
    m_result.endsRun = true;
    m_nBarPosition = 0;
    m_ui.OpenProgressWindow();
}

void DriverSequences::MoveBar(int position) {
    m_nBarPosition = position;
    m_ui.SetInstallProgress(position);
}

void DriverSequences::Fail(const std::string& message) {
    m_ui.ShowMessage(message.c_str(), MessageButtons::Ok);
    m_result.status = ActionStatus::Failed;
}

bool DriverSequences::Stopped(const std::string& problem) {
    if (problem.empty())
        return false;
    Fail(problem);
    return true;
}

void DriverSequences::EndAs(ActionStatus status) {
    m_result.status = status;
}

void DriverSequences::WaitAndKeep(StartedBatch& batch, WaitProgress progress) {
    m_result.batches.push_back(WaitForBatch(m_ui, Log(), batch, progress));
}
