/*
 * Forwards calls to the wrapped services, hands back their answers and logs what came of them.
 * Work that outlasts a call is followed by wrapping the returned object: an output stream logs
 * when it is closed, a process when a wait finds it over, an INF file when it is destroyed. Two
 * pieces of state link separate calls: the path last opened for reading names the source of the
 * next file created, and the removal flags tie an uninstall to the INF that is open. So a source
 * must be opened before its target is created, and this object must outlive the wrappers, which
 * refer to its state.
 */
#include "unattended/LoggingSystemServices.h"

#include "prep/HeadSizeCatalogue.h"
#include "unattended/LogText.h"

namespace {

// A provider text comes from an INF file that anyone with administrator rights, or a vendor, wrote.
constexpr size_t kMaxProviderChars = 120;

// Counts the bytes of one expanded file and logs the total once, at the first Close. The
// destructor closes too, so a stream dropped after an error still gets its line; m_closed keeps
// that from logging a second time.
class CountingOutput : public OutputStream {
public:
    CountingOutput(std::unique_ptr<OutputStream> stream, InstallLog& log, std::string source,
                   std::string path)
        : m_stream(std::move(stream)), m_log(log), m_source(std::move(source)), m_path(std::move(path)) {}
    ~CountingOutput() override { Close(); }
    bool Write(const void* data, size_t size) override {
        const bool written = m_stream->Write(data, size);
        // A failed write adds nothing to the count, and m_good stays false from then on even if
        // later writes succeed.
        if (written)
            m_bytes += size;
        m_good = m_good && written;
        return written;
    }
    // Closed first: the line says whether the file is complete.
    bool Close() override {
        if (m_closed)
            return m_good;
        m_closed = true;
        // The stream's Close stands first in the && so that it runs even after a failed write.
        m_good = m_stream->Close() && m_good;
        m_log.Line("expanded " + m_source + " into " + m_path + ": " + std::to_string(m_bytes) +
                   (m_good ? " bytes written" : " bytes written, then writing failed"));
        return m_good;
    }

private:
    std::unique_ptr<OutputStream> m_stream;
    InstallLog& m_log;
    std::string m_source;
    std::string m_path;
    unsigned long long m_bytes = 0;
    bool m_good = true;
    bool m_closed = false;
};

// Whole seconds and one decimal, cut off rather than rounded: 12345 gives 12 and 345 / 100 = 3, so
// "12.3 s"; 1999 gives "1.9 s".
std::string Seconds(unsigned long long milliseconds) {
    return std::to_string(milliseconds / 1000) + "." + std::to_string(milliseconds % 1000 / 100) + " s";
}

// A batch's standard output and error, a log line for each of its lines as it arrives, so that a run ended
// half-way keeps what the batch had said. Bounded like the rest of the log: each line is cut to the log's
// line length, and after kMaxOutputLines lines only the number of the bytes left out is told.
class BatchOutputLog : public ProcessOutput {
public:
    explicit BatchOutputLog(InstallLog& log) : m_log(log) {}
    // The bytes may arrive in pieces of any size: an unfinished line waits in m_line until a later
    // call brings its line end or Finish is called.
    void Take(const char* bytes, size_t count) override {
        for (size_t i = 0; i < count; ++i) {
            if (bytes[i] == '\n') {
                EndLine();
            } else if (m_line.size() < kMaxStoredLineBytes) {
                m_line += bytes[i];
            } else {
                // Past 2048 stored bytes a line is only counted, so a batch that never ends its
                // line cannot use up memory.
                ++m_lineBytesLeftOut;
            }
        }
    }
    // The last line, even without its line end, and what was left out.
    void Finish() {
        // Without this check, output that ended with a line end would get an extra empty line
        // here.
        if (!m_line.empty() || m_lineBytesLeftOut > 0)
            EndLine();
        if (m_bytesLeftOut > 0)
            m_log.Line("batch output: " + std::to_string(m_bytesLeftOut) + " more bytes not logged");
        m_bytesLeftOut = 0;
    }

private:
    static constexpr size_t kMaxOutputLines = 200;
    static constexpr size_t kMaxStoredLineBytes = 2 * kMaxLogLineChars;

    void EndLine() {
        if (m_linesLogged < kMaxOutputLines) {
            // The command processor ends its lines with CR LF.
            if (!m_line.empty() && m_line.back() == '\r')
                m_line.pop_back();
            m_log.Line("batch output: " + m_line);
            ++m_linesLogged;
        } else {
            // The + 1 is the line end, which Take does not store. Once 200 lines are logged, "abc"
            // with CR LF adds 4 + 0 + 1 = 5 bytes, as the CR is still in m_line. For a logged
            // line, the bytes beyond the stored ones are not added to this sum.
            m_bytesLeftOut += m_line.size() + m_lineBytesLeftOut + 1;
        }
        m_line.clear();
        m_lineBytesLeftOut = 0;
    }

