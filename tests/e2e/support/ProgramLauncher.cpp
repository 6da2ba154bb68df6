// Starting the program under test and collecting its exit code.
#include "tests/e2e/support/ProgramLauncher.h"

#include "tests/e2e/driver/UiDriver.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace e2e {
namespace {

constexpr DWORD kPollIntervalMs = 50;

bool SameName(const std::string& a, const std::string& b) {
    return ::lstrcmpiA(a.c_str(), b.c_str()) == 0;
}

std::string NameOf(const std::string& entry) {
    // Wine and Windows keep per-drive folders as "=C:=C:\...": the name starts after the first character.
    const size_t equals = entry.find('=', 1);
    return entry.substr(0, equals);
}

std::vector<std::string> CurrentEnvironment() {
    std::vector<std::string> entries;
    char* block = ::GetEnvironmentStringsA();
    if (block == nullptr)
        return entries;
    for (const char* entry = block; *entry != '\0'; entry += std::strlen(entry) + 1)
        entries.emplace_back(entry);
    ::FreeEnvironmentStringsA(block);
    return entries;
}

enum class StartOutcome { ShowedWindow, EndedBeforeWindow, NoWindowInTime };

StartOutcome WaitForFirstWindow(const RunningProgram& program, DWORD timeoutMs) {
    uidriver::WindowQuery query;
    query.processId = program.processId();
    const ULONGLONG deadline = ::GetTickCount64() + timeoutMs;
    for (;;) {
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
    Terminate();
    ::CloseHandle(m_process);
}

bool RunningProgram::HasEnded() const {
    return ::WaitForSingleObject(m_process, 0) == WAIT_OBJECT_0;
}

bool RunningProgram::WaitForExit(DWORD timeoutMs, DWORD* exitCode) const {
    if (::WaitForSingleObject(m_process, timeoutMs) != WAIT_OBJECT_0)
        return false;
    return ::GetExitCodeProcess(m_process, exitCode) != FALSE;
}

void RunningProgram::Terminate() {
    if (!HasEnded()) {
        ::TerminateProcess(m_process, 255);
        ::WaitForSingleObject(m_process, 5000);
    }
}

std::vector<char> BuildEnvironmentBlock(const std::string& tempFolder,
                                        const std::vector<std::pair<std::string, std::string>>& variables) {
    std::vector<std::pair<std::string, std::string>> replaced = variables;
    replaced.emplace_back("TEMP", tempFolder);
    replaced.emplace_back("TMP", tempFolder);

    std::vector<std::string> entries;
    for (const std::string& entry : CurrentEnvironment()) {
        const std::string name = NameOf(entry);
        const bool isReplaced = std::any_of(replaced.begin(), replaced.end(), [&](const auto& variable) {
            return SameName(variable.first, name);
        });
        if (!isReplaced)
            entries.push_back(entry);
    }
    for (const auto& variable : replaced)
        entries.push_back(variable.first + "=" + variable.second);
    // Windows expects the block sorted by name, without regard to case.
    std::stable_sort(entries.begin(), entries.end(), [](const std::string& a, const std::string& b) {
        return ::lstrcmpiA(NameOf(a).c_str(), NameOf(b).c_str()) < 0;
    });

    std::vector<char> block;
    for (const std::string& entry : entries)
        block.insert(block.end(), entry.c_str(), entry.c_str() + entry.size() + 1);
    block.push_back('\0');
    return block;
}

::testing::AssertionResult LaunchProgram(const LaunchSettings& settings,
                                         std::unique_ptr<RunningProgram>* program) {
    std::vector<char> environment = BuildEnvironmentBlock(settings.tempFolder, settings.variables);
    for (int attempt = 1; attempt <= settings.startAttempts; ++attempt) {
        std::string commandLine = "\"" + settings.program + "\"";
        if (!settings.arguments.empty())
            commandLine += " " + settings.arguments;
        STARTUPINFOA startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION started{};
        if (!::CreateProcessA(settings.program.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0,
                              environment.data(), settings.workFolder.c_str(), &startup, &started))
            return ::testing::AssertionFailure()
                   << "cannot start " << settings.program << " (error " << ::GetLastError() << ")";
        ::CloseHandle(started.hThread);
        program->reset(new RunningProgram(started.hProcess, started.dwProcessId));
        if (!settings.waitForWindow)
            return ::testing::AssertionSuccess();

        const StartOutcome outcome = WaitForFirstWindow(**program, settings.timeoutMs);
        if (outcome == StartOutcome::ShowedWindow)
            return ::testing::AssertionSuccess();
        if (outcome == StartOutcome::NoWindowInTime)
            return ::testing::AssertionFailure()
                   << settings.program << " showed no window within " << settings.timeoutMs << " ms";
        DWORD exitCode = 0;
        (*program)->WaitForExit(0, &exitCode);
        if (exitCode != 1)
            return ::testing::AssertionFailure() << settings.program << " ended with exit code " << exitCode
                                                 << " before it showed a window";
        std::fprintf(stderr,
                     "[ launcher ] the program ended at once with exit code 1 (Wine's start failure), "
                     "starting it again\n");
    }
    return ::testing::AssertionFailure()
           << settings.program << " failed to start " << settings.startAttempts << " times in a row";
}

} // namespace e2e
