/*
 * Starts a staged batch through the system folder's cmd.exe. StartBatchHidden builds the command,
 * fills a HiddenStart with the folders, the redirection choice and the log's output, and reports
 * the outcome. Its callers must test the returned process, which stays null on failure while the
 * path and head size are set regardless.
 */
#include "core/sequences/BatchStart.h"

#include "core/system/FixedText.h"

#include <string>

// The program is joined first because the command line quotes it; if that fails, the second join
// is not tried.
bool BuildBatchCommand(BatchCommand& command, const char* systemFolder, const char* batchPath) {
    return JoinText(command.program, {systemFolder, "\\cmd.exe"}) &&
           JoinText(command.commandLine, {"\"", command.program, "\" /d /v:off /c \"\"", batchPath, "\"\""});
}

StartedBatch StartBatchHidden(SystemServices& system, ActionLog& log, BatchFolders folders,
                              const char* batchPath, int headSize, BatchRedirection redirection) {
    StartedBatch batch{nullptr, batchPath, headSize};
    char systemFolder[kCommandProcessorBufferSize];
    BatchCommand command;
    // TEMP is written without the final backslash, as Windows sets it: %TEMP%\Brovalin is then one path.
    std::string temp = folders.tempFolder;
    // "C:\Temp\" becomes "C:\Temp", but "C:\" stays, since "C:" alone would mean the drive's
    // current folder.
    while (temp.size() > 3 && temp.back() == '\\')
        temp.pop_back();
    if (!system.GetSystemFolder(systemFolder, sizeof systemFolder) ||
        !BuildBatchCommand(command, systemFolder, batchPath)) {
        // The log gets the bare name here, as command.program may not have been built.
        log.Report(event::BatchNotStarted{batchPath, headSize, "cmd.exe"});
        return batch;
    }
    HiddenStart start;
    start.program = command.program;
    start.commandLine = command.commandLine;
    start.workingFolder = folders.stagingFolder;
    start.tempFolder = temp.c_str();
    start.redirectionOff = redirection == BatchRedirection::OffForTheStart;
    start.output = log.BatchOutput();
    batch.process = system.StartHidden(start);
    if (batch.process)
        log.Report(event::BatchStarted{batchPath, headSize, command.commandLine});
    else
        log.Report(event::BatchNotStarted{batchPath, headSize, command.program});
    return batch;
}
