/*
 * Turns each event a sequence reports into one log line. LogEvent visits the event with a
 * short-lived EventLog, whose overload for the event's type builds the text and passes it to the
 * log through Write. The visitor holds nothing but a reference to the log, so no state carries
 * over from one event to the next. A new event type needs an overload here, or the visit does not
 * compile.
 */
#include "core/unattended/EventLog.h"

#include "core/unattended/LogText.h"

namespace {

// A provider text comes from an INF file that anyone with administrator rights, or a vendor, wrote.
constexpr size_t kMaxProviderChars = 120;

// With no default case, a compiler can warn here when the enumeration gains a value. Changed, and
// a value outside the enumeration, get the refusal text after the switch, so a string is returned
// in every case.
const char* Describe(StagingFolderStatus status) {
    switch (status) {
    case StagingFolderStatus::Ready:
        return "created and held";
    case StagingFolderStatus::CannotCreate:
        return "cannot be created";
    case StagingFolderStatus::Changed:
        break;
    }
    return "refused: taken or changed by another program while it was being created";
}

// The log lines of each event.
class EventLog {
public:
    explicit EventLog(InstallLog& log) : m_log(log) {}

    // The path is logged only when the folder was found; the failures are told by their reason
    // alone. NotRepresentable leaves the switch for the last line.
    void operator()(const event::TempFolderRead& e) const {
        switch (e.result) {
        case TempFolderResult::Found:
            return Write("temporary folder " + e.folder + " (this run's own)");
        case TempFolderResult::TooLong:
            return Write("temporary folder too long");
        case TempFolderResult::NoAcls:
            return Write("temporary folder on a drive that keeps no access control lists");
        case TempFolderResult::CannotCreate:
            return Write("temporary folder: this run's own folder cannot be created in it");
        case TempFolderResult::NotRepresentable:
            break;
        }
        return Write("temporary folder not in the ANSI code page");
    }
    void operator()(const event::StagingFolderMade& e) const {
        Write("staging folder " + e.path + ": " + Describe(e.status));
    }
    void operator()(const event::FileNotOpened& e) const {
        return Write("file " + e.path + " cannot be opened for reading");
    }
    void operator()(const event::FileNotRemoved& e) const {
        return Write(
            "earlier staged file " + e.path +
            (e.held ? " is held open by another program and cannot be replaced" : " cannot be removed"));
    }
    void operator()(const event::StagedFileLeft& e) const {
        return Write("staging folder emptied, but " + e.path +
                     " stays (held by another program or read-only)");
    }
    void operator()(const event::FileNotCreated& e) const {
        return Write("file " + e.path + " cannot be created");
    }
    // The byte count is given on failure too, so the log shows how far the expansion came: "512
    // bytes written, then writing failed".
    void operator()(const event::FileExpanded& e) const {
        return Write("expanded " + e.source + " into " + e.destination + ": " +
                     std::to_string(e.bytesWritten) +
                     (e.complete ? " bytes written" : " bytes written, then writing failed"));
    }
    // NotInPackage names the source alone, while the other two outcomes also name the destination.
    // NotCopied leaves the switch for the last line.
    void operator()(const event::ModuleStaged& e) const {
        switch (e.outcome) {
        case event::ModuleOutcome::Copied:
            return Write("driver module " + e.source + " copied to " + e.destination);
        case event::ModuleOutcome::NotInPackage:
            return Write("driver module " + e.source + " not found in the package");
        case event::ModuleOutcome::NotCopied:
            break;
        }
        return Write("driver module " + e.source + " could not be copied to " + e.destination);
    }
    void operator()(const event::BatchStarted& e) const {
        return Write(DescribeBatch(e.batch, e.headSize) + " started: " + e.commandLine);
    }
    void operator()(const event::BatchNotStarted& e) const {
        return Write(DescribeBatch(e.batch, e.headSize) + " could not be started (" + e.program + ")");
    }
    void operator()(const event::BatchEnded& e) const {
        // The exit code is printed only when it is known, so a number that means nothing is never
        // taken for the batch's answer; the run time is left out with it.
        if (!e.known)
            return Write(DescribeBatch(e.batch, e.headSize) + " ended; its exit code cannot be told");
        return Write(DescribeBatch(e.batch, e.headSize) + " ended with exit code " +
                     std::to_string(e.exitCode) + " after " + SecondsText(e.runMilliseconds));
    }
    // The provider is cut to 120 characters before it is joined, because the outcome follows it
    // and the log's own limit applies to the line as a whole.
    void operator()(const event::OemInfJudged& e) const {
        // The purge removes the maker's INF files only; every OEM INF it looked at gets its line.
        return Write("OEM INF " + e.name + ", provider \"" + CutForLog(e.provider, kMaxProviderChars) +
                     "\": " +
                     (e.outcome == event::InfOutcome::Kept      ? "kept"
                      : e.outcome == event::InfOutcome::Removed ? "removed"
                                                                : "removal failed"));
    }

private:
    // The answer of Line is dropped: a log that can no longer be written does not disturb the
    // sequence that reports the event.
    void Write(const std::string& line) const { m_log.Line(line); }

    InstallLog& m_log;
};

} // namespace

void LogEvent(InstallLog& log, const SequenceEvent& event) {
    std::visit(EventLog(log), event);
}
