// A batch that runs long: the progress window keeps answering, painting and moving while it runs, and its bar
// climbs step by step to 90, then reaches 100.
#include "tests/e2e/support/ActionRunSteps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace e2e {
namespace install {
namespace {

// Long enough that the bar reaches 90 (after ten slices) and stays there a while.
constexpr int kLongBatchSeconds = 16;
constexpr DWORD kLongRunBoundMs = 40000;
// A window that pumps between one-second slices answers within this.
constexpr DWORD kAnswerBoundMs = 3000;

bool AnswersWithin(HWND window, DWORD timeoutMs) {
    DWORD_PTR answer = 0;
    return ::SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, timeoutMs, &answer) != 0;
}

// Invalidates the window and waits until its update region is empty again: the program painted it.
bool RepaintsWithin(HWND window, DWORD timeoutMs) {
    ::RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
    const ULONGLONG start = ::GetTickCount64();
    while (::GetTickCount64() - start < timeoutMs) {
        if (!::GetUpdateRect(window, nullptr, FALSE))
            return true;
        ::Sleep(20);
    }
    return false;
}

class LongBatchTest : public ActionRunFixture {};

TEST_F(LongBatchTest, KeepsTheProgressWindowAnsweringPaintingAndMoving) {
    ASSERT_NO_FATAL_FAILURE(RememberTheFolders());
    ASSERT_NO_FATAL_FAILURE(
        Begin(Action::Install, {{"BROVALIN_FIXTURE_SECONDS", std::to_string(kLongBatchSeconds)}}));

    // Reading the bar's position waits for the program's next pump, so each sample sees the next slice;
    // before every third sample the test asks whether the window answers and repaints, which costs about two
    // slices.
    ProgressWatch watch;
    int round = 0;
    int probes = 0;
    int unanswered = 0;
    int unpainted = 0;
    const auto probe = [&] {
        if (round++ % 3 != 2)
            return;
        ++probes;
        if (!AnswersWithin(watch.window, kAnswerBoundMs))
            ++unanswered;
        else if (!RepaintsWithin(watch.window, kAnswerBoundMs))
            ++unpainted;
    };
    ASSERT_TRUE(WatchRunToCompletion(&watch, kLongRunBoundMs, probe));
    const std::vector<int>& positions = watch.positions;
    EXPECT_GE(probes, 3);
    EXPECT_EQ(unanswered, 0);
    EXPECT_EQ(unpainted, 0);
    EXPECT_TRUE(std::is_sorted(positions.begin(), positions.end())) << ::testing::PrintToString(positions);
    // The install's bar climbs by 5 a slice from 40 to 90: a sampler sees it climb step by step.
    for (int position : positions)
        EXPECT_TRUE(position == 100 || (position >= 40 && position <= 90 && position % 5 == 0)) << position;
    const long moving =
        std::count_if(positions.begin(), positions.end(), [](int p) { return p > 40 && p < 90; });
    EXPECT_GE(moving, 4) << ::testing::PrintToString(positions);
    EXPECT_NE(std::find(positions.begin(), positions.end(), 90), positions.end());

    DWORD exitCode = 1;
    ASSERT_TRUE(FinishAndExit(watch.window, &exitCode));
    EXPECT_EQ(exitCode, 0u);
    EXPECT_FALSE(CrashDialogShown());
    ExpectFoldersUntouched();
    EXPECT_EQ(FixtureLogLines(), std::vector<std::string>{"install 72 576 " + m_port});
}

} // namespace
} // namespace install
} // namespace e2e
