#include "platform/HiddenProcess.h"

#include "core/system/EnvironmentBlock.h"
#include "platform/RunningProcess.h"
#include "platform/SystemCallTables.h"
#include "platform/UniqueHandle.h"

#include <windows.h>

#include <cstring>
#include <vector>

// Record sizes the installer was built around, checked where they hold: the 32-bit product.
#if defined(_WIN32) && !defined(_WIN64)
static_assert(sizeof(STARTUPINFOA) == 68, "STARTUPINFOA is 68 bytes on 32-bit Windows");
static_assert(sizeof(PROCESS_INFORMATION) == 16, "PROCESS_INFORMATION is 16 bytes on 32-bit Windows");
#endif

namespace {

constexpr DWORD kPipeBufferSize = 64 * 1024;

// The handle list of a child's start-up attributes (Vista and later), which limits what it inherits to the
// handles named, whatever else of ours is inheritable. Windows XP has none of its calls.
constexpr DWORD kExtendedStartupInfoPresent = 0x00080000;
constexpr DWORD_PTR kHandleListAttribute = 0x00020002; // ProcThreadAttributeHandleList, an input

struct StartupInfoEx {
    STARTUPINFOA StartupInfo;
    void* lpAttributeList;
};

class InheritedHandleList {
public:
    InheritedHandleList(const KernelCalls& kernel, HANDLE* handles, size_t count) : m_kernel(kernel) {
        if (kernel.InitializeProcThreadAttributeList == nullptr ||
            kernel.UpdateProcThreadAttribute == nullptr || kernel.DeleteProcThreadAttributeList == nullptr)
            return;
        SIZE_T size = 0;
        // The size query: fails with ERROR_INSUFFICIENT_BUFFER.
        kernel.InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
        m_storage.assign(size, 0);
        m_initialized = size != 0 && kernel.InitializeProcThreadAttributeList(m_storage.data(), 1, 0, &size);
        m_available = m_initialized &&
                      kernel.UpdateProcThreadAttribute(m_storage.data(), 0, kHandleListAttribute, handles,
                                                       count * sizeof(HANDLE), nullptr, nullptr);
    }
    ~InheritedHandleList() {
        if (m_initialized)
            m_kernel.DeleteProcThreadAttributeList(m_storage.data());
    }
    InheritedHandleList(const InheritedHandleList&) = delete;
    InheritedHandleList& operator=(const InheritedHandleList&) = delete;

    // nullptr where the system has no such list (Windows XP).
    void* Attributes() { return m_available ? m_storage.data() : nullptr; }

private:
    const KernelCalls& m_kernel;
    std::vector<unsigned char> m_storage;
    bool m_initialized = false;
    bool m_available = false;
};

// WOW64 file-system redirection off for as long as the object lives, where asked and where the system has
// the switch (a 32-bit program on 64-bit Windows). 32-bit Windows XP has neither call.
class RedirectionOff {
public:
    RedirectionOff(const KernelCalls& kernel, bool asked) : m_kernel(kernel) {
        m_off = asked && kernel.Wow64RevertWow64FsRedirection != nullptr &&
                kernel.Wow64DisableWow64FsRedirection != nullptr &&
                kernel.Wow64DisableWow64FsRedirection(&m_oldValue);
    }
    ~RedirectionOff() {
        if (m_off)
            m_kernel.Wow64RevertWow64FsRedirection(m_oldValue);
    }
    RedirectionOff(const RedirectionOff&) = delete;
    RedirectionOff& operator=(const RedirectionOff&) = delete;

private:
    const KernelCalls& m_kernel;
    PVOID m_oldValue = nullptr;
    bool m_off = false;
};

// The program's own environment as its wide block (so that no value outside the ANSI code page is lost), with
// TEMP and TMP naming the run's own folder, so that what the batch writes to %TEMP% no other user can reach,
// and NoDefaultCurrentDirectoryInExePath set, so that (from Vista on) the command processor never looks in
// its current folder for a command named without a path. Empty when a value cannot be converted.
std::wstring BatchEnvironment(const char* tempFolder) {
    wchar_t temp[MAX_PATH];
    if (::MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, tempFolder, -1, temp, MAX_PATH) == 0)
        return std::wstring();
    wchar_t* own = ::GetEnvironmentStringsW();
    const std::wstring block = EnvironmentWith<wchar_t>(
        own, {{L"NoDefaultCurrentDirectoryInExePath", L"1"}, {L"TEMP", temp}, {L"TMP", temp}});
    if (own != nullptr)
        ::FreeEnvironmentStringsW(own);
    return block;
}

} // namespace

