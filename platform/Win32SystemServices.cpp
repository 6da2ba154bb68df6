#include "platform/Win32SystemServices.h"

#include "platform/InstallationGuard.h"
#include "platform/StagingFolderProtection.h"
#include "platform/TempFolder.h"
#include "prep/FixedText.h"
#include "toolkit/MessageLoop.h"

#include <windows.h>

#include <setupapi.h>
#include <shellapi.h>
#include <winspool.h>

#include <cstdio>

// Record sizes the installer was built around, checked where they hold: the 32-bit product.
#if defined(_WIN32) && !defined(_WIN64)
static_assert(sizeof(SHELLEXECUTEINFOA) == 60, "SHELLEXECUTEINFOA is 60 bytes on 32-bit Windows");
static_assert(sizeof(STARTUPINFOA) == 68, "STARTUPINFOA is 68 bytes on 32-bit Windows");
static_assert(sizeof(PROCESS_INFORMATION) == 16, "PROCESS_INFORMATION is 16 bytes on 32-bit Windows");
static_assert(sizeof(PORT_INFO_1A) == 4, "PORT_INFO_1A holds one pointer");
#endif
static_assert(sizeof(OSVERSIONINFOEXA) == 156, "OSVERSIONINFOEXA is 156 bytes");

namespace {

constexpr DWORD kInfStyles = INF_STYLE_OLDNT | INF_STYLE_WIN4;
constexpr DWORD kWaitSliceMilliseconds = 1000;
constexpr size_t kProcessPathBufferSize = 1024;
constexpr DWORD kPortListBufferSize = 2000;

class UniqueHandle {
public:
    explicit UniqueHandle(HANDLE handle) : m_handle(handle) {}
    UniqueHandle(const UniqueHandle&) = delete;
    UniqueHandle& operator=(const UniqueHandle&) = delete;
    ~UniqueHandle() {
        if (m_handle != nullptr && m_handle != INVALID_HANDLE_VALUE)
            ::CloseHandle(m_handle);
    }
    HANDLE get() const { return m_handle; }

private:
    HANDLE m_handle;
};

class FileInput : public InputStream {
public:
    explicit FileInput(FILE* file) : m_file(file) {}
    ~FileInput() override { std::fclose(m_file); }
    size_t Read(void* buffer, size_t size) override { return std::fread(buffer, 1, size, m_file); }

private:
    FILE* m_file;
};

// A new file written through a buffer of its own; write errors are not reported (see OutputStream).
class FileOutput : public OutputStream {
public:
    explicit FileOutput(HANDLE file) : m_file(file) {}
    ~FileOutput() override { Flush(); }
    void Write(const void* data, size_t size) override {
        const char* bytes = static_cast<const char*>(data);
        while (size > 0) {
            const size_t room = sizeof m_buffer - m_used;
            const size_t part = size < room ? size : room;
            std::memcpy(m_buffer + m_used, bytes, part);
            m_used += part;
            bytes += part;
            size -= part;
            if (m_used == sizeof m_buffer)
                Flush();
        }
    }

private:
    void Flush() {
        DWORD written = 0;
        if (m_used > 0)
            ::WriteFile(m_file.get(), m_buffer, static_cast<DWORD>(m_used), &written, nullptr);
        m_used = 0;
    }

