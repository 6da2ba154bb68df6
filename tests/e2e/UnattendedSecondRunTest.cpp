// One installation at a time: an unattended run started while another run (interactive or unattended)
// holds the installation guard ends with 1618 and does nothing; the first run goes on to its end.
#include "tests/e2e/support/ScratchFiles.h"
#include "tests/e2e/support/UnattendedSteps.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace e2e {
namespace unattended {
namespace {

// Long enough for a second run to start and end while the first one's batch still runs.
constexpr int kHoldingBatchSeconds = 8;

class UnattendedSecondRunTest : public UnattendedFixture {
protected:
    // Waits until the first run's batch has logged its start: its run holds the installation guard then.
    ::testing::AssertionResult WaitForFirstBatch() {
        const ULONGLONG start = ::GetTickCount64();
        while (FixtureLogLines().empty()) {
            if (::GetTickCount64() - start >= kWaitMs)
                return ::testing::AssertionFailure() << "no batch started within " << kWaitMs << " ms";
            ::Sleep(50);
        }
        return ::testing::AssertionSuccess();
    }

    // A second run while the first holds the guard: 1618, with no window, and nothing done.
    void ExpectSecondRunRefused(const std::string& arguments) {
        const std::string secondLog = JoinPath(scratchFolder(), "second.log");
        ObservedRun run;
        ASSERT_TRUE(RunToEnd({arguments, secondLog}, &run));
        EXPECT_EQ(run.exitCode, kInstallInProgress);
        EXPECT_TRUE(run.windows.empty() && run.progressWindows.empty()) << WindowsText(run.windows);
        const std::vector<std::string> log = LogLines(secondLog);
        EXPECT_TRUE(
            HasLine(log, "message: Another installation is in progress. Please wait until it has finished."))
            << ::testing::PrintToString(TextsOf(log));
        ASSERT_FALSE(log.empty());
        EXPECT_EQ(TextOf(log.back()), "exit code 1618: another installation is in progress");
        EXPECT_EQ(FixtureLogLines().size(), 1u) << "the second run ran a batch";
    }
};

TEST_F(UnattendedSecondRunTest, WhileAnInteractiveInstallRunsEndsWith1618) {
    ASSERT_TRUE(Launch({{"BROVALIN_FIXTURE_LOG", fixtureLog()},
                        {"BROVALIN_FIXTURE_SECONDS", std::to_string(kHoldingBatchSeconds)}}));
    HWND main = nullptr;
    ASSERT_TRUE(WaitForMainWindow(&main));
    std::string port;
    ASSERT_NO_FATAL_FAILURE(InstallWithThePreselectedPort(main, install::kRadio72mm, &port));
    ASSERT_TRUE(WaitForFirstBatch());

    ASSERT_NO_FATAL_FAILURE(ExpectSecondRunRefused("/uninstall all /quiet"));

    ProgressWatch watch;
    ASSERT_TRUE(WatchRunToCompletion(&watch, kRunMs));
    DWORD exitCode = 1;
    ASSERT_TRUE(FinishAndExit(watch.window, &exitCode));
    EXPECT_EQ(exitCode, kSuccess);
    EXPECT_EQ(InstalledWidths(), std::vector<std::string>{"72"});
}

TEST_F(UnattendedSecondRunTest, WhileAnUnattendedInstallRunsEndsWith1618) {
    RunObserver firstObserver;
    std::unique_ptr<RunningProgram> first;
    ASSERT_TRUE(Start({"/install 72 /quiet", logPath(), kHoldingBatchSeconds}, &first));
    ASSERT_TRUE(WaitForFirstBatch());

    ASSERT_NO_FATAL_FAILURE(ExpectSecondRunRefused("/install 56 /passive"));

    ObservedRun firstRun;
    ASSERT_TRUE(firstObserver.WatchUntilEnd(*first, kRunMs, &firstRun));
    EXPECT_EQ(firstRun.exitCode, kSuccess);
    EXPECT_EQ(InstalledWidths(), std::vector<std::string>{"72"});
    EXPECT_EQ(FixtureLogLines(), std::vector<std::string>{"install 72 576 USB001"});
}

} // namespace
} // namespace unattended
} // namespace e2e
