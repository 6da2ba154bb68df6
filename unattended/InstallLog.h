// The unattended run's log: one line per step, each with the local time, written as it goes.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

struct LocalTime {
    int year, month, day, hour, minute, second, milliseconds;
};

// Where the lines go. WriteLine writes one line and its line end (CR LF) and flushes, so a run that is ended
// half-way still leaves every line written so far; false when that did not succeed.
class LogSink {
public:
    virtual ~LogSink() = default;
    virtual bool WriteLine(const std::string& line) = 0;
};

class Clock {
public:
    virtual ~Clock() = default;
    virtual LocalTime Now() = 0;
};

// The longest line written, line end not counted: a viewer, a log collector or a grep never meets more.
constexpr size_t kMaxLogLineChars = 1024;

// "2026-12-16 09:41:07.123": always 23 characters, each field clamped into its range.
std::string FormatLogTime(const LocalTime& time);

class InstallLog {
public:
    // sink nullptr: no log; every Line is then a success that writes nothing.
    InstallLog(LogSink* sink, Clock& clock) : m_sink(sink), m_clock(clock) {}

    // Writes "<time>  <text>", the text made safe and cut by CutForLog so the line fits kMaxLogLineChars.
    // After a write has failed nothing more is written (a dropped share would otherwise cost a time-out per
    // line) and every Line answers false.
    bool Line(std::string_view text);

    bool WriteFailed() const { return m_failed; }

private:
    LogSink* m_sink;
    Clock& m_clock;
    bool m_failed = false;
};
