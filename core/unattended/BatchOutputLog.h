// A started batch's output in the log.
#pragma once

#include "core/system/SystemServices.h"
#include "core/unattended/InstallLog.h"

#include <string>

// A batch's standard output and error, a log line for each of its lines as it arrives, so that a run ended
// half-way keeps what the batch had said. Bounded like the rest of the log: each line is cut to the log's
// line length, and after kMaxOutputLines lines only the number of the bytes left out is told.
class BatchOutputLog : public ProcessOutput {
public:
    explicit BatchOutputLog(InstallLog& log) : m_log(log) {}
    void Take(const char* bytes, size_t count) override;
    // The last line, even without its line end, and what was left out.
    void Finish();

private:
    static constexpr size_t kMaxOutputLines = 200;
    static constexpr size_t kMaxStoredLineBytes = 2 * kMaxLogLineChars;

    void EndLine();

    InstallLog& m_log;
    std::string m_line;
    unsigned long long m_lineBytesLeftOut = 0;
    size_t m_linesLogged = 0;
    unsigned long long m_bytesLeftOut = 0;
};
