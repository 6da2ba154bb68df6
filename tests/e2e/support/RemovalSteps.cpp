// The steps of a removal as a user goes through them, and the watch over the progress window.
#include "tests/e2e/support/RemovalSteps.h"

#include "tests/e2e/support/ScratchFiles.h"
#include "tests/e2e/support/SystemState.h"

#include <commctrl.h>

#include <utility>

namespace e2e {
namespace removal {
namespace {

constexpr DWORD kPollIntervalMs = 20;

bool IsShown(HWND dialog, int controlId) {
    const HWND control = ::GetDlgItem(dialog, controlId);
    return control != nullptr && ::IsWindowVisible(control) != FALSE;
}

// The main window and the progress window share their caption; only the progress window has the bar.
bool IsProgressWindow(HWND window) {
    const HWND bar = ::GetDlgItem(window, kProgressBarId);
    return bar != nullptr && uidriver::ClassNameOf(bar) == PROGRESS_CLASSA;
}

bool ElapsedSince(ULONGLONG start, DWORD timeoutMs) {
    return ::GetTickCount64() - start >= timeoutMs;
}

} // namespace

const HeadSize kHeadSizes[6] = {{"48", "384"}, {"54", "432"}, {"56", "448"},
                                {"72", "576"}, {"80", "640"}, {"104", "832"}};

void RemovalTest::SetUp() {
    InstallerTest::SetUp();
    if (HasFatalFailure())
        return;
    ResetDriverState();
}

::testing::AssertionResult RemovalTest::StartProgram(int batchSeconds, HWND* main) {
    std::vector<std::pair<std::string, std::string>> variables = {{"BROVALIN_FIXTURE_LOG", fixtureLog()}};
    if (batchSeconds > 0)
        variables.emplace_back("BROVALIN_FIXTURE_SECONDS", std::to_string(batchSeconds));
    const ::testing::AssertionResult launched = Launch(std::move(variables));
    if (!launched)
        return launched;
    return WaitForMainWindow(main);
}

::testing::AssertionResult RemovalTest::CheckHeadSize(HWND main, int headSize) {
    const int radioId = kFirstHeadSizeRadioId + headSize;
    if (!uidriver::PostClick(main, radioId))
        return ::testing::AssertionFailure() << "no radio button " << radioId;
    const ULONGLONG start = ::GetTickCount64();
    for (;;) {
        int state = BST_UNCHECKED;
        if (uidriver::QueryCheck(main, radioId, &state) && state == BST_CHECKED)
            return ::testing::AssertionSuccess();
        if (ElapsedSince(start, kWaitMs))
            return ::testing::AssertionFailure()
                   << "radio button " << radioId << " not checked within " << kWaitMs << " ms";
        ::Sleep(kPollIntervalMs);
    }
}

::testing::AssertionResult RemovalTest::WaitForProgressWindow(HWND* progress) {
    uidriver::WindowQuery query;
    query.processId = processId();
    query.caption = kMainCaption;
    query.className = "#32770";
    const ULONGLONG start = ::GetTickCount64();
    for (;;) {
        for (HWND window : uidriver::FindTopLevelWindows(query)) {
            if (IsProgressWindow(window)) {
                *progress = window;
                return ::testing::AssertionSuccess();
            }
        }
        if (!IsRunning())
            return ::testing::AssertionFailure() << "the program ended without a progress window";
        if (ElapsedSince(start, kWaitMs))
            return ::testing::AssertionFailure() << "no progress window within " << kWaitMs << " ms";
        ::Sleep(kPollIntervalMs);
    }
}

void RemovalTest::WatchUntilCompleted(HWND progress, HWND main, DWORD timeoutMs, ProgressWatch* watch) {
    const HWND bar = ::GetDlgItem(progress, kProgressBarId);
    const ULONGLONG start = ::GetTickCount64();
    while (!ElapsedSince(start, timeoutMs) && IsRunning()) {
        ProgressSample sample;
        sample.finishShown = IsShown(progress, IDOK);
        sample.exitShown = IsShown(progress, IDCANCEL);
        sample.completionTextShown = IsShown(progress, kCompletionTextId);
        sample.mainWindowShown = ::IsWindowVisible(main) != FALSE;
        if (!uidriver::QueryProgress(bar, &sample.position))
            continue; // the answer did not come in time; ask again
        watch->samples.push_back(sample);
        if (watch->positions.empty() || watch->positions.back() != sample.position)
            watch->positions.push_back(sample.position);
        if (sample.finishShown && sample.position == 100) {
            watch->completed = true;
            return;
        }
        ::Sleep(kPollIntervalMs);
    }
}

::testing::AssertionResult RemovalTest::WaitForExitWatchingMain(HWND main, DWORD* exitCode,
                                                                bool* mainWindowShown) {
    *mainWindowShown = false;
    const ULONGLONG start = ::GetTickCount64();
    while (IsRunning()) {
        if (::IsWindowVisible(main))
            *mainWindowShown = true;
        if (ElapsedSince(start, kWaitMs))
            return ::testing::AssertionFailure() << "the program still runs after " << kWaitMs << " ms";
        ::Sleep(kPollIntervalMs);
    }
    return WaitForExit(exitCode);
}

std::string PositionsText(const std::vector<int>& positions) {
    std::string text;
    for (const int position : positions)
        text += (text.empty() ? "" : " ") + std::to_string(position);
    return text;
}

} // namespace removal
} // namespace e2e
