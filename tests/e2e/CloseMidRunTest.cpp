// A run cannot be closed halfway. Every way Windows has of asking a window to close (the close box's
// WM_CLOSE; Alt+F4, the task bar's Close and Task Manager's End task as SC_CLOSE; Escape's IDCANCEL and
// Enter's IDOK) reaches the progress window, or the hidden main window, while a batch runs and is passed
// over: the batch and everything after it (the remaining widths, the OEM INF purge) still happen, and the run
// ends in its completed window, whose Finish ends the program with exit code 0.
#include "tests/e2e/support/InstallSteps.h"
#include "tests/e2e/support/ScratchFiles.h"
#include "tests/e2e/support/SystemState.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <tuple>
#include <vector>

namespace e2e {
namespace install {
namespace {

constexpr int kUninstallAllButtonId = 4;
constexpr char kMaker[] = "Brovalin System ApS";
constexpr DWORD kPollIntervalMs = 20;
// Six passes of kUninstallAllBatchSeconds each, with their start-up, stay well within this.
constexpr DWORD kRunBoundMs = 120000;
// Long enough that the install's bar is seen climbing, and each pass of Uninstall All seen running.
constexpr int kInstallBatchSeconds = 3;
constexpr int kUninstallAllBatchSeconds = 2;

enum class Action { Install, UninstallAll };

const char* ActionName(Action action) {
    return action == Action::Install ? "Install" : "UninstallAll";
}
void PrintTo(Action action, std::ostream* out) {
    *out << ActionName(action);
}

enum class Target { ProgressWindow, MainWindow };

// One way of asking a window to close, as the window receives it.
struct CloseRequest {
    const char* name;
    Target target;
    UINT message;
    WPARAM wParam;
};

const CloseRequest kCloseRequests[] = {
    {"ProgressCloseBox", Target::ProgressWindow, WM_CLOSE, 0},
    {"ProgressAltF4", Target::ProgressWindow, WM_SYSCOMMAND, SC_CLOSE},
    {"ProgressEscape", Target::ProgressWindow, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED)},
    {"ProgressEnter", Target::ProgressWindow, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED)},
    {"MainCloseBox", Target::MainWindow, WM_CLOSE, 0},
    {"MainEscape", Target::MainWindow, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED)},
};

void PrintTo(const CloseRequest& request, std::ostream* out) {
    *out << request.name;
}

using CloseCase = std::tuple<Action, CloseRequest>;

std::string CaseName(const ::testing::TestParamInfo<CloseCase>& info) {
    return std::string(ActionName(std::get<0>(info.param))) + std::get<1>(info.param).name;
}

bool IsShown(HWND dialog, int controlId) {
    const HWND control = ::GetDlgItem(dialog, controlId);
    return control != nullptr && ::IsWindowVisible(control) != FALSE;
}

// Whether the bar shows a batch running, with more of the run to come after it. Install: 40 once the batch is
// started, then 45 to 85 while it runs. Uninstall All: pass i shows 15i + 16 to 15i + 19 while its batch
// runs; the last pass is left out, so that the remaining widths are seen to go on.
bool ShowsABatchRunning(Action action, int position) {
    if (action == Action::Install)
        return position >= 40 && position < 90;
    for (int pass = 0; pass < 5; ++pass) {
        if (position >= 15 * pass + 16 && position <= 15 * pass + 19)
            return true;
    }
    return false;
}

class CloseMidRunTest : public InstallFlowFixture, public ::testing::WithParamInterface<CloseCase> {
protected:
    void StartAction(Action action) {
        const int seconds = action == Action::Install ? kInstallBatchSeconds : kUninstallAllBatchSeconds;
        ASSERT_TRUE(Launch(
            {{"BROVALIN_FIXTURE_LOG", fixtureLog()}, {"BROVALIN_FIXTURE_SECONDS", std::to_string(seconds)}}));
        ASSERT_TRUE(WaitForMainWindow(&m_main));
        if (action == Action::Install) {
            ASSERT_NO_FATAL_FAILURE(InstallWithThePreselectedPort(m_main, kRadio72mm, &m_port));
        } else {
            ASSERT_TRUE(uidriver::PostClick(m_main, kUninstallAllButtonId));
        }
        ASSERT_TRUE(WaitForDialogWith(kProgressBarId, &m_progress));
    }