    InstallLog& m_log;
    std::string m_line;
    unsigned long long m_lineBytesLeftOut = 0;
    size_t m_linesLogged = 0;
    unsigned long long m_bytesLeftOut = 0;
};

// Watches a started batch through its waits: the first wait that does not answer StillRunning logs
// the end and appends the run to the services' list. A batch that is never waited for to its end
// therefore appears neither in the list nor with an end line.
class LoggedProcess : public StartedProcess {
public:
    LoggedProcess(std::unique_ptr<BatchOutputLog> output, std::unique_ptr<StartedProcess> process,
                  InstallLog& log, BatchRun run, std::vector<BatchRun>& runs)
        : m_output(std::move(output)), m_process(std::move(process)), m_log(log), m_run(std::move(run)),
          m_runs(runs) {}
    WaitOutcome WaitOneSlice() override {
        const WaitOutcome outcome = m_process->WaitOneSlice();
        if (outcome != WaitOutcome::StillRunning)
            Report(outcome);
        return outcome;
    }
    Result Ended() override { return m_process->Ended(); }

private:
    void Report(WaitOutcome outcome) {
        // Finished before anything else is logged, so the batch's last words stand above the line
        // that tells how it ended.
        m_output->Finish();
        // Ended is asked only when the wait says the process has ended; after any other outcome
        // the default Result stands in for it.
        const Result result = outcome == WaitOutcome::Ended ? m_process->Ended() : Result{};
        m_run.known = result.known;
        m_run.exitCode = result.exitCode;
        // Recorded even when the exit code is unknown, so whoever judges the runs sees this batch
        // too and must look at known before exitCode.
        m_runs.push_back(m_run);
        if (!result.known) {
            m_log.Line("batch " + m_run.description + " ended; its exit code cannot be told");
            return;
        }
        m_log.Line("batch " + m_run.description + " ended with exit code " + std::to_string(result.exitCode) +
                   " after " + Seconds(result.runMilliseconds));
    }

    std::unique_ptr<BatchOutputLog> m_output; // outlives the process, which hands it the output
    std::unique_ptr<StartedProcess> m_process;
    InstallLog& m_log;
    BatchRun m_run;
    std::vector<BatchRun>& m_runs;
};

// Logs one line for an INF when it is closed, since only then is it settled whether it was
// removed. Removal is a template parameter because the services' InfRemoval is a private type that
// this class cannot name itself.
template <class Removal> class LoggedInf : public InfFile {
public:
    LoggedInf(std::unique_ptr<InfFile> inf, InstallLog& log, std::string name, Removal& removal)
        : m_inf(std::move(inf)), m_log(log), m_name(std::move(name)), m_removal(removal) {
        // Clears what the previous INF left behind; otherwise its "removed" would be reported for
        // this one as well. The flags are shared, so only one INF may be open at a time.
        m_removal = Removal{};
    }
    ~LoggedInf() override {
        // The purge removes the maker's INF files only; every OEM INF it looked at gets its line.
        m_log.Line("OEM INF " + m_name + ", provider \"" + CutForLog(m_provider, kMaxProviderChars) + "\": " +
                   (m_removal.removed ? "removed"
                    : m_removal.tried ? "removal failed"
                                      : "kept"));
    }
    bool ReadLineText(const char* section, const char* key, char* buffer, size_t size) override {
        const bool read = m_inf->ReadLineText(section, key, buffer, size);
        // The buffer is taken over only after a successful read; a failed one keeps the provider
        // found earlier.
        if (read)
            m_provider = buffer;
        return read;
    }

private:
    std::unique_ptr<InfFile> m_inf;
    InstallLog& m_log;
    std::string m_name;
    std::string m_provider;
    Removal& m_removal;
};

// The switch has no default, so a compiler that checks enum switches can point out a status added
// later; Changed leaves the switch for the last return.
const char* Describe(StagingFolderStatus status) {
    switch (status) {
    case StagingFolderStatus::Ready:
        return "created and held";
    case StagingFolderStatus::CannotCreate:
        return "cannot be created";
    case StagingFolderStatus::IsLink:
        return "refused: a junction or symbolic link lies there";
    case StagingFolderStatus::IsFile:
        return "refused: a file lies there";
    case StagingFolderStatus::InUse:
        return "refused: the folder there is in use and cannot be moved aside";
    case StagingFolderStatus::Changed:
        break;
    }
    return "refused: changed by another program while it was being created";
}

} // namespace