    UniqueHandle m_file;
    char m_buffer[64 * 1024];
    size_t m_used = 0;
};

// WOW64 file-system redirection off for as long as the object lives, where the system has the switch (a
// 32-bit program on 64-bit Windows). Both calls are looked up: 32-bit Windows XP has neither.
class RedirectionOff {
public:
    RedirectionOff() {
        const HMODULE kernel = ::GetModuleHandleA("kernel32.dll");
        if (kernel == nullptr)
            return;
        m_revert = reinterpret_cast<RevertRedirection>(
            reinterpret_cast<void*>(::GetProcAddress(kernel, "Wow64RevertWow64FsRedirection")));
        const auto disable = reinterpret_cast<DisableRedirection>(
            reinterpret_cast<void*>(::GetProcAddress(kernel, "Wow64DisableWow64FsRedirection")));
        m_off = m_revert != nullptr && disable != nullptr && disable(&m_oldValue);
    }
    ~RedirectionOff() {
        if (m_off)
            m_revert(m_oldValue);
    }
    RedirectionOff(const RedirectionOff&) = delete;
    RedirectionOff& operator=(const RedirectionOff&) = delete;

private:
    using DisableRedirection = BOOL(WINAPI*)(PVOID*);
    using RevertRedirection = BOOL(WINAPI*)(PVOID);
    RevertRedirection m_revert = nullptr;
    PVOID m_oldValue = nullptr;
    bool m_off = false;
};

class Win32Process : public StartedProcess {
public:
    explicit Win32Process(HANDLE process) : m_process(process) {}
    WaitOutcome WaitOneSlice() override {
        if (m_process.get() == nullptr)
            return WaitOutcome::Failed; // the shell started it without giving us a handle
        LoopUntil slice;
        slice.handle = m_process.get();
        slice.timeoutMs = kWaitSliceMilliseconds;
        switch (RunMessageLoop(slice)) {
        case LoopEnd::TimedOut:
            return WaitOutcome::StillRunning;
        case LoopEnd::Signalled:
            return WaitOutcome::Ended;
        case LoopEnd::Quit: // nobody posts it; should anybody, the batch is waited for to its end regardless
            return ::WaitForSingleObject(m_process.get(), kWaitSliceMilliseconds) == WAIT_TIMEOUT
                       ? WaitOutcome::StillRunning
                       : WaitOutcome::Ended;
        default:
            return WaitOutcome::Failed;
        }
    }

private:
    UniqueHandle m_process;
};

class Win32InfFile : public InfFile {
public:
    explicit Win32InfFile(HINF inf) : m_inf(inf) {}
    ~Win32InfFile() override { ::SetupCloseInfFile(m_inf); }
    bool ReadLineText(const char* section, const char* key, char* buffer, size_t size) override {
        DWORD required = 0;
        return ::SetupGetLineTextA(nullptr, m_inf, section, key, buffer, static_cast<DWORD>(size),
                                   &required) != FALSE;
    }

private:
    HINF m_inf;
};

} // namespace

TempFolderResult Win32SystemServices::GetTempFolder(char* buffer, size_t size) {
    return QueryAnsiTempFolder(buffer, size);
}

bool Win32SystemServices::GetSystemFolder(char* buffer, size_t size) {
    const UINT length = ::GetSystemDirectoryA(buffer, static_cast<UINT>(size));
    return length != 0 && length < size;
}