    // Watches the bar until the completed state or the program's end; the first time the bar shows a batch
    // running, posts the request. Positions seen after the request prove that the run went on.
    void CloseMidRunAndWatch(Action action, const CloseRequest& request) {
        const HWND bar = ::GetDlgItem(m_progress, kProgressBarId);
        const HWND target = request.target == Target::ProgressWindow ? m_progress : m_main;
        const ULONGLONG start = ::GetTickCount64();
        while (::GetTickCount64() - start < kRunBoundMs) {
            const ::testing::AssertionResult running = IsRunning();
            if (!running) {
                m_ended = running.message();
                return;
            }
            // The buttons and the text first: a window seen completed is then sure to report 100 when asked.
            const bool completedState = IsShown(m_progress, IDOK) && IsShown(m_progress, kCompletionTextId);
            int position = -1;
            if (!uidriver::QueryProgress(bar, &position))
                continue;
            if (m_positions.empty() || m_positions.back() != position)
                m_positions.push_back(position);
            if (!m_posted && ShowsABatchRunning(action, position)) {
                ASSERT_TRUE(::PostMessageA(target, request.message, request.wParam, 0));
                m_posted = true;
                m_postedAt = position;
                m_afterPost = m_positions.size();
            }
            if (completedState && position == 100) {
                m_completed = true;
                return;
            }
            ::Sleep(kPollIntervalMs);
        }
    }

    // What was seen, for failure messages.
    std::string Seen() const {
        std::string text = "positions seen: " + ::testing::PrintToString(m_positions);
        if (m_posted)
            text += ", the request posted at " + std::to_string(m_postedAt);
        if (!m_ended.empty())
            text += "; " + m_ended;
        return text;
    }

    HWND m_main = nullptr;
    HWND m_progress = nullptr;
    std::string m_port;
    std::vector<int> m_positions;
    bool m_posted = false;
    int m_postedAt = -1;
    size_t m_afterPost = 0;
    bool m_completed = false;
    std::string m_ended; // how the program ended before its completed window, if it did
};

TEST_P(CloseMidRunTest, RunGoesOnToTheCompletedWindowAndFinishEndsWithExitCodeZero) {
    const Action action = std::get<0>(GetParam());
    const CloseRequest& request = std::get<1>(GetParam());
    if (action == Action::UninstallAll) {
        for (const char* mm : {"48", "72", "104"})
            ASSERT_TRUE(PlaceInstalledGpd("x64", mm));
        ASSERT_TRUE(WriteInf("oem7.inf", kMaker));
    }

    ASSERT_NO_FATAL_FAILURE(StartAction(action));
    ASSERT_NO_FATAL_FAILURE(CloseMidRunAndWatch(action, request));
    ASSERT_TRUE(m_posted) << "no batch seen running; " << Seen();
    // Judged even when the program ended halfway, to show what a closed run leaves undone.
    EXPECT_TRUE(m_completed) << Seen();
    if (action == Action::Install) {
        EXPECT_EQ(FixtureLogLines(), std::vector<std::string>{"install 72 576 " + m_port});
        EXPECT_TRUE(IsGpdInstalled("x64", "72"));
        EXPECT_TRUE(StagedTemplatesMatch("72", "576", m_port));
    } else {
        std::vector<std::string> expected;
        for (const char* width : {"48 384", "54 432", "56 448", "72 576", "80 640", "104 832"})
            expected.push_back(std::string("uninstall ") + width + " USB001");
        EXPECT_EQ(FixtureLogLines(), expected);
        for (const char* mm : {"48", "72", "104"})
            EXPECT_FALSE(IsGpdInstalled("x64", mm)) << mm << " mm";
        EXPECT_EQ(OemInfNames(), std::vector<std::string>{}) << "the purge after the last pass did not run";
    }
    ASSERT_TRUE(m_completed);
    // The request came before the run's end, and the bar moved on after it.
    EXPECT_LT(m_afterPost, m_positions.size()) << Seen();
    EXPECT_FALSE(::IsWindowVisible(m_main));

    // Still there and answering in the completed window: nothing ends the program behind the user's back.
    int defaultButton = 0;
    ASSERT_TRUE(uidriver::QueryDefaultButton(m_progress, &defaultButton));
    EXPECT_EQ(defaultButton, IDOK);
    ASSERT_TRUE(IsRunning());

    DWORD exitCode = 1;
    ASSERT_TRUE(FinishAndExit(m_progress, &exitCode));
    EXPECT_EQ(exitCode, 0u);
}

INSTANTIATE_TEST_SUITE_P(Requests, CloseMidRunTest,
                         ::testing::Combine(::testing::Values(Action::Install, Action::UninstallAll),
                                            ::testing::ValuesIn(kCloseRequests)),
                         CaseName);

} // namespace
} // namespace install
} // namespace e2e
