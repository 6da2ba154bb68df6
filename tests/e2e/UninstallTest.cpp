// Uninstall of one width: with its driver installed, the package's uninstall batch runs for that width
// while the bar climbs, and the run ends in the completed window; without it, the program only says so.
#include "tests/e2e/support/RemovalSteps.h"
#include "tests/e2e/support/ScratchFiles.h"
#include "tests/e2e/support/SystemState.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace e2e {
namespace removal {
namespace {

constexpr int k72mm = 3;
constexpr DWORD kBatchRunMs = 60000;

class UninstallTest : public RemovalFixture {};

TEST_F(UninstallTest, InstalledWidthIsRemovedWhileTheBarClimbsToCompletion) {
    ASSERT_TRUE(PlaceInstalledGpd("x64", "72"));
    ASSERT_TRUE(PlaceInstalledGpd("x64", "48"));
    HWND main = nullptr;
    // Long enough for the bar to be seen moving while the batch runs.
    ASSERT_TRUE(StartProgram(4, &main));
    ASSERT_TRUE(CheckHeadSize(main, k72mm));
    ASSERT_TRUE(uidriver::PostClick(main, kUninstallButtonId));

    ProgressWatch watch;
    ASSERT_TRUE(WatchRunToCompletion(&watch, kBatchRunMs));
    const std::vector<int>& seen = watch.positions;
    SCOPED_TRACE("positions seen: " + PositionsText(seen));
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    const std::set<int> steps = {10, 20, 30, 40, 50, 60, 70, 80, 90, 100};
    for (const int position : seen)
        EXPECT_EQ(steps.count(position), 1u) << position << " is not a step of the uninstall";
    EXPECT_TRUE(std::any_of(seen.begin(), seen.end(), [](int p) { return p >= 40 && p <= 90; }))
        << "the bar did not move while the batch ran";
    EXPECT_EQ(seen.back(), 100);
    for (const ProgressSample& sample : watch.samples) {
        EXPECT_FALSE(sample.mainWindowShown) << "at " << sample.position;
        EXPECT_FALSE(sample.finishShown && sample.position < 100) << "Finish shown at " << sample.position;
    }
    // The completed state holds the completion text beside Finish at 100.
    EXPECT_TRUE(watch.samples.back().completionTextShown);

    // The batch ran once, for the chosen width only, and removed its driver.
    EXPECT_EQ(FixtureLogLines(), std::vector<std::string>{"uninstall 72 576 USB001"});
    EXPECT_FALSE(IsGpdInstalled("x64", "72"));
    EXPECT_TRUE(IsGpdInstalled("x64", "48"));

    ASSERT_TRUE(uidriver::PostClick(watch.window, IDOK));
    DWORD exitCode = 1;
    bool mainWindowShown = true;
    ASSERT_TRUE(WaitForExitWatchingMain(main, &exitCode, &mainWindowShown));
    EXPECT_EQ(exitCode, 0u);
    EXPECT_FALSE(mainWindowShown);
}

TEST_F(UninstallTest, WidthNotInstalledIsReportedAndTheMainWindowStays) {
    // Another width's driver is there: the probe must look for the chosen one.
    ASSERT_TRUE(PlaceInstalledGpd("x64", "48"));
    HWND main = nullptr;
    ASSERT_TRUE(StartProgram(0, &main));
    ASSERT_TRUE(CheckHeadSize(main, k72mm));
    ASSERT_TRUE(uidriver::PostClick(main, kUninstallButtonId));

    uidriver::MessageBoxInfo box;
    ASSERT_TRUE(WaitForMessageBox(&box));
    EXPECT_EQ(box.title, kMessageBoxTitle);
    EXPECT_EQ(box.text, "The driver for this printhead size is not installed");
    EXPECT_STREQ(uidriver::IconName(box.icon), uidriver::IconName(uidriver::MessageBoxIcon::Exclamation));
    EXPECT_EQ(box.buttons, std::vector<int>{IDOK});
    ASSERT_TRUE(AnswerMessageBox(box, IDOK));
    // The box is hidden before it is destroyed; a slow machine (the test guest) lets the test look between.
    for (const ULONGLONG deadline = ::GetTickCount64() + kWaitMs;
         ::IsWindow(box.window) && ::GetTickCount64() < deadline;)
        ::Sleep(50);

    // No progress window was made, no batch ran, nothing was staged, and the main window is usable.
    EXPECT_EQ(VisibleWindows(), std::vector<HWND>{main});
    uidriver::WindowQuery dialogs;
    dialogs.processId = processId();
    dialogs.className = "#32770";
    dialogs.visibleOnly = false;
    EXPECT_EQ(uidriver::FindTopLevelWindows(dialogs), std::vector<HWND>{main});
    EXPECT_TRUE(::IsWindowEnabled(main));
    EXPECT_EQ(FixtureLogLines(), std::vector<std::string>{});
    EXPECT_EQ(ListFolder(tempFolder()), std::vector<std::string>{});
    EXPECT_TRUE(IsGpdInstalled("x64", "48"));

    ASSERT_TRUE(uidriver::PostClick(main, IDCANCEL));
    DWORD exitCode = 1;
    ASSERT_TRUE(WaitForExit(&exitCode));
    EXPECT_EQ(exitCode, 0u);
}

} // namespace
} // namespace removal
} // namespace e2e
