// The unattended run's log: one line per step, each with the local time, written as it goes.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

struct LocalTime {
    int year, month, day, hour, minute, second, milliseconds;
};

// Where the lines go: writes one line and its line end (CR LF) and flushes, so a run that is ended half-way
// still leaves every line written so far; false when that did not succeed.
using LogWriter = std::function<bool(const std::string& line)>;
// The local time now.
using LocalClock = std::function<LocalTime()>;

// The longest line written, line end not counted: a viewer, a log collector or a grep never meets more.
constexpr size_t kMaxLogLineChars = 1024;

// "2026-12-16 09:41:07.123": always 23 characters, each field clamped into its range.
std::string FormatLogTime(const LocalTime& time);

class InstallLog {
public:
    // An empty writer: no log; every Line is then a success that writes nothing.
    InstallLog(LogWriter writer, LocalClock now) : m_writer(std::move(writer)), m_now(std::move(now)) {}

    // Writes "<time>  <text>", the text made safe and cut by CutForLog so the line fits kMaxLogLineChars.
    // After a write has failed nothing more is written (a dropped share would otherwise cost a time-out per
    // line) and every Line answers false.
    bool Line(std::string_view text);

    bool WriteFailed() const { return m_failed; }

private:
    LogWriter m_writer;
    LocalClock m_now;
    bool m_failed = false;
};
