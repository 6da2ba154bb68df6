#include "sequences/SequenceSteps.h"

const char kCannotCreateTempFolderMessage[] =
    "Cannot create temporary folder in the TEMP path for installation";

StagingNames::StagingNames(SystemServices& system, int headSize, std::initializer_list<StagedName> needed) {
    if (!system.GetTempFolder(m_tempFolder, sizeof m_tempFolder)) {
        // The query leaves the buffer's content unspecified; never hand it on.
        m_tempFolder[0] = '\0';
        return;
    }
    m_allFit = true;
    for (StagedName which : needed)
        m_allFit =
            BuildStagedName(m_names[static_cast<int>(which)], which, m_tempFolder, headSize) && m_allFit;
}

void EndUnlessNamesFit(InstallerUi& ui, bool fits) {
    if (fits)
        return;
    ui.ShowMessage(kTempPathTooLongMessage, MessageButtons::Ok);
    ui.EndProcess(1);
}

void CreateStagingFolder(SystemServices& system, InstallerUi& ui, const char* folder) {
    if (system.CreateFolder(folder) == CreateFolderResult::PathNotFound)
        ui.ShowMessage(kCannotCreateTempFolderMessage, MessageButtons::Ok);
}

bool CanOpenForReading(SystemServices& system, const char* path) {
    return system.OpenForReading(path) != nullptr;
}

void WaitForBatch(SystemServices& system, InstallerUi& ui, StartedProcess& batch, WaitProgress progress) {
    int counter = progress.start;
    while (batch.WaitOneSlice() == WaitOutcome::StillRunning) {
        if (counter < progress.limit) {
            counter += progress.increment;
            ui.SetInstallProgress(counter);
        }
        system.PumpMessages();
    }
}
