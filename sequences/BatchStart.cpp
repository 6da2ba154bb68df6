/*
 * Runs a batch file hidden through the system folder's cmd.exe, and starts nothing when a path
 * cannot be built.
 */
#include "sequences/BatchStart.h"

#include "platform/FixedText.h"

bool BuildBatchCommand(BatchCommand& command, const char* systemFolder, const char* batchPath) {
    // The program is joined first because the command line quotes it. With /c, cmd.exe strips the
    // outer quotes, so the batch path keeps its own and may hold blanks; /d skips AutoRun commands
    // and /v:off leaves ! as it stands.
    return JoinText(command.program, {systemFolder, "\\cmd.exe"}) &&
           JoinText(command.commandLine, {"\"", command.program, "\" /d /v:off /c \"\"", batchPath, "\"\""});
}

std::unique_ptr<StartedProcess> StartBatchHidden(SystemServices& system, const char* batchPath,
                                                 BatchRedirection redirection) {
    char systemFolder[kCommandProcessorBufferSize];
    BatchCommand command;
    if (!system.GetSystemFolder(systemFolder, sizeof systemFolder) ||
        !BuildBatchCommand(command, systemFolder, batchPath))
        return nullptr;
    HiddenStart start;
    start.program = command.program;
    start.commandLine = command.commandLine;
    start.batchFile = batchPath;
    start.redirectionOff = redirection == BatchRedirection::OffForTheStart;
    return system.StartHidden(start);
}
