// Starting the program under test and collecting its exit code.
#include "tests/e2e/support/ProgramLauncher.h"

#include "tests/e2e/driver/UiDriver.h"
#include "tests/e2e/support/ScratchFiles.h"

#include <algorithm>
#include <cstdio>
#include <cwchar>

namespace e2e {
namespace {

constexpr DWORD kPollIntervalMs = 50;

// Environment variable names ignore case on Windows, so "Temp" has to match "TEMP".
bool SameName(const std::wstring& a, const std::wstring& b) {
    return ::lstrcmpiW(a.c_str(), b.c_str()) == 0;
}

std::wstring NameOf(const std::wstring& entry) {
    // Wine and Windows keep per-drive folders as "=C:=C:\...": the name starts after the first character.
    const size_t equals = entry.find(L'=', 1);
    // For "=C:=C:\work" the search from index 1 finds the sign at index 3, which gives the name
    // "=C:". An entry without a further sign is returned whole.
    return entry.substr(0, equals);
}

std::vector<std::wstring> CurrentEnvironment() {
    std::vector<std::wstring> entries;
    wchar_t* block = ::GetEnvironmentStringsW();
    if (block == nullptr)
        return entries;
    // The block is a run of null-terminated strings closed by an empty one; the + 1 steps over
    // each terminator.
    for (const wchar_t* entry = block; *entry != L'\0'; entry += std::wcslen(entry) + 1)
        entries.emplace_back(entry);
    ::FreeEnvironmentStringsW(block);
    return entries;
}

enum class StartOutcome { ShowedWindow, EndedBeforeWindow, NoWindowInTime };

StartOutcome WaitForFirstWindow(const RunningProgram& program, DWORD timeoutMs) {
    uidriver::WindowQuery query;
    query.processId = program.processId();
    const ULONGLONG deadline = ::GetTickCount64() + timeoutMs;
    for (;;) {
        // The window is looked for before the exit and the deadline, so a program that has one
        // counts as started even on the last round.
        if (!uidriver::FindTopLevelWindows(query).empty())
            return StartOutcome::ShowedWindow;
        if (program.HasEnded())
            return StartOutcome::EndedBeforeWindow;
        if (::GetTickCount64() >= deadline)
            return StartOutcome::NoWindowInTime;
        ::Sleep(kPollIntervalMs);
    }
}

} // namespace

RunningProgram::~RunningProgram() {
    // The process must be ended while its handle is still open; closing the handle alone would
    // leave it running.
    Terminate();
    ::CloseHandle(m_process);
}

bool RunningProgram::HasEnded() const {
    // A timeout of 0 only asks for the state and returns at once.
    return ::WaitForSingleObject(m_process, 0) == WAIT_OBJECT_0;
}

bool RunningProgram::WaitForExit(DWORD timeoutMs, DWORD* exitCode) const {
    if (::WaitForSingleObject(m_process, timeoutMs) != WAIT_OBJECT_0)
        return false;
    return ::GetExitCodeProcess(m_process, exitCode) != FALSE;
}

void RunningProgram::Terminate() {
    // A program that ended by itself keeps its own exit code. Termination is asynchronous, so the
    // wait gives the process up to 5 seconds to be really gone.
    if (!HasEnded()) {
        ::TerminateProcess(m_process, 255);
        ::WaitForSingleObject(m_process, 5000);
    }
}

std::vector<wchar_t> BuildEnvironmentBlock(const LaunchSettings& settings) {
    std::vector<std::pair<std::wstring, std::wstring>> replaced;
    for (const auto& variable : settings.variables)
        replaced.emplace_back(Widen(variable.first), Widen(variable.second));
    const std::wstring tempFolder =
        settings.wideTempFolder.empty() ? Widen(settings.tempFolder) : settings.wideTempFolder;
    replaced.emplace_back(L"TEMP", tempFolder);
    replaced.emplace_back(L"TMP", tempFolder);

    std::vector<std::wstring> entries;
    // Inherited entries whose name is about to be set are dropped here, so the old value does not
    // stand beside the new one.
    for (const std::wstring& entry : CurrentEnvironment()) {
        const std::wstring name = NameOf(entry);
        const bool isReplaced = std::any_of(replaced.begin(), replaced.end(), [&](const auto& variable) {
            return SameName(variable.first, name);
        });
        if (!isReplaced)
            entries.push_back(entry);
    }
    for (const auto& variable : replaced)
        entries.push_back(variable.first + L"=" + variable.second);
    // Windows expects the block sorted by name, without regard to case.
    std::stable_sort(entries.begin(), entries.end(), [](const std::wstring& a, const std::wstring& b) {
        // Only the names are compared, so values have no say in the order; the stable sort leaves
        // entries of equal name as they were added.
        return ::lstrcmpiW(NameOf(a).c_str(), NameOf(b).c_str()) < 0;
    });

    // Each entry is copied with its terminator and one more null closes the block: "A=1" and "B=2"
    // take 4 + 4 + 1 = 9 characters.
    std::vector<wchar_t> block;
    for (const std::wstring& entry : entries)
        block.insert(block.end(), entry.c_str(), entry.c_str() + entry.size() + 1);
    block.push_back(L'\0');
    return block;
}

::testing::AssertionResult LaunchProgram(const LaunchSettings& settings,
                                         std::unique_ptr<RunningProgram>* program) {
    std::vector<wchar_t> environment = BuildEnvironmentBlock(settings);
    const std::wstring programPath =
        settings.wideProgram.empty() ? Widen(settings.program) : settings.wideProgram;
    const std::wstring workFolder = Widen(settings.workFolder);
    for (int attempt = 1; attempt <= settings.startAttempts; ++attempt) {
        // Built anew for each attempt because CreateProcessW may write into the command line
        // buffer. The quotes keep a path with spaces together as the program's name.
        std::wstring commandLine = L"\"" + programPath + L"\"";
        if (!settings.arguments.empty())
            commandLine += L" " + Widen(settings.arguments);
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION started{};
        // The flag tells Windows that the environment block is made of wide characters; without it
        // the block would be read as ANSI text.
        if (!::CreateProcessW(programPath.c_str(), &commandLine[0], nullptr, nullptr, FALSE,
                              CREATE_UNICODE_ENVIRONMENT, environment.data(), workFolder.c_str(), &startup,
                              &started)) {
            // Read right away, before another call can overwrite the thread's last error.
            const DWORD error = ::GetLastError();
            // Wine's rare start failure can also surface here, as the start itself failing with
            // ERROR_INTERNAL_ERROR; nothing of the program has run.
            if (error == ERROR_INTERNAL_ERROR && attempt < settings.startAttempts) {
                std::fprintf(stderr, "[ launcher ] the start failed with error 1359 (Wine's start failure), "
                                     "starting it again\n");
                continue;
            }
            return ::testing::AssertionFailure()
                   << "cannot start " << settings.program << " (error " << error << ")";
        }
        ::CloseHandle(started.hThread);
        // The new object takes over the process handle and closes it in its destructor. On a
        // retry, reset also destroys the object of the failed attempt. After a timeout below, the
        // caller still holds the running program.
        program->reset(new RunningProgram(started.hProcess, started.dwProcessId));
        if (!settings.waitForWindow)
            return ::testing::AssertionSuccess();

        const StartOutcome outcome = WaitForFirstWindow(**program, settings.timeoutMs);
        if (outcome == StartOutcome::ShowedWindow)
            return ::testing::AssertionSuccess();
        if (outcome == StartOutcome::NoWindowInTime)
            return ::testing::AssertionFailure()
                   << settings.program << " showed no window within " << settings.timeoutMs << " ms";
        // The process is already known to have ended, so no waiting time is needed to fetch its
        // code.
        DWORD exitCode = 0;
        (*program)->WaitForExit(0, &exitCode);
        // Any other code, 0 included, comes from the program itself, so it is reported at once
        // instead of being retried.
        if (exitCode != 1)
            return ::testing::AssertionFailure() << settings.program << " ended with exit code " << exitCode
                                                 << " before it showed a window";
        std::fprintf(stderr,
                     "[ launcher ] the program ended at once with exit code 1 (Wine's start failure), "
                     "starting it again\n");
    }
    // Reached when the last attempt, too, ended with exit code 1 before showing a window, or when
    // startAttempts is below 1 and the loop never ran.
    return ::testing::AssertionFailure()
           << settings.program << " failed to start " << settings.startAttempts << " times in a row";
}

} // namespace e2e
