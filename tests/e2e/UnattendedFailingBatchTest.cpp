// A package batch that fails in an unattended run: exit code 1603, and the log gives the batch's own code.
#include "tests/e2e/support/UnattendedSteps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

namespace e2e {
namespace unattended {
namespace {

// Makes one package batch end with code 3, runs the program to its end, then compares the exit
// code, the recorded batch runs and the log. MakeBatchFail must come before RunToEnd, or the run
// would meet the batch unchanged.
struct FailingBatch {
    const char* name;
    const char* batch;
    const char* arguments;
    // Runs expected although each one fails: 6 for UninstallAll means a failing pass does not stop
    // the later ones.
    size_t runs;
};
void PrintTo(const FailingBatch& batch, std::ostream* out) {
    *out << batch.arguments;
}

const FailingBatch kFailingBatches[] = {{"Install", "install.bat", "/install 72 /quiet", 1},
                                        {"UninstallAll", "uninstall.bat", "/uninstall all /quiet", 6}};

class UnattendedFailingBatchTest : public UnattendedFixture,
                                   public ::testing::WithParamInterface<FailingBatch> {};

TEST_P(UnattendedFailingBatchTest, EndsWith1603AndTheLogGivesTheBatchExitCode) {
    const FailingBatch& batch = GetParam();
    // A fatal failure inside the helper returns only from the helper; the wrapper ends the test as
    // well.
    ASSERT_NO_FATAL_FAILURE(MakeBatchFail(batch.batch, 3));

    ObservedRun run;
    ASSERT_TRUE(RunToEnd({batch.arguments, logPath()}, &run));

    EXPECT_EQ(run.exitCode, kActionFailed);
    EXPECT_TRUE(run.windows.empty()) << WindowsText(run.windows);
    EXPECT_EQ(FixtureLogLines().size(), batch.runs);
    EXPECT_EQ(InstalledWidths(), std::vector<std::string>{});
    const std::vector<std::string> log = LogLines(logPath());
    const auto endedWith3 = std::count_if(log.begin(), log.end(), [](const std::string& line) {
        return TextOf(line).find(" ended with exit code 3 after ") != std::string::npos;
    });
    // Each run needs its own line with code 3, so UninstallAll needs 6.
    EXPECT_EQ(static_cast<size_t>(endedWith3), batch.runs);
    // Calling back() on an empty vector is undefined, so the test stops here first.
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(TextOf(log.back()), "exit code 1603: the action failed");
}

INSTANTIATE_TEST_SUITE_P(Batches, UnattendedFailingBatchTest, ::testing::ValuesIn(kFailingBatches),
                         CaseName<FailingBatch>);

} // namespace
} // namespace unattended
} // namespace e2e
