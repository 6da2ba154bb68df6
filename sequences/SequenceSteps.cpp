/*
 * Takes a sequence from naming its staged files to the end of its batch. The names are built
 * first, then the folder is created and protected, and last the running batch is waited for. The
 * two EndUnless functions turn a bad result into one message and exit code 1, so their callers
 * test nothing themselves. No state is kept here between calls.
 */
#include "sequences/SequenceSteps.h"

#include "prep/StagingAccess.h"

const char kCannotCreateTempFolderMessage[] =
    "Cannot create temporary folder in the TEMP path for installation";
const char kCannotCreateFileMessage[] = "Unable to create file";

namespace {

const char kTempPathNotUsableMessage[] =
    "The TEMP path contains characters that cannot be used for installation. Set TEMP to another folder and "
    "try again.";
const char kStagingFolderIsLinkMessage[] =
    "The folder Brovalin in the TEMP path is a link to another place. Delete it and try again.";
const char kCannotProtectStagingFolderMessage[] = "Unable to protect the folder Brovalin in the TEMP path "
                                                  "from changes by other programs. Delete it and try "
                                                  "again.";

} // namespace

StagingNames::StagingNames(SystemServices& system, int headSize, std::initializer_list<StagedName> needed) {
    m_tempFolderAnswer = system.GetTempFolder(m_tempFolder, sizeof m_tempFolder);
    if (m_tempFolderAnswer != TempFolderResult::Found) {
        // The query leaves the buffer's content unspecified; never hand it on.
        m_tempFolder[0] = '\0';
        // m_allFit is still false here, so EndUnlessNamesFit stops the run.
        return;
    }
    m_allFit = true;
    // The build call stands left of && so that it runs for each needed name, even after one has
    // failed.
    for (StagedName which : needed)
        m_allFit =
            BuildStagedName(m_names[static_cast<int>(which)], which, m_tempFolder, headSize) && m_allFit;
}

void EndUnlessNamesFit(InstallerUi& ui, const StagingNames& names, bool moreFit) {
    if (names.AllFit() && moreFit)
        return;
    ui.ShowMessage(names.TempFolderAnswer() == TempFolderResult::NotRepresentable ? kTempPathNotUsableMessage
                                                                                  : kTempPathTooLongMessage,
                   MessageButtons::Ok);
    ui.EndProcess(1);
}

std::unique_ptr<HeldResource> PrepareStagingFolder(SystemServices& system, InstallerUi& ui,
                                                   const char* folder) {
    const CreateFolderResult created = system.CreateFolder(folder);
    // A failed creation is reported but does not end the run; the protection result below decides
    // that.
    if (created != CreateFolderResult::Created && created != CreateFolderResult::AlreadyExists)
        ui.ShowMessage(kCannotCreateTempFolderMessage, MessageButtons::Ok);
    std::unique_ptr<HeldResource> held;
    EndUnlessProtectable(ui, system.ProtectStagingFolder(folder, StagingFolderAccess(), held));
    return held;
}

void EndUnlessProtectable(InstallerUi& ui, FolderProtection protection) {
    switch (protection) {
    case FolderProtection::Protected:
    // NotAFolder passes, so returning from here does not prove that the folder exists.
    case FolderProtection::NotAFolder:
        return;
    case FolderProtection::ReparsePoint:
        ui.ShowMessage(kStagingFolderIsLinkMessage, MessageButtons::Ok);
        break;
    case FolderProtection::CannotProtect:
        ui.ShowMessage(kCannotProtectStagingFolderMessage, MessageButtons::Ok);
        break;
    }
    ui.EndProcess(1);
}

bool CanOpenForReading(SystemServices& system, const char* path) {
    return system.OpenForReading(path) != nullptr;
}

void WaitForBatch(InstallerUi& ui, StartedProcess& batch, WaitProgress progress) {
    int counter = progress.start;
    while (batch.WaitOneSlice() == WaitOutcome::StillRunning) {
        // The limit is tested before the step, so the last step can pass it: 30, 90, 25 gives 55,
        // 80, 105. After that the bar rests while the waiting goes on.
        if (counter < progress.limit) {
            counter += progress.increment;
            ui.SetInstallProgress(counter);
        }
    }
}
