// Starting a staged batch file: through the system's command processor, named by its full path, never through
// the shell's file association (which the unelevated user can redirect in HKCU\Software\Classes).
#pragma once

#include "core/system/SequenceEvents.h"
#include "core/system/SystemServices.h"

#include <cstddef>
#include <memory>
#include <string>

// The system folder, "\cmd.exe" and its terminator.
constexpr size_t kCommandProcessorBufferSize = 300;
// Room for the quoted command processor, its switches and a quoted batch path of any staged name.
constexpr size_t kBatchCommandLineBufferSize = 1400;

struct BatchCommand {
    char program[kCommandProcessorBufferSize];
    char commandLine[kBatchCommandLineBufferSize];
};

// `"<system folder>\cmd.exe" /d /v:off /c ""<batch>""`: /d skips the AutoRun commands of the registry, /v:off
// the delayed expansion a user may have switched on there (under which a ! in the path would be expanded);
// /c runs the batch and ends. cmd drops the first and the last quote of a /c line that holds more than two,
// so the batch's own quotes survive and a path with blanks stays one. False (nothing built) when it does not
// fit.
bool BuildBatchCommand(BatchCommand& command, const char* systemFolder, const char* batchPath);

enum class BatchRedirection {
    AsSystemSet,   // the install batch: the command processor the redirection leads to (32-bit under WOW64)
    OffForTheStart // the uninstall batch: the native command processor, which reaches the native tools
};

// A batch that runs, and what it was started for.
struct StartedBatch {
    std::unique_ptr<StartedProcess> process;
    std::string path;
    int headSize;
};

// Where a staged batch runs: the staging folder is its current folder, and the run's own temporary folder
// (which ends in a backslash) its TEMP and TMP, so that nothing another user can write is reached by a
// command it names without a path or by what it writes to %TEMP%.
struct BatchFolders {
    const char* stagingFolder;
    const char* tempFolder;
};

// Starts the batch of width `headSize` hidden, its output going where `log` takes it; `process` is nullptr
// when the command processor cannot be named or started. The start is reported.
StartedBatch StartBatchHidden(SystemServices& system, ActionLog& log, BatchFolders folders,
                              const char* batchPath, int headSize, BatchRedirection redirection);
