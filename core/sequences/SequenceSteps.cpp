/*
 * Turns the system's answers into texts for the user, where an empty string lets the sequence go
 * on; showing them is left to the caller. StagingNames queries the temporary folder and builds the
 * names in its constructor, and NamesProblem later words the answer it stored. WaitForBatch takes
 * a batch that has already started, so its `process` must be set.
 */
#include "core/sequences/SequenceSteps.h"

#include <cstring>

const char kCannotCreateTempFolderMessage[] =
    "Cannot create temporary folder in the TEMP path for installation";

namespace {

const char kTempPathNotUsableMessage[] =
    "The TEMP path contains characters that cannot be used for installation. Set TEMP to another folder and "
    "try again.";
const char kTempFolderWithoutAclsMessage[] =
    "The TEMP folder is on a drive that cannot protect the installation's files. Set TEMP to a folder on an "
    "NTFS drive and try again.";

} // namespace

std::string StagingFolderProblem(StagingFolderStatus status, const std::string& path) {
    switch (status) {
    case StagingFolderStatus::Ready:
        return std::string();
    case StagingFolderStatus::CannotCreate:
        return kCannotCreateTempFolderMessage;
    case StagingFolderStatus::Changed:
        break;
    }
    return "The folder " + path +
           " was changed by another program while it was being created. The installation was stopped.";
}

StagingNames::StagingNames(SystemServices& system, ActionLog& log, int headSize,
                           std::initializer_list<StagedName> needed) {
    m_tempFolderAnswer = system.GetTempFolder(m_tempFolder, sizeof m_tempFolder);
    // Reported before the '%' check, so the log shows such a folder as Found, with its path,
    // although TempFolderAnswer() then gives NotRepresentable.
    log.Report(event::TempFolderRead{m_tempFolderAnswer,
                                     m_tempFolderAnswer == TempFolderResult::Found ? m_tempFolder : ""});
    // The command processor expands %NAME% in the batch path it is given, whatever the quotes: such a folder
    // could name another batch than the one staged.
    if (m_tempFolderAnswer == TempFolderResult::Found && std::strchr(m_tempFolder, '%') != nullptr)
        m_tempFolderAnswer = TempFolderResult::NotRepresentable;
    if (m_tempFolderAnswer != TempFolderResult::Found) {
        // The query leaves the buffer's content unspecified; never hand it on.
        m_tempFolder[0] = '\0';
        return;
    }
    m_allFit = true;
    // The build stands left of `&&`, so each needed name is still built after one failed, while an
    // earlier failure keeps the result false. Names not asked for stay empty.
    for (StagedName which : needed)
        m_allFit =
            BuildStagedName(m_names[static_cast<int>(which)], which, m_tempFolder, headSize) && m_allFit;
}

namespace {

// Why the temporary folder cannot be used, for the user.
const char* TempFolderProblem(TempFolderResult answer) {
    switch (answer) {
    case TempFolderResult::NotRepresentable:
        return kTempPathNotUsableMessage;
    case TempFolderResult::NoAcls:
        return kTempFolderWithoutAclsMessage;
    case TempFolderResult::CannotCreate:
        return kCannotCreateTempFolderMessage;
    // Found gets here when the folder was usable but a name did not fit, which is also a matter of
    // length.
    case TempFolderResult::Found:
    case TempFolderResult::TooLong:
        break;
    }
    return kTempPathTooLongMessage;
}

} // namespace

std::string NamesProblem(const StagingNames& names, bool moreFit) {
    if (names.AllFit() && moreFit)
        return std::string();
    return TempFolderProblem(names.TempFolderAnswer());
}

bool CanOpenForReading(SystemServices& system, ActionLog& log, const char* path) {
    if (system.OpenForReading(path))
        return true;
    log.Report(event::FileNotOpened{path});
    return false;
}

event::BatchEnded WaitForBatch(InstallerUi& ui, ActionLog& log, StartedBatch& batch, WaitProgress progress) {
    int counter = progress.start;
    WaitOutcome outcome;
    while ((outcome = batch.process->WaitOneSlice()) == WaitOutcome::StillRunning) {
        // The limit is tested before the step: from 30 by 10 up to 90, six slices reach 90 and the
        // bar then stands still.
        if (counter < progress.limit) {
            counter += progress.increment;
            ui.SetInstallProgress(counter);
        }
    }
    // After a failed wait the empty result has `known` false and exit code 0, so that 0 means
    // nothing unless `known` is true.
    const StartedProcess::Result result =
        outcome == WaitOutcome::Ended ? batch.process->Ended() : StartedProcess::Result{};
    event::BatchEnded ended{batch.path, batch.headSize, result.known, result.exitCode,
                            result.runMilliseconds};
    log.Report(ended);
    return ended;
}
