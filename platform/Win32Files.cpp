#include "platform/Win32Files.h"

#include "platform/AnsiText.h"
#include "platform/AsideName.h"
#include "platform/SystemFolder.h"
#include "platform/UniqueHandle.h"

#include <windows.h>

namespace {

class FileInput : public InputStream {
public:
    explicit FileInput(HANDLE file) : m_file(file) {}
    size_t Read(void* buffer, size_t size) override {
        DWORD read = 0;
        const DWORD wanted = size > MAXDWORD ? MAXDWORD : static_cast<DWORD>(size);
        return ::ReadFile(m_file.get(), buffer, wanted, &read, nullptr) ? read : 0;
    }

private:
    UniqueHandle m_file;
};

// A staged file cut short must never be run: a write counts only when the system took every byte. The
// expansion writes through a buffer of its own, so each write goes to the system as it comes.
class FileOutput : public OutputStream {
public:
    explicit FileOutput(HANDLE file) : m_file(file) {}
    bool Write(const void* data, size_t size) override {
        DWORD written = 0;
        m_good = m_good && size <= MAXDWORD &&
                 ::WriteFile(m_file.get(), data, static_cast<DWORD>(size), &written, nullptr) &&
                 written == size;
        return m_good;
    }
    bool Close() override { return m_good; }

private:
    UniqueHandle m_file;
    bool m_good = true;
};

// An open that runs on a thread of its own, so that the caller can stop waiting for it. Whoever lets go of it
// last (the caller, or the thread when the caller stopped waiting) closes what it opened and frees it.
class PendingOpen {
public:
    explicit PendingOpen(const char* path) : m_path(path) {}
    PendingOpen(const PendingOpen&) = delete;
    PendingOpen& operator=(const PendingOpen&) = delete;

    static DWORD WINAPI Run(void* parameter) {
        auto* open = static_cast<PendingOpen*>(parameter);
        open->Open();
        open->Release();
        return 0;
    }
    void Open() {
        // The sharing the C runtime's fopen gives: a file another program writes to can still be read.
        m_file = ::CreateFileA(m_path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                               OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        m_error = m_file == INVALID_HANDLE_VALUE ? ::GetLastError() : ERROR_SUCCESS;
    }
    // After the open has come back: the file, now the caller's, or INVALID_HANDLE_VALUE.
    HANDLE TakeFile() {
        const HANDLE file = m_file;
        m_file = INVALID_HANDLE_VALUE;
        return file;
    }
    DWORD Error() const { return m_error; }
    void Release() {
        if (::InterlockedDecrement(&m_references) != 0)
            return;
        if (m_file != INVALID_HANDLE_VALUE)
            ::CloseHandle(m_file);
        delete this;
    }

private:
    ~PendingOpen() = default;

    volatile LONG m_references = 2; // the caller's and the thread's
    std::string m_path;
    HANDLE m_file = INVALID_HANDLE_VALUE;
    DWORD m_error = ERROR_SUCCESS;
};

ReadRefusal RefusalOf(DWORD error) {
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
        return ReadRefusal::NotFound;
    case ERROR_SHARING_VIOLATION:
        return ReadRefusal::SharingViolation;
    case ERROR_ACCESS_DENIED:
        return ReadRefusal::AccessDenied;
    default:
        return ReadRefusal::Other;
    }
}

} // namespace

namespace Win32Files {

bool GetSystemFolder(char* buffer, size_t size) {
    return QuerySystemFolder(buffer, size);
}

CreateFolderResult CreateFolder(const char* path) {
    if (::CreateDirectoryA(path, nullptr))
        return CreateFolderResult::Created;
    switch (::GetLastError()) {
    case ERROR_ALREADY_EXISTS:
        return CreateFolderResult::AlreadyExists;
    case ERROR_PATH_NOT_FOUND:
        return CreateFolderResult::PathNotFound;
    default:
        return CreateFolderResult::OtherFailure;
    }
}

bool Exists(const char* path) {
    return ::GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES;
}

// DeleteFile only marks a file for deletion while another program holds it open with delete sharing (an
// indexer, a virus scanner): before Windows 10 1809, and under Wine, its name stays taken until that program
// lets go, and the new file could not be created. Renamed aside first, the file frees its name at once.
RemoveResult RemoveFile(const char* path) {
    const std::wstring wide = FromAnsi(path); // the same file: every ANSI name has one wide form
    std::wstring aside;
    const bool renamed = MoveAside(wide, aside);
    if (renamed ? ::DeleteFileW(aside.c_str()) : ::DeleteFileA(path))
        return RemoveResult::Removed;
    const DWORD error = ::GetLastError();
    if (renamed) {
        // A file that cannot be deleted (read-only) is left as it was, under its own name.
        ::MoveFileExW(aside.c_str(), wide.c_str(), 0);
        return RemoveResult::Failed;
    }
    // Nothing lies at a path whose folder is missing, nor at one longer than the ANSI calls reach: there is
    // nothing to remove, and writing there fails (or is passed over) on its own.
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_FILENAME_EXCED_RANGE:
        return RemoveResult::NotFound;
    // Another program holds it without delete sharing: it can be neither renamed nor deleted.
    case ERROR_SHARING_VIOLATION:
        return RemoveResult::Held;
    default:
        return RemoveResult::Failed;
    }
}

bool CopyToNewFile(const char* from, const char* to) {
    return ::CopyFileA(from, to, TRUE) != FALSE;
}

std::unique_ptr<InputStream> OpenForReading(const char* path) {
    // The sharing the C runtime's fopen gives: a file another program writes to can still be read.
    const HANDLE file = ::CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return nullptr;
    return std::make_unique<FileInput>(file);
}

// Any user may open the spooler's driver folder's files, and one who holds an opportunistic lock on a file
// makes every other open of it wait until the lock's break is acknowledged, which that user's program may
// never do. CreateFile cannot be told not to wait (on any version back to XP), so the open runs on a thread
// of its own and is waited for only so long; an open that comes back later is closed by that thread.
OpenedForReading OpenToLook(const char* path) {
    OpenedForReading opened;
    auto* open = new PendingOpen(path);
    const UniqueHandle thread(::CreateThread(nullptr, 0, &PendingOpen::Run, open, 0, nullptr));
    if (!thread.valid()) {
        // No thread to spare: the open is made here, unbounded, as every open was before.
        open->Open();
        open->Release();
    } else if (::WaitForSingleObject(thread.get(), kLookWaitMilliseconds) != WAIT_OBJECT_0) {
        open->Release();
        opened.refusal = ReadRefusal::TimedOut;
        return opened;
    }
    const HANDLE file = open->TakeFile();
    const DWORD error = open->Error();
    open->Release();
    if (file == INVALID_HANDLE_VALUE) {
        opened.refusal = RefusalOf(error);
        opened.systemError = error;
        return opened;
    }
    opened.stream = std::make_unique<FileInput>(file);
    return opened;
}

std::unique_ptr<OutputStream> CreateNewFile(const char* path) {
    const HANDLE file = ::CreateFileA(path, GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return nullptr;
    return std::make_unique<FileOutput>(file);
}

} // namespace Win32Files
