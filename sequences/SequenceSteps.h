// Steps that the install and uninstall sequences share: the staging names, the staging folder, the check
// that a staged batch exists, and the wait for a started batch with its progress steps.
#pragma once

#include "platform/InstallerUi.h"
#include "platform/SystemServices.h"
#include "prep/DriverFileNames.h"

#include <initializer_list>

extern const char kCannotCreateTempFolderMessage[];

// The temporary folder of one sequence (or one pass) and the staged names built from it. Everything is built
// before anything is written, so a folder too long for one of the names stops the run with nothing staged.
class StagingNames {
public:
    StagingNames(SystemServices& system, int headSize, std::initializer_list<StagedName> needed);

    // False when the temporary folder or one of the names asked for did not fit its buffer.
    bool AllFit() const { return m_allFit; }
    const char* TempFolder() const { return m_tempFolder; }
    const char* operator[](StagedName which) const { return m_names[static_cast<int>(which)]; }

private:
    static constexpr int kStagedNameCount = static_cast<int>(StagedName::UninstallBatch) + 1;
    char m_tempFolder[kTempFolderBufferSize] = {};
    char m_names[kStagedNameCount][kNameBufferSize] = {};
    bool m_allFit = false;
};

// Tells the user the temporary folder is too long and ends the program, unless `fits`.
void EndUnlessNamesFit(InstallerUi& ui, bool fits);

// Creates the staging folder. A missing parent is reported and the run goes on: the first file written into
// the folder then fails and ends the program with its own message. An existing folder is fine.
void CreateStagingFolder(SystemServices& system, InstallerUi& ui, const char* folder);

// Whether a staged file can be opened for reading; the file is released at once.
bool CanOpenForReading(SystemServices& system, const char* path);

// How the bar moves while a batch runs: `increment` after each second that it is still running, as long as
// the counter (which begins at `start`) is below `limit`.
struct WaitProgress {
    int start;
    int limit;
    int increment;
};

// Waits in one-second slices until the batch ends (or the wait fails), stepping the bar and dispatching the
// window messages after each slice that timed out, so that the progress window stays painted.
void WaitForBatch(SystemServices& system, InstallerUi& ui, StartedProcess& batch, WaitProgress progress);
