// The unattended run's log file, appended to and handed to the system line by line, so that a run that is
// ended half-way leaves what happened.
#pragma once

#include "core/unattended/InstallLog.h"
#include "platform/UniqueHandle.h"

#include <string>

class LogFile {
public:
    // The elevated program appends only to the file the path names, never to one a link leads to: every
    // folder on the way from the drive or share down to the log's own folder must be a plain folder (no
    // junction, symbolic link or mounted folder), held while the file is opened; the file must be no reparse
    // point, no folder and no second name of another file (a hard link); and where the system can tell final
    // paths (Vista on), the file's must be its folder's followed by its name: a file whose final path cannot
    // be told there is refused. A file this call created for a refused path is deleted again, where the
    // system can delete an open file (Vista on).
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
