/*
 * Builds each log line from the local time, a separator and the cut text, and stops writing for
 * good after the first failed write.
 */
#include "unattended/InstallLog.h"

#include "unattended/LogText.h"

#include <algorithm>
#include <cstdio>

namespace {

// Between the time and the text.
const char kSeparator[] = "  ";
constexpr size_t kTimeChars = 23;

int Clamp(int value, int low, int high) {
    return std::min(std::max(value, low), high);
}

} // namespace

std::string FormatLogTime(const LocalTime& time) {
    // The 23 characters plus the terminator; the clamps keep every field at its fixed width.
    char text[kTimeChars + 1];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d.%03d", Clamp(time.year, 0, 9999),
                  Clamp(time.month, 1, 12), Clamp(time.day, 1, 31), Clamp(time.hour, 0, 23),
                  Clamp(time.minute, 0, 59), Clamp(time.second, 0, 59), Clamp(time.milliseconds, 0, 999));
    return text;
}

bool InstallLog::Line(std::string_view text) {
    if (!m_writer)
        return true;
    if (m_failed)
        return false;
    // sizeof counts the separator's terminator too, hence the - 1: 1024 - 23 - 2 leaves 999
    // characters for the text.
    const std::string line = FormatLogTime(m_now()) + kSeparator +
                             CutForLog(text, kMaxLogLineChars - kTimeChars - (sizeof kSeparator - 1));
    if (!m_writer(line))
        m_failed = true;
    return !m_failed;
}
