/*
 * Drives the dialogs of the program under test through a whole install or uninstall run and
 * reports the first step that fails. Both runs choose the head size, press their button and end in
 * FinishWhenCompleted; only an install passes through the port dialog in between. Clicks are
 * posted, so each one is followed by a bounded wait for what it brings about: a checked button, a
 * dialog shown or gone, a completed progress window or the program's exit.
 */
#include "tests/e2e/support/PreparationSteps.h"

#include "tests/e2e/support/SystemState.h"

#include <vector>

namespace e2e {
namespace {

constexpr DWORD kPollIntervalMs = 50;

// The condition is tried before the deadline is looked at, so it runs at least once even with a
// timeout of 0, and once more after the last sleep.
template <typename Condition> bool WaitUntil(Condition condition, DWORD timeoutMs) {
    const ULONGLONG deadline = ::GetTickCount64() + timeoutMs;
    for (;;) {
        if (condition())
            return true;
        if (::GetTickCount64() >= deadline)
            return false;
        ::Sleep(kPollIntervalMs);
    }
}

} // namespace

void PreparationFixture::SetUp() {
    InstallerFixture::SetUp();
    ResetDriverState();
}

void PreparationFixture::TearDown() {
    // The base teardown goes first because it ends a program still running, which could otherwise
    // change the driver state again after the reset.
    InstallerFixture::TearDown();
    ResetDriverState();
}

::testing::AssertionResult PreparationFixture::ChooseHeadSize(HWND main, int radioId) {
    if (!uidriver::PostClick(main, radioId))
        return ::testing::AssertionFailure() << "the main window has no radio button " << radioId;
    // The check is read with a sent message, which the program may answer before it takes the posted click.
    const bool checked = WaitUntil(
        [&] {
            int state = BST_UNCHECKED;
            return uidriver::QueryCheck(main, radioId, &state) && state == BST_CHECKED;
        },
        kWaitMs);
    if (!checked)
        return ::testing::AssertionFailure() << "radio button " << radioId << " is not checked after a click";
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult PreparationFixture::WaitForDialogWith(int controlId, HWND* dialog) {
    *dialog = nullptr;
    uidriver::WindowQuery query;
    query.processId = processId();
    query.caption = kMainCaption;
    query.className = "#32770";
    const bool found = WaitUntil(
        [&] {
            for (HWND window : uidriver::FindTopLevelWindows(query)) {
                // The caption and class fit several dialogs of the program, so the control id
                // decides which one this is.
                if (::GetDlgItem(window, controlId) != nullptr) {
                    *dialog = window;
                    return true;
                }
            }
            return false;
        },
        kWaitMs);
    if (!found)
        return ::testing::AssertionFailure()
               << "no dialog with control " << controlId << " shown within " << kWaitMs << " ms";
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult PreparationFixture::ConfirmPort(std::string* port) {
    HWND dialog = nullptr;
    const ::testing::AssertionResult shown = WaitForDialogWith(kPortCombo, &dialog);
    if (!shown)
        return shown;
    // The text has to be read before OK is pressed, since the combo box goes away with its dialog.
    if (!uidriver::ReadText(::GetDlgItem(dialog, kPortCombo), port))
        return ::testing::AssertionFailure() << "the port text cannot be read";
    if (!uidriver::PostClick(dialog, IDOK) || !uidriver::WaitUntilGone(dialog, kWaitMs))
        return ::testing::AssertionFailure() << "the port dialog stayed after OK";
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult PreparationFixture::FinishWhenCompleted(DWORD expectedExitCode) {
    ProgressWatch watch;
    const ::testing::AssertionResult completed = WatchRunToCompletion(&watch);
    if (!completed)
        return completed;
    if (!uidriver::PostClick(watch.window, IDOK))
        return ::testing::AssertionFailure() << "Finish cannot be pressed";
    // WaitForExit overwrites this starting value; the comparison below is reached only after it
    // succeeded.
    DWORD exitCode = 99;
    const ::testing::AssertionResult ended = WaitForExit(&exitCode);
    if (!ended)
        return ended;
    if (exitCode != expectedExitCode)
        return ::testing::AssertionFailure()
               << "the program ended with exit code " << exitCode << " after Finish";
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult PreparationFixture::InstallToTheEnd(HWND main, std::string* port) {
    ::testing::AssertionResult step = ChooseHeadSize(main, kRadio72mm);
    // A failed step short-circuits the rest: later steps are skipped, and the message of the first
    // failure is what the caller gets.
    if (step && !uidriver::PostClick(main, kInstallButton))
        step = ::testing::AssertionFailure() << "Install cannot be pressed";
    if (step)
        step = ConfirmPort(port);
    if (step)
        step = FinishWhenCompleted();
    return step;
}

::testing::AssertionResult PreparationFixture::UninstallToTheEnd(HWND main, DWORD exitCode) {
    ::testing::AssertionResult step = ChooseHeadSize(main, kRadio72mm);
    if (step && !uidriver::PostClick(main, kUninstallButton))
        step = ::testing::AssertionFailure() << "Uninstall cannot be pressed";
    // The exit code is passed on because an uninstall may be expected to end with a code other
    // than 0.
    if (step)
        step = FinishWhenCompleted(exitCode);
    return step;
}

} // namespace e2e
