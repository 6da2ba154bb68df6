// Opening a file or folder itself, never what a reparse point at its name leads to, and telling what it is.
// Shared by the run's own folder, the staging folder, the removal of earlier runs' folders and the
// package check.
#pragma once

#include <windows.h>

// Opens the object itself, never what a reparse point leads to.
inline HANDLE OpenWithoutFollowing(const char* path, DWORD access, DWORD sharing) {
    return ::CreateFileA(path, access, sharing, nullptr, OPEN_EXISTING,
                         FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
}
inline HANDLE OpenWithoutFollowing(const wchar_t* path, DWORD access, DWORD sharing) {
    return ::CreateFileW(path, access, sharing, nullptr, OPEN_EXISTING,
                         FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
}

inline DWORD AttributesOf(const char* path) {
    return ::GetFileAttributesA(path);
}
inline DWORD AttributesOf(const wchar_t* path) {
    return ::GetFileAttributesW(path);
}

// The handle's own attributes are the answer on Windows. The path's are asked too: a link that the file
// system follows even for a handle opened not to (a Unix symbolic link under Wine) still shows there.
template <class Char> bool IsReparsePoint(DWORD handleAttributes, const Char* path) {
    const DWORD pathAttributes = AttributesOf(path);
    return (handleAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 ||
           (pathAttributes != INVALID_FILE_ATTRIBUTES &&
            (pathAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0);
}

// Whether the object opened at `path` is a folder itself, not a file and not a link.
template <class Char> bool IsPlainFolder(HANDLE object, const Char* path) {
    BY_HANDLE_FILE_INFORMATION information;
    return object != INVALID_HANDLE_VALUE && object != nullptr &&
           ::GetFileInformationByHandle(object, &information) &&
           (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
           !IsReparsePoint(information.dwFileAttributes, path);
}
