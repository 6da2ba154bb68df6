// What a sequence did, told as it happens to the action's log: the sequence knows every one of these at the
// moment it happens. An unattended run writes them to its log file; the windows show none of them.
#pragma once

#include "core/system/SystemServices.h"

#include <string>
#include <variant>

namespace event {

// The temporary folder as the system gave it (`folder` empty unless Found).
struct TempFolderRead {
    TempFolderResult result;
    std::string folder;
};

struct StagingFolderMade {
    std::string path;
    StagingFolderStatus status;
};

struct FileNotOpened {
    std::string path;
};
// An earlier file of that name could not be removed, so the new one cannot be written anew.
struct FileNotRemoved {
    std::string path;
    bool held = false; // another program holds it without delete sharing
};
// What the staging folder still holds after it was emptied between two actions of the run.
struct StagedFileLeft {
    std::string path;
};
struct FileNotCreated {
    std::string path;
};
struct FileExpanded {
    std::string source;
    std::string destination;
    unsigned long long bytesWritten;
    bool complete; // false: writing failed after `bytesWritten` bytes
};

enum class ModuleOutcome { Copied, NotInPackage, NotCopied };
struct ModuleStaged {
    std::string source;
    std::string destination;
    ModuleOutcome outcome;
};

struct BatchStarted {
    std::string batch;
    int headSize; // the width it was started for
    std::string commandLine;
};
struct BatchNotStarted {
    std::string batch;
    int headSize;
    std::string program;
};
struct BatchEnded {
    std::string batch;
    int headSize;
    bool known; // false: its exit code cannot be told
    unsigned long exitCode;
    unsigned long long runMilliseconds;
};

enum class InfOutcome { Kept, Removed, RemovalFailed };
// An OEM INF the purge opened and judged by its provider.
struct OemInfJudged {
    std::string name;
    std::string provider; // as read; empty when there is none
    InfOutcome outcome;
};

} // namespace event

using SequenceEvent =
    std::variant<event::TempFolderRead, event::StagingFolderMade, event::FileNotOpened, event::FileNotRemoved,
                 event::StagedFileLeft, event::FileNotCreated, event::FileExpanded, event::ModuleStaged,
                 event::BatchStarted, event::BatchNotStarted, event::BatchEnded, event::OemInfJudged>;

// Where an action tells what it did, step by step: the request names it (an unattended run's log).
class ActionLog {
public:
    virtual ~ActionLog() = default;
    virtual void Report(const SequenceEvent& event) = 0;
    // Where a started batch's output goes; nullptr: it is not taken.
    virtual ProcessOutput* BatchOutput() = 0;
};
