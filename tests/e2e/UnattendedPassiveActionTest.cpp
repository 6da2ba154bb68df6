// /passive, and an action with neither /passive nor /quiet: the progress window is the only window, and it
// closes itself at the end.
#include "tests/e2e/support/UnattendedSteps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

namespace e2e {
namespace unattended {
namespace {

struct PassiveAction {
    const char* name;
    const char* arguments;
    std::vector<std::string> installedBefore;
    int batchSeconds;
    size_t batchRuns;
    std::vector<std::string> installedAfter;
};
void PrintTo(const PassiveAction& action, std::ostream* out) {
    *out << action.arguments;
}

const PassiveAction kPassiveActions[] = {
    {"PassiveInstall", "/install 72 /passive", {}, 3, 1, {"72"}},
    {"InstallWithoutAWindowSwitch", "/install 72", {}, 3, 1, {"72"}},
    {"PassiveUninstallAll", "-Passive /uninstall all", {"104"}, 1, 6, {}},
};

class UnattendedPassiveActionTest : public UnattendedFixture,
                                    public ::testing::WithParamInterface<PassiveAction> {};

// The progress window is the only window; it counts up while the batch runs and closes itself, with nobody
// pressing Finish. Its 100 and its closing come one after the other without a message pump between, so from
// outside the 100 shows in the exit code: 0 only when the bar reached its completed state.
TEST_P(UnattendedPassiveActionTest, ShowsOnlyTheProgressWindowWhichClosesItselfAtTheEnd) {
    const PassiveAction& action = GetParam();
    for (const std::string& mm : action.installedBefore)
        ASSERT_NO_FATAL_FAILURE(PlaceInstalledDriver(mm));

    ObservedRun run;
    ASSERT_TRUE(RunToEnd({action.arguments, logPath(), action.batchSeconds}, &run));

    EXPECT_EQ(run.exitCode, kSuccess);
    EXPECT_TRUE(run.windows.empty()) << WindowsText(run.windows);
    EXPECT_EQ(run.progressWindows.size(), 1u);
    ASSERT_FALSE(run.positions.empty());
    EXPECT_TRUE(std::is_sorted(run.positions.begin(), run.positions.end()))
        << "positions seen: " << PositionsText(run.positions);
    EXPECT_EQ(FixtureLogLines().size(), action.batchRuns);
    EXPECT_EQ(InstalledWidths(), action.installedAfter);
}

INSTANTIATE_TEST_SUITE_P(Actions, UnattendedPassiveActionTest, ::testing::ValuesIn(kPassiveActions),
                         CaseName<PassiveAction>);

} // namespace
} // namespace unattended
} // namespace e2e
