#include "platform/HiddenProcess.h"

#include "platform/MessageLoop.h"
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

constexpr DWORD kWaitSliceMilliseconds = 1000;
// While the output is taken, a slice is made of short waits with the pipe emptied after each, so a batch that
// writes more than the pipe holds waits for us at most this long.
constexpr DWORD kDrainMilliseconds = 50;
constexpr DWORD kDrainsPerSlice = kWaitSliceMilliseconds / kDrainMilliseconds;
constexpr DWORD kPipeBufferSize = 64 * 1024;
// After the batch has ended only what is already in the pipe is read: a program the batch left running may
// hold the pipe's other end open for ever.
constexpr int kReadsAfterEnd = 64;

// The handle list of a child's start-up attributes (Vista and later), which limits what it inherits to the
// handles named, whatever else of ours is inheritable. Its calls are looked up: Windows XP has none of them.
constexpr DWORD kExtendedStartupInfoPresent = 0x00080000;
constexpr DWORD_PTR kHandleListAttribute = 0x00020002; // ProcThreadAttributeHandleList, an input

struct StartupInfoEx {
    STARTUPINFOA StartupInfo;
    void* lpAttributeList;
};

class InheritedHandleList {
public:
    InheritedHandleList(HANDLE* handles, size_t count) {
        const HMODULE kernel = ::GetModuleHandleA("kernel32.dll");
        if (kernel == nullptr)
            return;
        const auto initialize = reinterpret_cast<Initialize>(
            reinterpret_cast<void*>(::GetProcAddress(kernel, "InitializeProcThreadAttributeList")));
        const auto update = reinterpret_cast<Update>(
            reinterpret_cast<void*>(::GetProcAddress(kernel, "UpdateProcThreadAttribute")));
        m_delete = reinterpret_cast<Delete>(
            reinterpret_cast<void*>(::GetProcAddress(kernel, "DeleteProcThreadAttributeList")));
        if (initialize == nullptr || update == nullptr || m_delete == nullptr)
            return;
        SIZE_T size = 0;
        initialize(nullptr, 1, 0, &size); // the size query: fails with ERROR_INSUFFICIENT_BUFFER
        if (size == 0)
            return;
        m_storage.assign(size, 0);
        if (!initialize(m_storage.data(), 1, 0, &size))
            return;
        m_initialized = true;
        m_available = update(m_storage.data(), 0, kHandleListAttribute, handles, count * sizeof(HANDLE),
                             nullptr, nullptr) != FALSE;
    }
    ~InheritedHandleList() {
        if (m_initialized)
            m_delete(m_storage.data());
    }
    InheritedHandleList(const InheritedHandleList&) = delete;
    InheritedHandleList& operator=(const InheritedHandleList&) = delete;

    // nullptr where the system has no such list (Windows XP).
    void* Attributes() { return m_available ? m_storage.data() : nullptr; }

private:
    using Initialize = BOOL(WINAPI*)(void*, DWORD, DWORD, SIZE_T*);
    using Update = BOOL(WINAPI*)(void*, DWORD, DWORD_PTR, void*, SIZE_T, void*, SIZE_T*);
    using Delete = void(WINAPI*)(void*);
    Delete m_delete = nullptr;
    std::vector<unsigned char> m_storage;
    bool m_initialized = false;
    bool m_available = false;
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

// Made before the start, so that it owns our end of the pipe from the first moment; it owns the process once
// the start has given one.
class HiddenProcess : public StartedProcess {
public:
    HiddenProcess(HANDLE outputPipe, ProcessOutput* output) : m_outputPipe(outputPipe), m_output(output) {}
    ~HiddenProcess() override {
        if (m_process != nullptr)
            ::CloseHandle(m_process);
    }
    HiddenProcess(const HiddenProcess&) = delete;
    HiddenProcess& operator=(const HiddenProcess&) = delete;
    void Own(HANDLE process) { m_process = process; }

