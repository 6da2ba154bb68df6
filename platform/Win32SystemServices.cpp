#include "platform/Win32SystemServices.h"

#include "platform/FixedText.h"
#include "platform/HiddenProcess.h"
#include "platform/InstallationGuard.h"
#include "platform/StagingFolder.h"
#include "platform/TempFolder.h"
#include "platform/UniqueHandle.h"

#include <windows.h>

#include <setupapi.h>
#include <winspool.h>

#include <cstdio>
#include <vector>

// Record sizes the installer was built around, checked where they hold: the 32-bit product.
#if defined(_WIN32) && !defined(_WIN64)
static_assert(sizeof(PORT_INFO_1A) == 4, "PORT_INFO_1A holds one pointer");
#endif
static_assert(sizeof(OSVERSIONINFOEXA) == 156, "OSVERSIONINFOEXA is 156 bytes");

namespace {

// A buffer size as the Windows calls take it: a larger buffer is simply not used beyond what they can name.
DWORD ClampToDword(size_t size) {
    return size > MAXDWORD ? MAXDWORD : static_cast<DWORD>(size);
}

constexpr DWORD kInfStyles = INF_STYLE_OLDNT | INF_STYLE_WIN4;
// The port list can grow between the size query and the list call (a network port appears): ask again a few
// times with the newly needed size.
constexpr int kPortListAttempts = 4;
// A spooler answer larger than this is not a port list.
constexpr DWORD kLargestPortListSize = 16 * 1024 * 1024;

class FileInput : public InputStream {
public:
    explicit FileInput(FILE* file) : m_file(file) {}
    ~FileInput() override { std::fclose(m_file); }
    size_t Read(void* buffer, size_t size) override { return std::fread(buffer, 1, size, m_file); }

private:
    FILE* m_file;
};

// A new file written through a buffer of its own. Every write is checked, down to the bytes the system took:
// a staged file cut short must never be run.
class FileOutput : public OutputStream {
public:
    explicit FileOutput(HANDLE file) : m_file(file) {}
    ~FileOutput() override { Close(); }
    bool Write(const void* data, size_t size) override {
        const char* bytes = static_cast<const char*>(data);
        while (size > 0 && m_good) {
            const size_t room = sizeof m_buffer - m_used;
            const size_t part = size < room ? size : room;
            std::memcpy(m_buffer + m_used, bytes, part);
            m_used += part;
            bytes += part;
            size -= part;
            if (m_used == sizeof m_buffer)
                Flush();
        }
        return m_good;
    }
    bool Close() override {
        Flush();
        m_closed = true;
        return m_good;
    }

private:
    void Flush() {
        if (m_closed)
            return;
        DWORD written = 0;
        if (m_used > 0 && m_good)
            m_good = ::WriteFile(m_file.get(), m_buffer, static_cast<DWORD>(m_used), &written, nullptr) &&
                     written == m_used;
        m_used = 0;
    }

    UniqueHandle m_file;
    char m_buffer[64 * 1024];
    size_t m_used = 0;
    bool m_good = true;
    bool m_closed = false;
};

// An open INF; the services, which hold the setup library, outlive every file they open.
class Win32InfFile : public InfFile {
public:
    Win32InfFile(const SetupCalls& setup, HINF inf) : m_setup(setup), m_inf(inf) {}
    ~Win32InfFile() override { m_setup.SetupCloseInfFile(m_inf); }
    bool ReadLineText(const char* section, const char* key, char* buffer, size_t size) override {
        DWORD required = 0;
        return m_setup.SetupGetLineTextA(nullptr, m_inf, section, key, buffer, ClampToDword(size),
                                         &required) != FALSE;
    }

private:
    const SetupCalls& m_setup;
    HINF m_inf;
};

// The errors with which the spooler's client says that the Print Spooler service did not answer: stopped,
// not yet started, or gone during the call.
bool IsSpoolerUnreachable(DWORD error) {
    switch (error) {
    case RPC_S_SERVER_UNAVAILABLE:
    case RPC_S_CALL_FAILED:
    case RPC_S_CALL_FAILED_DNE:
    case RPC_S_UNKNOWN_IF:
    case EPT_S_NOT_REGISTERED:
    case ERROR_SERVICE_NOT_ACTIVE:
        return true;
    default:
        return false;
    }
}

} // namespace