CreateFolderResult Win32SystemServices::CreateFolder(const char* path) {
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

bool Win32SystemServices::Exists(const char* path) {
    return ::GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES;
}

// DeleteFile only marks a file for deletion while another program holds it open with delete sharing (an
// indexer, a virus scanner): before Windows 10 1809, and under Wine, its name stays taken until that program
// lets go, and the new file could not be created. Renamed aside first, the file frees its name at once.
RemoveResult Win32SystemServices::RemoveFile(const char* path) {
    char aside[MAX_PATH];
    char unique[32];
    std::snprintf(unique, sizeof unique, ".%lu-%lu.old", ::GetCurrentProcessId(), ::GetTickCount());
    const bool renamed = JoinText(aside, {path, unique}) && ::MoveFileExA(path, aside, 0);
    if (::DeleteFileA(renamed ? aside : path))
        return RemoveResult::Removed;
    const DWORD error = ::GetLastError();
    if (renamed) {
        // A file that cannot be deleted (read-only) is left as it was, under its own name.
        ::MoveFileExA(aside, path, 0);
        return RemoveResult::Failed;
    }
    return error == ERROR_FILE_NOT_FOUND ? RemoveResult::NotFound : RemoveResult::Failed;
}

bool Win32SystemServices::CopyToNewFile(const char* from, const char* to) {
    return ::CopyFileA(from, to, TRUE) != FALSE;
}

FolderProtection Win32SystemServices::ProtectStagingFolder(const char* path, const FolderAccess& access,
                                                           std::unique_ptr<HeldResource>& held) {
    return ProtectFolder(path, access, held);
}

std::unique_ptr<HeldResource> Win32SystemServices::TakeInstallationGuard() {
    return TakeMachineWideGuard();
}

WindowsVersion Win32SystemServices::QueryVersion() {
    OSVERSIONINFOEXA info;
    ::ZeroMemory(&info, sizeof(info));
    info.dwOSVersionInfoSize = sizeof(info);
    WindowsVersion version;
    version.queried = ::GetVersionExA(reinterpret_cast<OSVERSIONINFOA*>(&info)) != FALSE;
    version.major = info.dwMajorVersion;
    version.minor = info.dwMinorVersion;
    version.productType = info.wProductType;
    return version;
}

// Binary mode: the text-mode translation is done by the expansion itself, the same on every platform.
std::unique_ptr<InputStream> Win32SystemServices::OpenForReading(const char* path) {
    FILE* file = std::fopen(path, "rb");
    if (file == nullptr)
        return nullptr;
    return std::make_unique<FileInput>(file);
}

std::unique_ptr<OutputStream> Win32SystemServices::CreateNewFile(const char* path) {
    const HANDLE file = ::CreateFileA(path, GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return nullptr;
    return std::make_unique<FileOutput>(file);
}

std::unique_ptr<StartedProcess> Win32SystemServices::StartThroughShellHidden(const char* path) {
    SHELLEXECUTEINFOA request;
    ::ZeroMemory(&request, sizeof(request));
    request.cbSize = sizeof(request);
    request.fMask = SEE_MASK_NOCLOSEPROCESS;
    request.lpFile = path;
    request.nShow = SW_HIDE;
    if (!::ShellExecuteExA(&request))
        return nullptr;
    return std::make_unique<Win32Process>(request.hProcess);
}

std::unique_ptr<StartedProcess> Win32SystemServices::StartProcessHidden(const char* path) {
    char applicationName[kProcessPathBufferSize];
    // The command line quotes the path: a temporary folder with blanks ("Documents and Settings") would
    // otherwise split it, and the batch would silently not run.
    char commandLine[kProcessPathBufferSize + 2];
    if (!JoinText(applicationName, {path}) || !JoinText(commandLine, {"\"", path, "\""}))
        return nullptr;

    STARTUPINFOA startup;
    ::ZeroMemory(&startup, sizeof(startup));
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_HIDE;
    PROCESS_INFORMATION process;
    ::ZeroMemory(&process, sizeof(process));
    // Off for the start only: everything else (libraries loaded later, the INF purge, the install batch's
    // start on the reinstall path) runs as the system set it.
    BOOL started = FALSE;
    {
        const RedirectionOff redirectionOff;
        started = ::CreateProcessA(applicationName, commandLine, nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                                   &startup, &process);
    }
    if (!started)
        return nullptr;
    ::CloseHandle(process.hThread);
    return std::make_unique<Win32Process>(process.hProcess);
}

bool Win32SystemServices::GetInfFileList(char* buffer, size_t size, size_t* required) {
    DWORD needed = 0;
    ::SetLastError(ERROR_SUCCESS);
    const BOOL listed =
        ::SetupGetInfFileListA(nullptr, kInfStyles, buffer, static_cast<DWORD>(size), &needed);
    if (required != nullptr)
        *required = needed;
    // Wine answers a buffer that is too small with TRUE and a size of 0, having filled it with the names that
    // fit and closed the list: only the error code tells that the list was cut.
    if (listed && buffer != nullptr && ::GetLastError() == ERROR_INSUFFICIENT_BUFFER)
        return false;
    return listed != FALSE;
}

std::unique_ptr<InfFile> Win32SystemServices::OpenInf(const char* name) {
    const HINF inf = ::SetupOpenInfFileA(name, nullptr, kInfStyles, nullptr);
    if (inf == INVALID_HANDLE_VALUE)
        return nullptr;
    return std::make_unique<Win32InfFile>(inf);
}

void Win32SystemServices::UninstallOemInf(const char* name) {
    ::SetupUninstallOEMInfA(name, SUOI_FORCEDELETE, nullptr);
}

PortList Win32SystemServices::EnumeratePorts() {
    // One fixed 2000-byte answer buffer and no second try: a list that does not fit lists nothing.
    BYTE buffer[kPortListBufferSize] = {};
    DWORD needed = 0;
    DWORD returned = 0;
    PortList ports;
    if (!::EnumPortsA(nullptr, 1, buffer, kPortListBufferSize, &needed, &returned))
        return ports;
    ports.status = PortListStatus::Listed;
    const auto* records = reinterpret_cast<const PORT_INFO_1A*>(buffer);
    for (DWORD i = 0; i < returned; ++i)
        ports.names.emplace_back(records[i].pName != nullptr ? records[i].pName : "");
    return ports;
}