std::unique_ptr<StartedProcess> StartHiddenProcess(const HiddenStart& start) {
    const KernelCalls kernel;
    std::vector<char> commandLine(start.commandLine, start.commandLine + std::strlen(start.commandLine) + 1);

    StartupInfoEx startup;
    ::ZeroMemory(&startup, sizeof(startup));
    startup.StartupInfo.cb = sizeof(startup.StartupInfo);
    startup.StartupInfo.dwFlags = STARTF_USESHOWWINDOW;
    startup.StartupInfo.wShowWindow = SW_HIDE;

    // Our end of the pipe is never inheritable; the batch's end and its empty input are, and are the only
    // handles it gets: named in the start-up attributes where the system has them, and on Windows XP the only
    // handles the program makes inheritable.
    HANDLE ourEnd = nullptr;
    HANDLE batchEnd = nullptr;
    if (start.output != nullptr && !::CreatePipe(&ourEnd, &batchEnd, nullptr, kPipeBufferSize))
        return nullptr;
    auto started = std::make_unique<RunningProcess>(ourEnd, start.output);
    const UniqueHandle batchOutput(batchEnd);
    SECURITY_ATTRIBUTES inheritable = {sizeof(inheritable), nullptr, TRUE};
    const UniqueHandle emptyInput(start.output == nullptr
                                      ? nullptr
                                      : ::CreateFileA("NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                                      &inheritable, OPEN_EXISTING, 0, nullptr));
    HANDLE inherited[2] = {batchOutput.get(), emptyInput.get()};
    DWORD flags = 0;
    std::unique_ptr<InheritedHandleList> handleList;
    if (start.output != nullptr) {
        if (!emptyInput.valid() ||
            !::SetHandleInformation(batchEnd, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT))
            return nullptr;
        startup.StartupInfo.dwFlags |= STARTF_USESTDHANDLES;
        startup.StartupInfo.hStdInput = emptyInput.get();
        startup.StartupInfo.hStdOutput = batchEnd;
        startup.StartupInfo.hStdError = batchEnd;
        handleList = std::make_unique<InheritedHandleList>(kernel, inherited, 2);
        if (handleList->Attributes() != nullptr) {
            startup.StartupInfo.cb = sizeof(startup);
            startup.lpAttributeList = handleList->Attributes();
            flags |= kExtendedStartupInfoPresent;
        }
    }

    std::wstring environment;
    if (start.tempFolder != nullptr) {
        environment = BatchEnvironment(start.tempFolder);
        if (environment.empty())
            return nullptr;
        flags |= CREATE_UNICODE_ENVIRONMENT;
    }

    PROCESS_INFORMATION process;
    ::ZeroMemory(&process, sizeof(process));
    BOOL created = FALSE;
    {
        // Off for the start only: everything else (libraries loaded later, the INF purge, the install batch's
        // start) runs as the system set it.
        const RedirectionOff redirectionOff(kernel, start.redirectionOff);
        created =
            ::CreateProcessA(start.program, commandLine.data(), nullptr, nullptr, start.output != nullptr,
                             flags, environment.empty() ? nullptr : &environment[0], start.workingFolder,
                             &startup.StartupInfo, &process);
    }
    if (!created)
        return nullptr;
    ::CloseHandle(process.hThread);
    started->Own(process.hProcess);
    // The batch's end is closed when this returns: the pipe then ends when the batch (and whatever it started
    // with that end) is gone.
    return started;
}