Win32SystemServices::Win32SystemServices(FatalErrorReporter& reporter)
    : m_spooler("winspool.drv", reporter), m_setup("setupapi.dll", reporter) {}

Win32SystemServices::~Win32SystemServices() = default;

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
    // Nothing lies at a path whose folder is missing, nor at one longer than the ANSI calls reach: there is
    // nothing to remove, and writing there fails (or is passed over) on its own.
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_FILENAME_EXCED_RANGE:
        return RemoveResult::NotFound;
    default:
        return RemoveResult::Failed;
    }
}

bool Win32SystemServices::CopyToNewFile(const char* from, const char* to) {
    return ::CopyFileA(from, to, TRUE) != FALSE;
}

StagingFolder Win32SystemServices::MakeStagingFolder(const char* path) {
    return MakeOwnStagingFolder(path);
}

GuardResult Win32SystemServices::TakeInstallationGuard(std::unique_ptr<HeldResource>& held) {
    return TakeMachineWideGuard(held);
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

std::unique_ptr<StartedProcess> Win32SystemServices::StartHidden(const HiddenStart& start) {
    return StartHiddenProcess(start);
}

bool Win32SystemServices::GetInfFileList(char* buffer, size_t size, size_t* required) {
    const SetupCalls& setup = *m_setup;
    const DWORD capacity = ClampToDword(size);
    DWORD needed = 0;
    // Cleared right before the call, and read right after it: an error code left by an earlier call must
    // never speak for this one.
    ::SetLastError(ERROR_SUCCESS);
    const BOOL listed = setup.SetupGetInfFileListA(nullptr, kInfStyles, buffer, capacity, &needed);
    const DWORD error = ::GetLastError();
    if (required != nullptr)
        *required = needed;
    if (!listed)
        return false;
    if (buffer == nullptr)
        return true; // the size query
    // As Windows documents it: the list was written whole, in the size it reports.
    if (needed != 0)
        return needed <= capacity;
    // Wine's ANSI form reports no size at all; of a list it had to cut it says so only through the error
    // code, having filled the buffer with the names that fit and closed the list.
    return error != ERROR_INSUFFICIENT_BUFFER;
}

std::unique_ptr<InfFile> Win32SystemServices::OpenInf(const char* name) {
    const SetupCalls& setup = *m_setup;
    const HINF inf = setup.SetupOpenInfFileA(name, nullptr, kInfStyles, nullptr);
    if (inf == INVALID_HANDLE_VALUE)
        return nullptr;
    return std::make_unique<Win32InfFile>(setup, inf);
}

bool Win32SystemServices::UninstallOemInf(const char* name) {
    return m_setup->SetupUninstallOEMInfA(name, SUOI_FORCEDELETE, nullptr) != FALSE;
}

PortList Win32SystemServices::EnumeratePorts() {
    const SpoolerCalls& spooler = *m_spooler;
    PortList ports;
    // First with no buffer, which only asks for the size; then with the size the spooler said it needs.
    std::vector<BYTE> buffer;
    for (int attempt = 0; attempt < kPortListAttempts; ++attempt) {
        DWORD needed = 0;
        DWORD returned = 0;
        if (spooler.EnumPortsA(nullptr, 1, buffer.empty() ? nullptr : buffer.data(),
                               static_cast<DWORD>(buffer.size()), &needed, &returned)) {
            ports.status = PortListStatus::Listed;
            const auto* records = reinterpret_cast<const PORT_INFO_1A*>(buffer.data());
            for (DWORD i = 0; i < returned; ++i)
                ports.names.emplace_back(records[i].pName != nullptr ? records[i].pName : "");
            return ports;
        }
        const DWORD error = ::GetLastError();
        if (IsSpoolerUnreachable(error)) {
            ports.status = PortListStatus::SpoolerNotRunning;
            return ports;
        }
        // Only a bigger size is worth another call; anything else is a failure of the listing.
        if (error != ERROR_INSUFFICIENT_BUFFER || needed <= buffer.size() || needed > kLargestPortListSize)
            return ports;
        buffer.assign(needed, 0);
    }
    return ports; // the list grew at every call
}