TempFolderResult LoggingSystemServices::GetTempFolder(char* buffer, size_t size) {
    const TempFolderResult result = m_system.GetTempFolder(buffer, size);
    // The buffer is logged only for Found; the other results are told by their reason alone.
    if (result == TempFolderResult::Found)
        m_log.Line(std::string("temporary folder ") + buffer);
    else
        m_log.Line(result == TempFolderResult::TooLong ? "temporary folder too long"
                                                       : "temporary folder not in the ANSI code page");
    return result;
}

RemoveResult LoggingSystemServices::RemoveFile(const char* path) {
    const RemoveResult result = m_system.RemoveFile(path);
    // Only a failure is logged; other results pass without a line.
    if (result == RemoveResult::Failed)
        m_log.Line(std::string("earlier staged file ") + path + " cannot be removed");
    return result;
}

// After a failed copy, looking for the source tells an incomplete package from a target that could
// not be written.
bool LoggingSystemServices::CopyToNewFile(const char* from, const char* to) {
    const bool copied = m_system.CopyToNewFile(from, to);
    if (copied)
        m_log.Line(std::string("driver module ") + from + " copied to " + to);
    else if (!m_system.Exists(from))
        m_log.Line(std::string("driver module ") + from + " not found in the package");
    else
        m_log.Line(std::string("driver module ") + from + " could not be copied to " + to);
    return copied;
}

StagingFolder LoggingSystemServices::MakeStagingFolder(const char* path) {
    StagingFolder made = m_system.MakeStagingFolder(path);
    // A folder that was in the way is told first, before the state of the new one.
    if (!made.setAside.empty())
        m_log.Line(std::string("folder ") + path + " set aside as " + made.setAside +
                   (made.setAsideRemoved ? ": an earlier run's folder, deleted"
                                         : ": not made by this program, left where it is"));
    m_log.Line(std::string("staging folder ") + path + ": " + Describe(made.status));
    return made;
}

std::unique_ptr<InputStream> LoggingSystemServices::OpenForReading(const char* path) {
    // Remembered for CreateNewFile, whose line "expanded ... into ..." needs a source that its own
    // arguments do not give.
    m_lastRead = path;
    std::unique_ptr<InputStream> stream = m_system.OpenForReading(path);
    if (!stream)
        m_log.Line(std::string("file ") + path + " cannot be opened for reading");
    return stream;
}

std::unique_ptr<OutputStream> LoggingSystemServices::CreateNewFile(const char* path) {
    std::unique_ptr<OutputStream> stream = m_system.CreateNewFile(path);
    if (!stream) {
        m_log.Line(std::string("file ") + path + " cannot be created");
        return nullptr;
    }
    return std::make_unique<CountingOutput>(std::move(stream), m_log, m_lastRead, path);
}

std::unique_ptr<StartedProcess> LoggingSystemServices::StartHidden(const HiddenStart& start) {
    BatchRun run;
    run.batch = start.batchFile != nullptr ? start.batchFile : start.program;
    // Taken now, as the selection may have changed by the time the batch ends. Without a selection
    // it stays -1, and the description then names no width.
    run.headSize = m_selection != nullptr ? m_selection->m_nHeadSize : -1;
    run.description = run.batch;
    if (run.headSize >= 0 && run.headSize < kHeadSizeCount)
        run.description += std::string(" for ") + g_szHeadSizeMm[run.headSize] + " mm";

    // The batch's output is taken into the log: it says why a batch failed.
    auto output = std::make_unique<BatchOutputLog>(m_log);
    // start is const, so a copy carries the output pointer. It stays valid when output is moved
    // into LoggedProcess, since the move passes on ownership and leaves the object where it is.
    HiddenStart captured = start;
    captured.output = output.get();
    std::unique_ptr<StartedProcess> process = m_system.StartHidden(captured);
    if (!process) {
        // Set and never cleared here: a batch that did not start is missing from m_batchRuns, so
        // this flag is its only trace besides the log.
        m_batchNotStarted = true;
        m_log.Line("batch " + run.description + " could not be started (" + start.program + ")");
        return nullptr;
    }
    m_log.Line("batch " + run.description + " started: " + start.commandLine);
    return std::make_unique<LoggedProcess>(std::move(output), std::move(process), m_log, std::move(run),
                                           m_batchRuns);
}

std::unique_ptr<InfFile> LoggingSystemServices::OpenInf(const char* name) {
    std::unique_ptr<InfFile> inf = m_system.OpenInf(name);
    if (!inf)
        return nullptr;
    return std::make_unique<LoggedInf<InfRemoval>>(std::move(inf), m_log, name, m_infRemoval);
}

bool LoggingSystemServices::UninstallOemInf(const char* name) {
    const bool removed = m_system.UninstallOemInf(name);
    // No line is written here. The flags wait for the open LoggedInf, whose destructor turns them
    // into "removed" or "removal failed"; untouched, they read as "kept".
    m_infRemoval.tried = true;
    m_infRemoval.removed = removed;
    return removed;
}
