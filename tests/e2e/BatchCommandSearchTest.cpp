// A ping.bat or ping.cmd that any user left beside the package (in a download folder, on a USB stick, under
// C:\) while the staged install.bat calls ping without a path: the command processor looks in its current
// folder first, so a batch started in the package's folder would run it, as the elevated user. The batches
// start in the staging folder, with the command search kept out of the current folder: neither file runs,
// interactive or unattended. (The sample install.bat calls ping when BROVALIN_FIXTURE_SECONDS is set.)
#include "tests/e2e/support/ScratchFiles.h"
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

using PlantedCommand = std::tuple<const char*, RunMode>;

std::string CaseName(const ::testing::TestParamInfo<PlantedCommand>& info) {
    std::string name = std::get<0>(info.param);
    name.erase(name.find('.'), 1);
    return name + RunModeName(std::get<1>(info.param));
}

class BatchCommandSearchTest : public UnattendedFixture,
                               public ::testing::WithParamInterface<PlantedCommand> {
protected:
    std::string markPath() const { return JoinPath(scratchFolder(), "planted-command-ran.txt"); }
};

TEST_P(BatchCommandSearchTest, ACommandLeftBesideThePackageNeverRuns) {
    const std::string planted = JoinPath(workFolder(), std::get<0>(GetParam()));
    ASSERT_TRUE(
        WriteWholeFile(planted, "@echo off\r\n>>\"" + markPath() + "\" echo %~nx0 ran\r\nexit /b 0\r\n"));
    ASSERT_TRUE(PathExists(JoinPath(workFolder(), "Brovalin\\install.bat"))) << "not beside the package";

    std::string port;
    DWORD exitCode = 1;
    ASSERT_NO_FATAL_FAILURE(
        InstallAs(std::get<1>(GetParam()), {{"BROVALIN_FIXTURE_SECONDS", "1"}}, &port, &exitCode));

    std::string ran;
    EXPECT_FALSE(ReadWholeFile(markPath(), &ran)) << ran;
    EXPECT_EQ(exitCode, 0u) << ::testing::PrintToString(TextsOf(LogLines(logPath())));
    EXPECT_EQ(FixtureLogLines(), std::vector<std::string>{"install 72 576 " + port});
    EXPECT_TRUE(IsGpdInstalled("x64", "72"));
}

INSTANTIATE_TEST_SUITE_P(Commands, BatchCommandSearchTest,
                         ::testing::Combine(::testing::Values("ping.bat", "ping.cmd"),
                                            ::testing::Values(RunMode::Interactive, RunMode::Unattended)),
                         CaseName);

} // namespace
} // namespace unattended
} // namespace e2e
