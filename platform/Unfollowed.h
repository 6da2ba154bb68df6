// Opening a file or folder itself, never what a reparse point at its name leads to; and the memory the
// security functions hand back. Shared by the staging folder and the folder set aside before it.
#pragma once

#include <windows.h>

// Memory the security functions allocate with LocalAlloc.
template <class T> class LocalMemory {
public:
    LocalMemory() = default;
    LocalMemory(const LocalMemory&) = delete;
    LocalMemory& operator=(const LocalMemory&) = delete;
    ~LocalMemory() {
        if (m_memory != nullptr)
            ::LocalFree(m_memory);
    }
    T* get() const { return m_memory; }
    T** out() { return &m_memory; }

private:
    T* m_memory = nullptr;
};

// Opens the object itself, never what a reparse point leads to. Delete sharing is given, so that a look
// never stands in the way of the move that follows.
inline HANDLE OpenWithoutFollowing(const char* path, DWORD access, DWORD sharing) {
    return ::CreateFileA(path, access, sharing, nullptr, OPEN_EXISTING,
                         FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
}

// The handle's own attributes are the answer on Windows. The path's are asked too: a link that the file
// system follows even for a handle opened not to (a Unix symbolic link under Wine) still shows there.
inline bool IsReparsePoint(DWORD handleAttributes, const char* path) {
    const DWORD pathAttributes = ::GetFileAttributesA(path);
    return (handleAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 ||
           (pathAttributes != INVALID_FILE_ATTRIBUTES &&
            (pathAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0);
}
