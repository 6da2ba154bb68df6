// What the program cannot set aside at the staging folder's name stops the run before anything is staged or
// started: a file named Brovalin, and a Brovalin folder another program holds open without delete sharing (so
// it cannot be moved). Each stops with a message naming the path: exit code 1 interactively, 1603 unattended
// with the message in the log. What was there is left as it was.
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

constexpr char kOtherContent[] = "another program's file\r\n";

enum class Blocker { File, HeldFolder };

const char* BlockerName(Blocker blocker) {
    return blocker == Blocker::File ? "File" : "HeldFolder";
}
void PrintTo(Blocker blocker, std::ostream* out) {
    *out << BlockerName(blocker);
}

using RefusalCase = std::tuple<Blocker, RunMode>;

std::string CaseName(const ::testing::TestParamInfo<RefusalCase>& info) {
    return std::string(BlockerName(std::get<0>(info.param))) + RunModeName(std::get<1>(info.param));
}

class StagingFolderRefusalTest : public UnattendedTest, public ::testing::WithParamInterface<RefusalCase> {
protected:
    std::string ExpectedMessage() const {
        if (std::get<0>(GetParam()) == Blocker::File)
            return stagingFolder() + " is a file, not a folder. Delete it and try again.";
        return "The folder " + stagingFolder() +
               " is in use by another program and cannot be moved aside. Close that program and try again.";
    }

    // What the case puts at the name; the held folder holds a file of its own.
    void PlaceBlocker() {
        if (std::get<0>(GetParam()) == Blocker::File) {
            ASSERT_TRUE(WriteWholeFile(stagingFolder(), kOtherContent));
            return;
        }
        ASSERT_TRUE(CreateFolders(stagingFolder()));
        ASSERT_TRUE(WriteWholeFile(JoinPath(stagingFolder(), "work.txt"), kOtherContent));
        ASSERT_TRUE(m_holder.Start("hold-folder", {stagingFolder(), m_holder.events()}, scratchFolder()));
    }

    StagingAttackerProcess m_holder;
};

TEST_P(StagingFolderRefusalTest, StopsWithAMessageNamingThePathAndStartsNothing) {
    ASSERT_NO_FATAL_FAILURE(PlaceBlocker());
    const auto before = install::SnapshotTree(tempFolder());

    if (std::get<1>(GetParam()) == RunMode::Interactive) {
        HWND main = nullptr;
        ASSERT_TRUE(StartProgram(&main));
        std::string port;
        ASSERT_NO_FATAL_FAILURE(InstallWithThePreselectedPort(main, install::kRadio72mm, &port));
        ASSERT_NO_FATAL_FAILURE(ExpectFailureMessage(ExpectedMessage()));
        ASSERT_NO_FATAL_FAILURE(ExpectExitCode(1));
    } else {
        ObservedRun run;
        ASSERT_TRUE(RunToEnd({"/install 72 /quiet", logPath()}, &run));
        const std::vector<std::string> log = LogLines(logPath());
        EXPECT_EQ(run.exitCode, kActionFailed) << ::testing::PrintToString(TextsOf(log));
        EXPECT_TRUE(run.windows.empty() && run.progressWindows.empty()) << WindowsText(run.windows);
        EXPECT_TRUE(HasLine(log, "message: " + ExpectedMessage())) << ::testing::PrintToString(TextsOf(log));
        ASSERT_FALSE(log.empty());
        EXPECT_EQ(TextOf(log.back()), "exit code 1603: the action failed");
    }

    EXPECT_EQ(FixtureLogLines(), std::vector<std::string>{});
    EXPECT_FALSE(IsGpdInstalled("x64", "72"));
    EXPECT_EQ(ListFolder(tempFolder()), std::vector<std::string>{"Brovalin"});
    EXPECT_EQ(install::SnapshotTree(tempFolder()), before);
}

INSTANTIATE_TEST_SUITE_P(Blockers, StagingFolderRefusalTest,
                         ::testing::Combine(::testing::Values(Blocker::File, Blocker::HeldFolder),
                                            ::testing::Values(RunMode::Interactive, RunMode::Unattended)),
                         CaseName);

} // namespace
} // namespace unattended
} // namespace e2e
