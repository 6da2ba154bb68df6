// InstallerTest: the fixture of the end-to-end tests. Each test gets a fresh scratch folder holding a
// working folder with a copy of the sample package and an empty temporary folder; the helpers start the
// program there and wait, each wait bounded, for what a user would see. They return AssertionResult, so
// ASSERT_TRUE(helper(...)) reports a failure at the test's own line.
#pragma once

#include "tests/e2e/driver/UiDriver.h"
#include "tests/e2e/support/ProgramLauncher.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace e2e {

constexpr char kMainCaption[] = "Brovalin Printer Installer";
// Message boxes are titled with the executable's name.
constexpr char kMessageBoxTitle[] = "BrovalinPrintInstaller";

class InstallerTest : public ::testing::Test {
protected:
    // The bound of every wait for the program.
    static constexpr DWORD kWaitMs = 20000;

    void SetUp() override;
    // On failure: the program's windows and a screenshot, for the log. Then a program still running ends.
    void TearDown() override;

    // Starts the program in the working folder, with TEMP and TMP on the temporary folder and `variables`
    // added to its environment, and waits until it shows its first window.
    ::testing::AssertionResult Launch(std::vector<std::pair<std::string, std::string>> variables = {});
    // Starts another copy of the program the same way, beside the one Launch started; the test keeps it.
    ::testing::AssertionResult LaunchAnother(std::unique_ptr<RunningProgram>* program,
                                             std::vector<std::pair<std::string, std::string>> variables = {});
    ::testing::AssertionResult WaitForMainWindow(HWND* window);
    ::testing::AssertionResult WaitForMessageBox(uidriver::MessageBoxInfo* box);
    // Presses the button and waits until the box is gone.
    ::testing::AssertionResult AnswerMessageBox(const uidriver::MessageBoxInfo& box, int buttonId);
    ::testing::AssertionResult WaitForExit(DWORD* exitCode);
    ::testing::AssertionResult IsRunning() const;
    // The program's visible top-level windows.
    std::vector<HWND> VisibleWindows() const;
    // 0 before the program was started.
    DWORD processId() const { return m_program ? m_program->processId() : 0; }

    const uidriver::DialogBaseUnits& units() const { return m_units; }
    const std::string& workFolder() const { return m_workFolder; }
    const std::string& tempFolder() const { return m_tempFolder; }
    // Another temporary folder (TEMP and TMP) from the next Launch on; the test creates it.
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
    std::string m_scratchFolder;
    std::string m_workFolder;
    std::string m_tempFolder;
    std::wstring m_wideTempFolder;
    uidriver::DialogBaseUnits m_units;
    std::unique_ptr<RunningProgram> m_program;
};

} // namespace e2e
