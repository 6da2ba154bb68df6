// InstallerFixture: the fixture of the end-to-end tests. Each test gets a fresh scratch folder holding a
// working folder with a copy of the sample package and an empty temporary folder; the helpers start the
// program there and wait, each wait bounded, for what a user would see. They return AssertionResult, so
// ASSERT_TRUE(helper(...)) reports a failure at the test's own line.
#pragma once

#include "tests/e2e/driver/UiDriver.h"
#include "tests/e2e/support/ProgramLauncher.h"
#include "tests/e2e/support/ProgressWatch.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace e2e {

constexpr char kMainCaption[] = "Brovalin Printer Installer";
// Message boxes are titled with the executable's name.
constexpr char kMessageBoxTitle[] = "BrovalinPrintInstaller";

// A start that differs from the fixture's usual one; empty fields keep the fixture's own.
struct LaunchOptions {
    std::string arguments;     // after the program's name on its command line
    std::string program;       // another copy of the program
    std::wstring wideProgram;  // another copy, in a folder the ANSI code page cannot spell
    std::string currentFolder; // another current folder than workFolder()
    std::vector<std::pair<std::string, std::string>> variables;
    // False for a run that shows no window at all: see LaunchSettings.
    bool waitForWindow = true;
};

class InstallerFixture : public ::testing::Test {
protected:
    // The bound of every wait for the program.
    static constexpr DWORD kWaitMs = 20000;

    void SetUp() override;
    // On failure: the program's windows and a screenshot, for the log. Then a program still running ends.
    void TearDown() override;

    // Starts the program in the working folder, with TEMP and TMP on the temporary folder and `variables`
    // added to its environment, and waits until it shows its first window.
    ::testing::AssertionResult Launch(std::vector<std::pair<std::string, std::string>> variables = {});
    ::testing::AssertionResult LaunchWith(const LaunchOptions& options);
    // The settings LaunchWith starts the program with, for a test that starts a second program beside it.
    LaunchSettings SettingsFor(const LaunchOptions& options) const;
    // The program under test (a Windows path).
    const std::string& programPath() const { return m_programPath; }
    // Starts another copy of the program the same way, beside the one Launch started; the test keeps it.
    ::testing::AssertionResult LaunchAnother(std::unique_ptr<RunningProgram>* program,
                                             std::vector<std::pair<std::string, std::string>> variables = {});
    // Also remembers the window, for the progress watch to look at.
    ::testing::AssertionResult WaitForMainWindow(HWND* window);
    ::testing::AssertionResult WaitForMessageBox(uidriver::MessageBoxInfo* box);
    // Presses the button and waits until the box is gone.
    ::testing::AssertionResult AnswerMessageBox(const uidriver::MessageBoxInfo& box, int buttonId);
    ::testing::AssertionResult WaitForExit(DWORD* exitCode);
    // The progress window of the run under way.
    ::testing::AssertionResult WaitForProgressWindow(HWND* progress);
    // The one watch of a run: waits for the progress window, then samples it (and the main window) until it
    // shows its completed state. Fails, with the positions seen, when it does not within `boundMs` of its
    // showing, or the program ends or the window goes first; `watch` holds what was seen either way.
    // `beforeEachSample` is for a test's own probes between samples.
    ::testing::AssertionResult WatchRunToCompletion(ProgressWatch* watch, DWORD boundMs = kWaitMs,
                                                    const std::function<void()>& beforeEachSample = {});
    ::testing::AssertionResult IsRunning() const;
    // The program's visible top-level windows.
    std::vector<HWND> VisibleWindows() const;
    // 0 before the program was started.
    DWORD processId() const { return m_program ? m_program->processId() : 0; }

    const uidriver::DialogBaseUnits& units() const { return m_units; }
    const std::string& workFolder() const { return m_workFolder; }
    const std::string& tempFolder() const { return m_tempFolder; }
    // Another temporary folder (TEMP and TMP) from the next Launch on; the test creates it.
    // The program built for the tests (BROVALIN_E2E_PROGRAM, else the build's own).
    static std::string BuiltProgram();
    // Another copy of the program (full path) from the next Launch on; the test places it.
    void UseProgram(std::string program) { m_programPath = std::move(program); }
    void UseTempFolder(std::string folder) {
        m_tempFolder = std::move(folder);
        m_wideTempFolder.clear();
    }
    // A temporary folder whose name the ANSI code page cannot spell, from the next Launch on; tempFolder()
    // gives `ansiForm` from then on, a name by which the test's ANSI file helpers reach the same folder (its
    // short form). The test creates the folder.
    void UseWideTempFolder(std::wstring folder, std::string ansiForm) {
        m_wideTempFolder = std::move(folder);
        m_tempFolder = std::move(ansiForm);
    }
    const std::string& scratchFolder() const { return m_scratchFolder; }
    // Where the sample package's batch files log each run, when the test hands them this path.
    std::string fixtureLog() const;
    // The lines of the fixture's log, without their line ends or trailing blanks.
    std::vector<std::string> FixtureLogLines() const;

private:
    std::string m_programPath;
    std::string m_scratchFolder;
    std::string m_workFolder;
    std::string m_tempFolder;
    std::wstring m_wideTempFolder;
    uidriver::DialogBaseUnits m_units;
    std::unique_ptr<RunningProgram> m_program;
    HWND m_mainWindow = nullptr;
};

} // namespace e2e
