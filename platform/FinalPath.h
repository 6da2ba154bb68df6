// Whether an opened file is the file its path names, or another one that a link on the way led to.
#pragma once

#include <windows.h>

#include <string>

enum class FinalPathCheck {
    Same,      // the handle's final path is the full path given
    Differs,   // a junction, a symbolic link or a mounted folder on the way led elsewhere
    CannotTell // the system has no final-path query (Windows XP), or a query failed
};

// Compares the final path of `file` (as GetFinalPathNameByHandleW reports it, looked up at run time) with the
// full, long form of `path`. The path's own drive or share is resolved the same way first, so that a mapped
// network drive or a substituted drive letter is not taken for a link.
FinalPathCheck CompareFinalPath(HANDLE file, const char* path);

// The final path of an opened file or folder, every link on the way resolved, without the \\?\ prefix
// (\\?\C:\x becomes C:\x, \\?\UNC\server\share becomes \\server\share). Empty where the system has no
// final-path query (Windows XP) or the query fails.
std::wstring FinalPathOf(HANDLE handle);

// The full form of a path relative to the current folder (GetFullPathNameW, grown until it fits); empty when
// it cannot be had.
std::wstring FullPathOf(const std::wstring& path);

// The long form of an existing path (GetLongPathNameW); empty when it cannot be had.
std::wstring LongFormOf(const std::wstring& path);
