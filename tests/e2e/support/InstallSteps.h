// InstallFlowFixture: the fixture of the tests of the port dialog and the install sequence. It walks the
// user's way through an install (head size, Install, port dialog, then the fixture's progress watch, Finish),
// reads the port dialog's list and edit field, and knows what the sample package's templates must become once
// staged.
#pragma once

#include "tests/e2e/support/InstallerFixture.h"

#include <string>
#include <utility>
#include <vector>

namespace e2e {
// Its own namespace: other areas' helpers live beside it in the same test program.
namespace install {

// Control IDs a user meets on the way through an install.
constexpr int kRadio72mm = 1003;
constexpr int kRadio104mm = 1005;
constexpr int kInstallButtonId = 1006;
constexpr int kPortComboId = 1010;

constexpr char kUnsafePortMessage[] = "The port name contains characters that are not allowed";
constexpr char kReinstallQuestion[] =
    "Driver for this printer is already installed.\nDo you want to reinstall the driver?";

class InstallFlowFixture : public ::e2e::InstallerFixture {
protected:
    // Every test starts without an installed driver or OEM INF of an earlier one.
    void SetUp() override;
    // What a run installed is taken away again, so tests of other areas find none of it.
    void TearDown() override;

    // Starts the program with the sample package logging each batch run to fixtureLog(); waits for the main
    // window.
    ::testing::AssertionResult StartProgram(HWND* main);
    // Checks the radio button as a user's click would and waits until the program shows it checked.
    ::testing::AssertionResult ChooseHeadSize(HWND main, int radioId);
    // Presses Install and waits for the port dialog.
    ::testing::AssertionResult PressInstall(HWND main, HWND* portDialog);
    // A visible window of the program holding the control: the program's dialogs share one caption, and each
    // has a control of its own (the port dialog 1010).
    ::testing::AssertionResult WaitForDialogWith(int controlId, HWND* dialog);
    // From the main window: checks the width, presses Install and confirms the port dialog's preselected
    // port, which it gives in `port`.
    void InstallWithThePreselectedPort(HWND main, int radioId, std::string* port);
    // From the main window with the width's driver installed: the width, Install, and the reinstall question
    // answered with `answer` (IDYES or IDNO).
    void AnswerReinstallQuestion(HWND main, int radioId, int answer);
    // Presses Finish and waits for the program's end.
    ::testing::AssertionResult FinishAndExit(HWND progress, DWORD* exitCode);
    // Waits until the main window is shown and enabled again (after Cancel or an empty port).
    ::testing::AssertionResult WaitForMainWindowBack(HWND main, HWND portDialog);
    // A box with that text, the exclamation icon and OK, answered.
    void ExpectFailureMessage(const std::string& text);
    // The program ends with that exit code.
    void ExpectExitCode(DWORD expected);

    // The latest run's staging folder, <temp>\Brovalin-<16 hex digits>\Brovalin (support/RunFolders.h).
    std::string stagingFolder() const;
    std::string packageFile(const std::string& name) const;
    // The four staged templates (install.bat and Brovalin<mm>mm.gpd/.ini/.inf) byte for byte as the package's
    // templates expand for that width and port.
    ::testing::AssertionResult StagedTemplatesMatch(const std::string& mm, const std::string& dots,
                                                    const std::string& port) const;
};

// The port dialog's combo box: the entries of its list in list order, and the selected entry's index.
bool ReadPortList(HWND combo, std::vector<std::string>* entries);
bool QuerySelectedIndex(HWND combo, int* index);
// Selects the list entry that begins with `text`, as picking it in the list would; false when none does.
bool SelectPort(HWND combo, const std::string& text);
// The window that has the keyboard focus in the thread that owns `window`.
HWND FocusedWindowOf(HWND window);
// The active window of the thread that owns `window`; null while the thread has none.
HWND ActiveWindowOf(HWND window);

// What a fixture template becomes once staged: #MM#, #DOTS# and #PORT# replaced and every line ending in
// CR LF. The sample templates hold no other token; false when one is left (a "#" remains), so a changed
// fixture cannot make the expectation wrong unnoticed.
bool ExpectedStagedText(const std::string& templateText, const std::string& mm, const std::string& dots,
                        const std::string& port, std::string* staged);

// The package folder and architecture subfolders the program stages its driver modules from, for the
// Windows version this test process is shown (the program is shown the same while no per-program version is
// set).
struct ModuleSource {
    std::string osFolder;
    std::vector<std::string> architectures;
};
ModuleSource ModuleSourceForThisWindows();

// Removes a folder with everything in it, also files whose paths are longer than the ANSI file calls take:
// Wine lets a program copy files there. True when nothing is left.
bool DeleteTreeBeyondPathLimit(const std::string& path);

// Every file under `folder` (relative path, content), for comparing a folder before and after.
std::vector<std::pair<std::string, std::string>> SnapshotTree(const std::string& folder);

} // namespace install
} // namespace e2e
