/*
 * Stamps each text with the local time, cuts it to fit and hands the line to the writer. The first
 * failed write sets m_failed for good, after which neither clock nor writer is called.
 */
#include "core/unattended/InstallLog.h"

#include "core/unattended/LogText.h"

#include <algorithm>
#include <cstdio>

namespace {

// Between the time and the text.
const char kSeparator[] = "  ";
constexpr size_t kTimeChars = 23;

} // namespace

std::string FormatLogTime(const LocalTime& time) {
    char text[kTimeChars + 1];
    // Without the clamps a five-digit year would push the last digit of the milliseconds out of
    // the buffer.
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d.%03d", std::clamp(time.year, 0, 9999),
                  std::clamp(time.month, 1, 12), std::clamp(time.day, 1, 31), std::clamp(time.hour, 0, 23),
                  std::clamp(time.minute, 0, 59), std::clamp(time.second, 0, 59),
                  std::clamp(time.milliseconds, 0, 999));
    return text;
}

bool InstallLog::Line(std::string_view text) {
    if (!m_writer)
        return true;
    if (m_failed)
        return false;
    // The text gets 1024 - 23 - 2 = 999 characters; sizeof also counts the separator's terminating
    // zero, hence the - 1.
    const std::string line = FormatLogTime(m_now()) + kSeparator +
                             CutForLog(text, kMaxLogLineChars - kTimeChars - (sizeof kSeparator - 1));
    if (!m_writer(line))
        m_failed = true;
    return !m_failed;
}
