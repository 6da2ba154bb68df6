/*
 * Cuts output that arrives in pieces of any size into log lines. Take gathers a line in m_line
 * across calls, EndLine logs it or counts its bytes, and Finish comes last, as a line without a
 * line feed would otherwise stay in m_line.
 */
#include "core/unattended/BatchOutputLog.h"

void BatchOutputLog::Take(const char* bytes, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        if (bytes[i] == '\n') {
            EndLine();
        } else if (m_line.size() < kMaxStoredLineBytes) {
            m_line += bytes[i];
        } else {
            ++m_lineBytesLeftOut;
        }
    }
}

void BatchOutputLog::Finish() {
    if (!m_line.empty() || m_lineBytesLeftOut > 0)
        EndLine();
    if (m_bytesLeftOut > 0)
        m_log.Line("batch output: " + std::to_string(m_bytesLeftOut) + " more bytes not logged");
    m_bytesLeftOut = 0;
}

void BatchOutputLog::EndLine() {
    if (m_linesLogged < kMaxOutputLines) {
        // The command processor ends its lines with CR LF.
        if (!m_line.empty() && m_line.back() == '\r')
            m_line.pop_back();
        m_log.Line("batch output: " + m_line);
        ++m_linesLogged;
    } else {
        // The 1 is the line feed: past the limit, "abc" with CR LF adds 4 + 0 + 1 = 5 bytes.
        m_bytesLeftOut += m_line.size() + m_lineBytesLeftOut + 1;
    }
    m_line.clear();
    m_lineBytesLeftOut = 0;
}
