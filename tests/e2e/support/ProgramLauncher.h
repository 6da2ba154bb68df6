// Starts the program under test the way a user would, in a working folder and with a temporary folder of
// the test's choosing, and keeps its process handle for the exit code.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace e2e {

struct LaunchSettings {
    std::string program; // full path of the .exe
    // When set, the .exe instead of program: a path whose name the ANSI code page cannot spell.
    std::wstring wideProgram;
    std::string arguments;  // what follows the quoted program name on its command line
    std::string workFolder; // the current directory, where the program looks for its package
    std::string tempFolder; // TEMP and TMP
    // When set, TEMP and TMP instead of tempFolder: a folder whose name the ANSI code page cannot spell.
    std::wstring wideTempFolder;
    // Further environment variables; they replace the test program's own of the same name.
    std::vector<std::pair<std::string, std::string>> variables;
    DWORD timeoutMs = 20000;
    // False for a run that shows no window at all (an unattended /quiet run): the launch returns once the
    // process is created, and telling Wine's start failure from the program's own exit code 1 is the test's.
    bool waitForWindow = true;
    // Wine's rare start failure ends a process with exit code 1 before any of its code runs.
    int startAttempts = 4;
};

class RunningProgram {
public:
    RunningProgram(HANDLE process, DWORD processId) : m_process(process), m_processId(processId) {}
    // A program the test left running is ended, so the next test starts alone.
    ~RunningProgram();
    RunningProgram(const RunningProgram&) = delete;
    RunningProgram& operator=(const RunningProgram&) = delete;

    DWORD processId() const { return m_processId; }
    bool HasEnded() const;
    // False when the program still runs after `timeoutMs`.
    bool WaitForExit(DWORD timeoutMs, DWORD* exitCode) const;
    void Terminate();

private:
    HANDLE m_process;
    DWORD m_processId;
};

// The environment block for the program (wide, so that no name is cut to the ANSI code page): this
// process's variables, with TEMP, TMP and `variables` replaced.
std::vector<wchar_t> BuildEnvironmentBlock(const LaunchSettings& settings);

// Starts the program and, unless told not to, waits until it shows its first window. A start that ended with
// exit code 1 before the program showed any window is Wine's start failure and is tried again; every real
// exit 1 of the program comes after a message box.
::testing::AssertionResult LaunchProgram(const LaunchSettings& settings,
                                         std::unique_ptr<RunningProgram>* program);

} // namespace e2e
