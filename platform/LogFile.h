// The unattended run's log file, appended to and handed to the system line by line, so that a run that is
// ended half-way leaves what happened.
#pragma once

#include "core/unattended/InstallLog.h"
#include "platform/UniqueHandle.h"

#include <string>

class LogFile {
public:
    // The elevated program must not append to a file that a link in a folder anyone can write to leads to: a
    // reparse point as the log file is refused, and so are a second name of another file (a hard link) and a
    // path that a junction or link on the way leads elsewhere. A file this call created for a refused path is
    // deleted again, where the system can delete an open file (Vista on).
    explicit LogFile(const char* path);
    LogFile(const LogFile&) = delete;
    LogFile& operator=(const LogFile&) = delete;

    // False when the file could not be opened or was refused.
    bool IsOpen() const { return m_accepted; }
    bool WriteLine(const std::string& line);

private:
    UniqueHandle m_file;
    bool m_accepted = false;
};

// The local time now, for the log's lines.
LocalTime LocalTimeNow();
