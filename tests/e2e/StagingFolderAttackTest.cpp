// Another user races the run for its staging folder. Before the run it makes %TEMP%\Brovalin, the staging
// folder's fixed name of earlier versions, and holds it open with WRITE_DAC: access is checked when a handle
// is opened, so it gives Everyone full control again and again through the old handle. Throughout the run it
// looks for install.bat there and in every %TEMP%\Brovalin-*\Brovalin the moment one appears, and replaces it
// wherever a standard user could before the program starts it. The batch that runs is still the package's
// own: the program stages in a folder of its own with a name nobody could know, created protected from its
// first moment, and never in one that existed before the run.
//
// The user is attacker/StagingAttacker.exe, deciding from the DACLs as a standard user would (Wine lets every
// program write everywhere). The race between staging and starting the batch is the attacker's to win or
// lose, so the attack runs several times, unattended as a deployment tool runs the program and interactively.
#include "tests/e2e/support/ScratchFiles.h"
#include "tests/e2e/support/StagingAttackerProcess.h"
#include "tests/e2e/support/SystemState.h"
#include "tests/e2e/support/UnattendedSteps.h"

#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace e2e {
namespace unattended {
namespace {

struct AttackRun {
    const char* name;
    RunMode mode;
};
void PrintTo(const AttackRun& run, std::ostream* out) {
    *out << run.name;
}

const AttackRun kAttackRuns[] = {
    {"Unattended1", RunMode::Unattended},
    {"Unattended2", RunMode::Unattended},
    {"Unattended3", RunMode::Unattended},
    {"Interactive", RunMode::Interactive},
};

class StagingFolderAttackTest : public UnattendedFixture, public ::testing::WithParamInterface<AttackRun> {
protected:
    std::string markerPath() const { return JoinPath(scratchFolder(), "attacker-batch-ran.txt"); }
    std::string reportPath() const { return JoinPath(scratchFolder(), "attacker-report.txt"); }
};

TEST_P(StagingFolderAttackTest, TheBatchThatRunsIsThePackagesOwn) {
    StagingAttackerProcess attacker;
    ASSERT_TRUE(attacker.Start("attack", {tempFolder(), attacker.events(), markerPath(), reportPath()},
                               scratchFolder()));

    std::string port;
    DWORD exitCode = 1;
    ASSERT_NO_FATAL_FAILURE(InstallAs(GetParam().mode, {}, &port, &exitCode));
    ASSERT_TRUE(attacker.Stop());
    EXPECT_EQ(exitCode, 0u) << ::testing::PrintToString(TextsOf(LogLines(logPath())));

    EXPECT_FALSE(PathExists(markerPath())) << "the attacker's batch ran";
    EXPECT_EQ(FixtureLogLines(), std::vector<std::string>{"install 72 576 " + port});
    EXPECT_TRUE(IsGpdInstalled("x64", "72"));
    // The attack was made: the DACL was reset through the old handle, and the staged install.bat was found
    // and judged from DACLs the attacker read: no standard user could write or replace it.
    std::map<std::string, unsigned long> report;
    ASSERT_TRUE(ReadAttackReport(reportPath(), &report)) << reportPath();
    EXPECT_GT(report["dacl-resets"], 0u);
    EXPECT_GT(report["refused"], 0u) << "no look found the staged install.bat out of a standard user's reach";
    EXPECT_EQ(report["replaced"], 0u);
}

INSTANTIATE_TEST_SUITE_P(Runs, StagingFolderAttackTest, ::testing::ValuesIn(kAttackRuns),
                         [](const ::testing::TestParamInfo<AttackRun>& run) { return run.param.name; });

} // namespace
} // namespace unattended
} // namespace e2e
