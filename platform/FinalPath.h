// The final path of an opened file or folder, and the full and long forms of a path.
#pragma once

#include <windows.h>

#include <string>

// The final path of an opened file or folder, every link on the way resolved, without the \\?\ prefix
// (\\?\C:\x becomes C:\x, \\?\UNC\server\share becomes \\server\share). Empty where the system has no
// final-path query (Windows XP) or the query fails.
std::wstring FinalPathOf(HANDLE handle);

// The full form of a path relative to the current folder (GetFullPathNameW, grown until it fits); empty when
// it cannot be had.
std::wstring FullPathOf(const std::wstring& path);

// The long form of an existing path (GetLongPathNameW); empty when it cannot be had.
std::wstring LongFormOf(const std::wstring& path);
