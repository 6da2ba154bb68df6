// Steps that the install and uninstall sequences share: the staging names, the staging folder, the check
// that a staged batch exists, and the wait for a started batch with its progress steps.
#pragma once

#include "core/prep/DriverFileNames.h"
#include "core/sequences/BatchStart.h"
#include "core/system/InstallerUi.h"
#include "core/system/SequenceEvents.h"
#include "core/system/SystemServices.h"

#include <initializer_list>
#include <string>

extern const char kCannotCreateTempFolderMessage[];

// The temporary folder of one sequence (or one pass) and the staged names built from it. Everything is built
// before anything is written, so a folder too long for one of the names stops the run with nothing staged.
class StagingNames {
public:
    StagingNames(SystemServices& system, ActionLog& log, int headSize,
                 std::initializer_list<StagedName> needed);

    // How the temporary folder query answered; Found does not yet say that every name fit.
    TempFolderResult TempFolderAnswer() const { return m_tempFolderAnswer; }
    // False when the temporary folder could not be had or one of the names asked for did not fit its buffer.
    bool AllFit() const { return m_allFit; }
    const char* TempFolder() const { return m_tempFolder; }
    const char* operator[](StagedName which) const { return m_names[static_cast<int>(which)]; }

private:
    static constexpr int kStagedNameCount = static_cast<int>(StagedName::UninstallBatch) + 1;
    char m_tempFolder[kTempFolderBufferSize] = {};
    char m_names[kStagedNameCount][kNameBufferSize] = {};
    TempFolderResult m_tempFolderAnswer = TempFolderResult::TooLong;
    bool m_allFit = false;
};

// Unless every name was built (and `moreFit`), why the temporary folder cannot be used, for the user; else
// empty. Checked before anything is written.
std::string NamesProblem(const StagingNames& names, bool moreFit = true);

// Why the run's staging folder cannot be used, for the user; empty when it is ready.
std::string StagingFolderProblem(StagingFolderStatus status, const std::string& path);

// Whether a staged file can be opened for reading; the file is released at once.
bool CanOpenForReading(SystemServices& system, ActionLog& log, const char* path);

// How the bar moves while a batch runs: `increment` after each second that it is still running, as long as
// the counter (which begins at `start`) is below `limit`.
struct WaitProgress {
    int start;
    int limit;
    int increment;
};

// Waits in one-second slices until the batch ends (or the wait fails), stepping the bar after each slice that
// timed out. The windows' messages are handled as they arrive during each slice.
// The batch's end is reported with what the system tells of it, and returned.
event::BatchEnded WaitForBatch(InstallerUi& ui, ActionLog& log, StartedBatch& batch, WaitProgress progress);
