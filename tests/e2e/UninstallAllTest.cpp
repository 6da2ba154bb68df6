// Uninstall All: the package's uninstall batch runs once per width, in catalogue order and with that
// width's values, whatever the main window has selected; the bar moves through every pass and the run ends
// in the completed window, whose Finish ends the program with exit code 0.
#include "tests/e2e/support/RemovalSteps.h"
#include "tests/e2e/support/SystemState.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace e2e {
namespace removal {
namespace {

constexpr DWORD kRunAllPassesMs = 120000;

// Every position the sequence sets: per pass i, 15i, then 5 and 10 above it, then one per second the
// batch runs from 16 to 20 above it; 90 after the last pass and 100 once the purge is done.
std::set<int> UninstallAllPositions() {
    std::set<int> positions = {90, 100};
    for (int pass = 0; pass < 6; ++pass) {
        for (const int step : {0, 5, 10, 16, 17, 18, 19, 20})
            positions.insert(15 * pass + step);
    }
    return positions;
}

// The pass whose running batch shows this position, or -1. 15i + 20 is left out: pass i + 1 also shows it
// before its batch starts.
int RunningPassOf(int position) {
    for (int pass = 0; pass < 6; ++pass) {
        if (position >= 15 * pass + 16 && position <= 15 * pass + 19)
            return pass;
    }
    return -1;
}

struct Selection;

class UninstallAllTest : public RemovalFixture, public ::testing::WithParamInterface<Selection> {
protected:
    // Presses Uninstall All and watches the run to its completed window.
    void RunToCompletion(HWND main, ProgressWatch* watch) {
        ASSERT_TRUE(uidriver::PostClick(main, kUninstallAllButtonId));
        ASSERT_TRUE(WatchRunToCompletion(watch, kRunAllPassesMs));
        m_progress = watch->window;
    }

    void FinishEndsTheProgram(HWND main) {
        ASSERT_TRUE(uidriver::PostClick(m_progress, IDOK));
        DWORD exitCode = 1;
        bool mainWindowShown = true;
        ASSERT_TRUE(WaitForExitWatchingMain(main, &exitCode, &mainWindowShown));
        EXPECT_EQ(exitCode, 0u);
        EXPECT_FALSE(mainWindowShown);
    }

    HWND m_progress = nullptr;
};

// What the main window has selected when Uninstall All is pressed: -1 for nothing.
struct Selection {
    const char* name;
    int headSize;
};
void PrintTo(const Selection& selection, std::ostream* out) {
    *out << selection.name;
}
std::string NameOf(const ::testing::TestParamInfo<Selection>& info) {
    return info.param.name;
}

TEST_P(UninstallAllTest, RunsTheBatchOncePerWidthInCatalogueOrderAndRemovesEveryDriver) {
    const char* const installed[] = {"48", "72", "104"};
    for (const char* mm : installed)
        ASSERT_TRUE(PlaceInstalledGpd("x64", mm));
    HWND main = nullptr;
    ASSERT_TRUE(StartProgram(0, &main));
    if (GetParam().headSize >= 0) {
        ASSERT_TRUE(CheckHeadSize(main, GetParam().headSize));
    }

    ProgressWatch watch;
    ASSERT_NO_FATAL_FAILURE(RunToCompletion(main, &watch));

    std::vector<std::string> expected;
    for (const HeadSize& size : kHeadSizes)
        expected.push_back(std::string("uninstall ") + size.mm + " " + size.dots + " USB001");
    EXPECT_EQ(FixtureLogLines(), expected);
    for (const char* mm : installed)
        EXPECT_FALSE(IsGpdInstalled("x64", mm)) << mm << " mm";
    ASSERT_NO_FATAL_FAILURE(FinishEndsTheProgram(main));
}

INSTANTIATE_TEST_SUITE_P(Selections, UninstallAllTest,
                         ::testing::Values(Selection{"NoneSelected", -1}, Selection{"56mmSelected", 2}),
                         NameOf);

TEST_F(UninstallAllTest, BarMovesWhileEachPassRunsItsBatch) {
    HWND main = nullptr;
    // Long enough for every pass to be seen while its batch runs.
    ASSERT_TRUE(StartProgram(2, &main));
    ProgressWatch watch;
    ASSERT_NO_FATAL_FAILURE(RunToCompletion(main, &watch));

    const std::vector<int>& seen = watch.positions;
    SCOPED_TRACE("positions seen: " + PositionsText(seen));
    const std::set<int> steps = UninstallAllPositions();
    for (const int position : seen)
        EXPECT_EQ(steps.count(position), 1u) << position << " is not a step of Uninstall All";
    EXPECT_EQ(seen.back(), 100);
    // Each pass is seen running, one after another.
    std::vector<int> passes;
    for (const int position : seen) {
        const int pass = RunningPassOf(position);
        if (pass >= 0 && (passes.empty() || passes.back() != pass))
            passes.push_back(pass);
    }
    EXPECT_EQ(passes, (std::vector<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(FixtureLogLines().size(), 6u);
    ASSERT_NO_FATAL_FAILURE(FinishEndsTheProgram(main));
}

} // namespace
} // namespace removal
} // namespace e2e
