// Starting and stopping the attacker helper, reading its report, and reading a file's permissions.
#include "tests/e2e/support/StagingAttackerProcess.h"

#include "tests/e2e/support/ScratchFiles.h"

#include <aclapi.h>
#include <sddl.h>

#include <cstdio>
#include <sstream>

namespace e2e {
namespace {

constexpr DWORD kReadyMs = 20000;
constexpr DWORD kStopMs = 20000;
constexpr DWORD kStatMs = 20000;
// Wine's rare start failure ends a process with exit code 1 before any of its code runs; the helper never
// ends with 1 itself.
constexpr DWORD kWineStartFailure = 1;
constexpr int kStartAttempts = 4;

std::string Quoted(const std::string& word) {
    return "\"" + word + "\"";
}

// Wine's kernel32 names the Unix file behind a Windows path; Windows has no such function.
using UnixFileNameFunction = char*(CDECL*)(const wchar_t*);

// Gives null where kernel32 lacks the function. FilePermissionsText uses that same answer to tell
// Wine from Windows.
UnixFileNameFunction WineUnixFileName() {
    const HMODULE kernel = ::GetModuleHandleA("kernel32.dll");
    return kernel == nullptr ? nullptr
                             : reinterpret_cast<UnixFileNameFunction>(reinterpret_cast<void*>(
                                   ::GetProcAddress(kernel, "wine_get_unix_file_name")));
}

// The file's Unix mode in octal, as stat prints it. Wine starts a Unix program given by its Unix path, with
// the handle given as its standard output; the process handle it returns does not follow the Unix program's
// end, so the output is awaited instead. Empty when the file has no Unix name or stat cannot be run.
std::string UnixModeUnderWine(const std::string& path) {
    const UnixFileNameFunction unixFileName = WineUnixFileName();
    if (unixFileName == nullptr)
        return std::string();
    const std::wstring wide(path.begin(), path.end()); // the tests' paths are plain ASCII
    char* unixName = unixFileName(wide.c_str());
    if (unixName == nullptr)
        return std::string();
    // The name is copied into the command before its buffer goes back to the process heap. The
    // quotes keep a path with spaces one argument.
    std::string command = "/usr/bin/stat -c %a \"" + std::string(unixName) + "\"";
    ::HeapFree(::GetProcessHeap(), 0, unixName);

    char tempFolder[MAX_PATH + 1] = "";
    char outputPath[MAX_PATH + 1] = "";
    // With 0 as its number GetTempFileNameA creates the file to reserve the name, which is why it
    // is opened with CREATE_ALWAYS below and deleted at the end.
    if (!::GetTempPathA(sizeof tempFolder, tempFolder) ||
        !::GetTempFileNameA(tempFolder, "mod", 0, outputPath))
        return std::string();
    // The TRUE makes the handle inheritable. The child gets it only if CreateProcessA is also told
    // to inherit handles, as it is below.
    SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
    // Read sharing lets the polling loop open the file while the child may still hold its handle
    // for writing.
    const HANDLE output = ::CreateFileA(outputPath, GENERIC_WRITE, FILE_SHARE_READ, &inherited, CREATE_ALWAYS,
                                        FILE_ATTRIBUTE_NORMAL, nullptr);
    std::string mode;
    if (output != INVALID_HANDLE_VALUE) {
        STARTUPINFOA startup{};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdOutput = output;
        startup.hStdError = output;
        PROCESS_INFORMATION started{};
        // The program is taken from the first word of the command line, since no separate program
        // name is given.
        const bool ran = ::CreateProcessA(nullptr, &command[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                                          &startup, &started) != FALSE;
        ::CloseHandle(output);
        if (ran) {
            ::CloseHandle(started.hThread);
            ::CloseHandle(started.hProcess);
            // stat ends its one line with a line feed.
            const ULONGLONG start = ::GetTickCount64();
            // Waiting for the line feed and not just for some content keeps a half-written answer
            // from being taken: "64" is read again until "644" and its line feed are there.
            while ((!ReadWholeFile(outputPath, &mode) || mode.find('\n') == std::string::npos) &&
                   ::GetTickCount64() - start < kStatMs)
                ::Sleep(20);
        }
    }
    ::DeleteFileA(outputPath);
    // Without a line feed the program was not started or did not answer within kStatMs, and what
    // was read is not used.
    if (mode.find('\n') == std::string::npos)
        return std::string();
    return mode.substr(0, mode.find('\n'));
}

} // namespace

// The environment variable overrides the default built into the test program. Either may be a Unix
// path, which ToWindowsPath puts on drive Z:.
std::string StagingAttackerPath() {
    const std::string configured = EnvironmentVariable("BROVALIN_E2E_STAGING_ATTACKER");
    return ToWindowsPath(configured.empty() ? BROVALIN_E2E_DEFAULT_STAGING_ATTACKER : configured);
}

StagingAttackerProcess::StagingAttackerProcess() {
    // Unique among the helpers alive at one time, and unlike those of a run before.
    m_events = "Local\\BrovalinStagingAttacker-" + std::to_string(::GetCurrentProcessId()) + "-" +
               std::to_string(reinterpret_cast<uintptr_t>(this)) + "-" + std::to_string(::GetTickCount64());
    // Both events are manual-reset and start unset. Start relies on this: its wait must not use up
    // the ready signal, because it looks at the event once more afterwards. Nothing here resets
    // them, so one object serves one successful start.
    m_ready = ::CreateEventA(nullptr, TRUE, FALSE, (m_events + ".ready").c_str());
    m_stop = ::CreateEventA(nullptr, TRUE, FALSE, (m_events + ".stop").c_str());
}

// Asks a helper that still runs to stop and gives it up to kStopMs. A process exists only if Start
// got past its check of the events, so m_stop is valid here. The events are closed last, after the
// process object is gone.
StagingAttackerProcess::~StagingAttackerProcess() {
    if (m_process && !m_process->HasEnded()) {
        ::SetEvent(m_stop);
        DWORD exitCode = 0;
        m_process->WaitForExit(kStopMs, &exitCode);
    }
    m_process.reset();
    if (m_ready != nullptr)
        ::CloseHandle(m_ready);
    if (m_stop != nullptr)
        ::CloseHandle(m_stop);
}

::testing::AssertionResult StagingAttackerProcess::Start(const std::string& command,
                                                         const std::vector<std::string>& arguments,
                                                         const std::string& workFolder) {
    if (m_ready == nullptr || m_stop == nullptr)
        return ::testing::AssertionFailure() << "cannot create the events " << m_events;
    LaunchSettings settings;
    settings.program = StagingAttackerPath();
    settings.arguments = command;
    // Each argument is quoted so that a path with spaces stays one word. Quotes inside an argument
    // are not escaped, and command goes in as it is.
    for (const std::string& argument : arguments)
        settings.arguments += " " + Quoted(argument);
    settings.workFolder = workFolder;
    settings.tempFolder = EnvironmentVariable("TEMP");
    // Readiness is told by the event, so the launcher is not to wait for a window.
    settings.waitForWindow = false;
    // Only the start failure with exit code 1 leads to another round; a failed launch, a timeout
    // or any other exit code returns at once. A failed round never set the ready event, so it
    // needs no reset before the next.
    for (int attempt = 1; attempt <= kStartAttempts; ++attempt) {
        const ::testing::AssertionResult started = LaunchProgram(settings, &m_process);
        if (!started)
            return started;
        const HANDLE ready[] = {m_ready};
        const ULONGLONG start = ::GetTickCount64();
        // The wait is cut into slices of 20 ms so that a helper that ends early is noticed at once
        // instead of after the full kReadyMs.
        while (::WaitForMultipleObjects(1, ready, FALSE, 20) == WAIT_TIMEOUT) {
            if (m_process->HasEnded())
                break;
            if (::GetTickCount64() - start >= kReadyMs)
                return ::testing::AssertionFailure() << "StagingAttacker " << settings.arguments
                                                     << " was not ready within " << kReadyMs << " ms";
        }
        // The loop ends either on the signal or on the helper's end, and the helper may signal
        // just before it ends. The event decides: once it is set, the start counts as a success.
        if (::WaitForSingleObject(m_ready, 0) == WAIT_OBJECT_0)
            return ::testing::AssertionSuccess();
        DWORD exitCode = 0;
        // The process has ended, so a wait of 0 ms is enough to fetch its exit code.
        m_process->WaitForExit(0, &exitCode);
        if (exitCode != kWineStartFailure)
            return ::testing::AssertionFailure()
                   << "StagingAttacker " << settings.arguments << " ended with exit code " << exitCode;
        std::fprintf(stderr, "[ launcher ] StagingAttacker ended at once with exit code 1 (Wine's start "
                             "failure), starting it again\n");
    }
    return ::testing::AssertionFailure() << "StagingAttacker failed to start " << kStartAttempts << " times";
}

::testing::AssertionResult StagingAttackerProcess::Stop() {
    // Stopping without an earlier launch is reported as a failure, so a test cannot pass without
    // its helper having run.
    if (!m_process)
        return ::testing::AssertionFailure() << "StagingAttacker was not started";
    ::SetEvent(m_stop);
    DWORD exitCode = 1;
    if (!m_process->WaitForExit(kStopMs, &exitCode))
        return ::testing::AssertionFailure() << "StagingAttacker did not stop within " << kStopMs << " ms";
    // Ending in time is not enough: the helper must also end with 0 for the stop to succeed.
    if (exitCode != 0)
        return ::testing::AssertionFailure() << "StagingAttacker ended with exit code " << exitCode;
    return ::testing::AssertionSuccess();
}

bool ReadAttackReport(const std::string& path, std::map<std::string, unsigned long>* counts) {
    std::string content;
    // A file that cannot be read leaves counts untouched; it is cleared only once there is content
    // to parse.
    if (!ReadWholeFile(path, &content))
        return false;
    std::istringstream lines(content);
    std::string name;
    unsigned long count = 0;
    counts->clear();
    // Reads pairs of a name and a number parted by white space, so "opened 12" sets
    // counts["opened"] to 12. A repeated name keeps its last number, and reading ends at the first
    // pair that does not parse, keeping those before it.
    while (lines >> name >> count)
        (*counts)[name] = count;
    // A file without a single pair counts as no report.
    return !counts->empty();
}

std::string FilePermissionsText(const std::string& path) {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    const SECURITY_INFORMATION parts = OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION;
    // Only the descriptor as a whole is asked for, so the four pointers into it stay null. It is
    // allocated by the system and has to be released with LocalFree, as does the text made from
    // it.
    if (::GetNamedSecurityInfoA(path.c_str(), SE_FILE_OBJECT, parts, nullptr, nullptr, nullptr, nullptr,
                                &descriptor) != ERROR_SUCCESS)
        return std::string();
    char* text = nullptr;
    const bool spelt = ::ConvertSecurityDescriptorToStringSecurityDescriptorA(descriptor, SDDL_REVISION_1,
                                                                              parts, &text, nullptr);
    ::LocalFree(descriptor);
    // On failure there is no text to release, and the descriptor is already freed.
    if (!spelt)
        return std::string();
    std::string permissions = text;
    ::LocalFree(text);
    if (WineUnixFileName() == nullptr)
        return permissions;
    const std::string mode = UnixModeUnderWine(path);
    // Under Wine the answer has both parts, ending for example in " unix mode 644", or is empty. A
    // missing mode is thus never mistaken for permissions that differ or agree.
    return mode.empty() ? std::string() : permissions + " unix mode " + mode;
}

} // namespace e2e