    Result Ended() override {
        Result result;
        DWORD exitCode = 0;
        FILETIME created, exited, kernel, user;
        if (!::GetExitCodeProcess(m_process, &exitCode) || exitCode == STILL_ACTIVE ||
            !::GetProcessTimes(m_process, &created, &exited, &kernel, &user))
            return result;
        result.known = true;
        result.exitCode = exitCode;
        const unsigned long long start =
            (static_cast<unsigned long long>(created.dwHighDateTime) << 32) | created.dwLowDateTime;
        const unsigned long long end =
            (static_cast<unsigned long long>(exited.dwHighDateTime) << 32) | exited.dwLowDateTime;
        result.runMilliseconds = end > start ? (end - start) / 10000 : 0; // 100-ns units
        return result;
    }
    WaitOutcome WaitOneSlice() override {
        if (m_output == nullptr)
            return Wait(kWaitSliceMilliseconds);
        for (DWORD drain = 0; drain < kDrainsPerSlice; ++drain) {
            const WaitOutcome outcome = Wait(kDrainMilliseconds);
            if (outcome != WaitOutcome::StillRunning) {
                DrainAfterEnd();
                return outcome;
            }
            Drain();
        }
        return WaitOutcome::StillRunning;
    }

private:
    WaitOutcome Wait(DWORD milliseconds) {
        LoopUntil slice;
        slice.handle = m_process;
        slice.timeoutMs = milliseconds;
        switch (RunMessageLoop(slice)) {
        case LoopEnd::TimedOut:
            return WaitOutcome::StillRunning;
        case LoopEnd::Signalled:
            return WaitOutcome::Ended;
        case LoopEnd::Quit: // nobody posts it; should anybody, the batch is waited for to its end regardless
            return ::WaitForSingleObject(m_process, milliseconds) == WAIT_TIMEOUT ? WaitOutcome::StillRunning
                                                                                  : WaitOutcome::Ended;
        default:
            return WaitOutcome::Failed;
        }
    }

    // Reads what the pipe holds now, never more: a read of an empty pipe would wait.
    bool Drain() {
        DWORD available = 0;
        if (!::PeekNamedPipe(m_outputPipe.get(), nullptr, 0, nullptr, &available, nullptr) || available == 0)
            return false;
        char buffer[4096];
        DWORD read = 0;
        const DWORD wanted = available < sizeof buffer ? available : static_cast<DWORD>(sizeof buffer);
        if (!::ReadFile(m_outputPipe.get(), buffer, wanted, &read, nullptr) || read == 0)
            return false;
        m_output->Take(buffer, read);
        return true;
    }

    void DrainAfterEnd() {
        for (int read = 0; read < kReadsAfterEnd && Drain(); ++read) {
        }
    }

    HANDLE m_process = nullptr;
    const UniqueHandle m_outputPipe; // our end; nullptr when the output is not taken
    ProcessOutput* m_output;
};

} // namespace

std::unique_ptr<StartedProcess> StartHiddenProcess(const HiddenStart& start) {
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
    auto started = std::make_unique<HiddenProcess>(ourEnd, start.output);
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
        handleList = std::make_unique<InheritedHandleList>(inherited, 2);
        if (handleList->Attributes() != nullptr) {
            startup.StartupInfo.cb = sizeof(startup);
            startup.lpAttributeList = handleList->Attributes();
            flags |= kExtendedStartupInfoPresent;
        }
    }

    PROCESS_INFORMATION process;
    ::ZeroMemory(&process, sizeof(process));
    BOOL created = FALSE;
    {
        // Off for the start only, where asked: everything else (libraries loaded later, the INF purge, the
        // install batch's start) runs as the system set it.
        std::unique_ptr<RedirectionOff> redirectionOff;
        if (start.redirectionOff)
            redirectionOff = std::make_unique<RedirectionOff>();
        created =
            ::CreateProcessA(start.program, commandLine.data(), nullptr, nullptr, start.output != nullptr,
                             flags, nullptr, nullptr, &startup.StartupInfo, &process);
    }
    if (!created)
        return nullptr;
    ::CloseHandle(process.hThread);
    started->Own(process.hProcess);
    // The batch's end is closed when this returns: the pipe then ends when the batch (and whatever it started
    // with that end) is gone.
    return started;
}
