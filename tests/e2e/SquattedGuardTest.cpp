// The machine-wide installation guard made and held by a program of another user account before ours starts:
// owned by that user, not by Administrators, and either open to everyone or closed to all. Waiting never
// helps there, so it is not "another installation is in progress": the program says another account's program
// blocks installation and stays at its main window; unattended it ends with 1603 (not 1618, which a
// deployment tool retries) and the same text in its log. Nothing is staged or started. (Under Wine, as on
// Windows XP, the guard is a named mutex; newer Windows keep it in a namespace no user can create.)
#include "tests/e2e/support/ScratchFiles.h"
#include "tests/e2e/support/StagingAttackerProcess.h"
#include "tests/e2e/support/SystemState.h"
#include "tests/e2e/support/UnattendedSteps.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <tuple>
#include <vector>

namespace e2e {
namespace unattended {
namespace {

constexpr char kBlockedByAnotherAccount[] =
    "Installation is blocked by a program of another user account. Restart the computer and try again.";

enum class Guard { OpenToAll, ClosedToAll };

const char* GuardName(Guard guard) {
    return guard == Guard::OpenToAll ? "OpenToAll" : "ClosedToAll";
}
void PrintTo(Guard guard, std::ostream* out) {
    *out << GuardName(guard);
}

using SquatCase = std::tuple<Guard, RunMode>;

std::string CaseName(const ::testing::TestParamInfo<SquatCase>& info) {
    return std::string(GuardName(std::get<0>(info.param))) + RunModeName(std::get<1>(info.param));
}

class SquattedGuardTest : public UnattendedFixture, public ::testing::WithParamInterface<SquatCase> {};

TEST_P(SquattedGuardTest, IsToldApartFromABusyMachineAndNothingIsDone) {
    StagingAttackerProcess squatter;
    const char* access = std::get<0>(GetParam()) == Guard::OpenToAll ? "open" : "closed";
    ASSERT_TRUE(squatter.Start("squat-guard", {squatter.events(), access}, scratchFolder()));

    if (std::get<1>(GetParam()) == RunMode::Interactive) {
        HWND main = nullptr;
        ASSERT_TRUE(StartProgram(&main));
        ASSERT_TRUE(ChooseHeadSize(main, install::kRadio72mm));
        ASSERT_TRUE(uidriver::PostClick(main, install::kInstallButtonId));
        ASSERT_NO_FATAL_FAILURE(ExpectFailureMessage(kBlockedByAnotherAccount));
        ASSERT_TRUE(WaitForMainWindowBack(main, nullptr));
        for (HWND window : VisibleWindows())
            EXPECT_EQ(window, main) << uidriver::DescribeWindow(window, units());
    } else {
        ObservedRun run;
        ASSERT_TRUE(RunToEnd({"/install 72 /quiet", logPath()}, &run));
        const std::vector<std::string> log = LogLines(logPath());
        EXPECT_EQ(run.exitCode, kActionFailed) << ::testing::PrintToString(TextsOf(log));
        EXPECT_TRUE(run.windows.empty() && run.progressWindows.empty()) << WindowsText(run.windows);
        EXPECT_TRUE(HasLine(log, std::string("message: ") + kBlockedByAnotherAccount))
            << ::testing::PrintToString(TextsOf(log));
        ASSERT_FALSE(log.empty());
        EXPECT_EQ(TextOf(log.back()), "exit code 1603: the action failed");
    }

    EXPECT_EQ(ListFolder(tempFolder()), std::vector<std::string>{});
    EXPECT_EQ(FixtureLogLines(), std::vector<std::string>{});
    EXPECT_FALSE(IsGpdInstalled("x64", "72"));
    ASSERT_TRUE(squatter.Stop());
}

INSTANTIATE_TEST_SUITE_P(Squatters, SquattedGuardTest,
                         ::testing::Combine(::testing::Values(Guard::OpenToAll, Guard::ClosedToAll),
                                            ::testing::Values(RunMode::Interactive, RunMode::Unattended)),
                         CaseName);

} // namespace
} // namespace unattended
} // namespace e2e
