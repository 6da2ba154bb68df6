// An unattended log that keeps its lines, each without its time stamp (the time is checked where it is made).
#pragma once

#include "core/unattended/InstallLog.h"

#include <string>
#include <vector>

class KeptLog {
public:
    KeptLog() = default;
    KeptLog(const KeptLog&) = delete;
    KeptLog& operator=(const KeptLog&) = delete;

    static constexpr size_t kTimeChars = 25; // "2026-12-16 09:41:07.123  "
    std::vector<std::string> lines;
    InstallLog log{[this](const std::string& line) {
                       lines.push_back(line.substr(kTimeChars));
                       return true;
                   },
                   [] { return LocalTime{2026, 12, 16, 9, 41, 7, 123}; }};
};
