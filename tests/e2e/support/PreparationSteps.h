// PreparationFixture: the end-to-end fixture for what the program prepares on disk, with the steps of a
// user's install or uninstall run (choose a head size, press a button, confirm the port dialog, wait for the
// completed progress window, Finish). Every test starts from a clean driver state.
#pragma once

#include "tests/e2e/support/InstallerFixture.h"

#include <string>

namespace e2e {

class PreparationFixture : public InstallerFixture {
protected:
    // Controls of the program's dialogs.
    static constexpr int kRadio72mm = 1003;
    static constexpr int kInstallButton = 1006;
    static constexpr int kUninstallButton = 3;
    static constexpr int kPortCombo = 1010;

    void SetUp() override;
    // What a run installed is taken away again, so that later tests of other kinds find none of it.
    void TearDown() override;

    // Checks the head size's radio button and waits until the program shows it checked.
    ::testing::AssertionResult ChooseHeadSize(HWND main, int radioId);
    // Waits for a visible window of the program that holds the control: each of the program's dialogs has
    // one control of its own, and they all share one caption.
    ::testing::AssertionResult WaitForDialogWith(int controlId, HWND* dialog);
    // Presses OK in the port dialog and gives the port text it confirmed.
    ::testing::AssertionResult ConfirmPort(std::string* port);
    // Watches the run until the progress window shows its completed state, then presses Finish; the program
    // must end with `exitCode` (1: the completed window told of a driver not as asked).
    ::testing::AssertionResult FinishWhenCompleted(DWORD exitCode = 0);

    // A whole run of one button for 72 mm, from the main window to the end of the program: Install confirms
    // the preselected port (given back in `port`), Uninstall has no port dialog.
    ::testing::AssertionResult InstallToTheEnd(HWND main, std::string* port);
    ::testing::AssertionResult UninstallToTheEnd(HWND main, DWORD exitCode = 0);
};

} // namespace e2e
