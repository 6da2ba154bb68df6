// Owners of what the system hands over: a kernel handle (UniqueHandle), closed when it goes, and memory the
// security functions allocate (LocalMemory), freed when it goes.
#pragma once

#include <windows.h>

// Both "no handle" values of the Windows API, nullptr and INVALID_HANDLE_VALUE, mean it owns nothing.
class UniqueHandle {
public:
    explicit UniqueHandle(HANDLE handle = nullptr) : m_handle(handle) {}
    UniqueHandle(const UniqueHandle&) = delete;
    UniqueHandle& operator=(const UniqueHandle&) = delete;
    UniqueHandle(UniqueHandle&& other) noexcept : m_handle(other.m_handle) { other.m_handle = nullptr; }
    UniqueHandle& operator=(UniqueHandle&& other) noexcept {
        if (this != &other) {
            Close();
            m_handle = other.m_handle;
            other.m_handle = nullptr;
        }
        return *this;
    }
    ~UniqueHandle() { Close(); }
    HANDLE get() const { return m_handle; }
    bool valid() const { return m_handle != nullptr && m_handle != INVALID_HANDLE_VALUE; }

private:
    void Close() {
        if (valid())
            ::CloseHandle(m_handle);
        m_handle = nullptr;
    }

    HANDLE m_handle;
};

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
