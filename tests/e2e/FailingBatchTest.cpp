// A package batch that fails (exit code 5) right after logging its run, through the window: the run
// completes, the completed window tells what the batch left, and Finish ends with exit code 1.
#include "tests/e2e/support/ActionRunSteps.h"
#include "tests/e2e/support/ScratchFiles.h"
#include "tests/e2e/support/SystemState.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace e2e {
namespace install {
namespace {

// Each batch is made to fail right after logging its run, before its own work.
struct FailingBatch {
    Action action;
    const char* file;
    const char* logged; // the first log line
    size_t runs;
};
void PrintTo(const FailingBatch& batch, std::ostream* out) {
    *out << ActionName(batch.action);
}

const FailingBatch kFailingBatches[] = {{Action::Install, "install.bat", "install 72 576 ", 1},
                                        {Action::UninstallAll, "uninstall.bat", "uninstall 48 384 ", 6}};

class FailingBatchTest : public ActionRunFixture, public ::testing::WithParamInterface<FailingBatch> {};

// The completed window tells what the batch left (TruthfulCompletionTest has the texts), and Finish ends
// with exit code 1.
TEST_P(FailingBatchTest, RunCompletesAndFinishEndsWithExitCodeOne) {
    const FailingBatch& batch = GetParam();
    std::string text;
    ASSERT_TRUE(ReadWholeFile(packageFile(batch.file), &text));
    // Right after the log line, before the batch's own work.
    const size_t logLine = text.find("BROVALIN_FIXTURE_LOG%\" echo");
    ASSERT_NE(logLine, std::string::npos);
    const size_t afterLog = text.find('\n', logLine);
    ASSERT_NE(afterLog, std::string::npos);
    text.insert(afterLog + 1, "exit /b 5\n");
    ASSERT_TRUE(WriteWholeFile(packageFile(batch.file), text));
    if (batch.action == Action::UninstallAll) {
        ASSERT_TRUE(PlaceInstalledGpd("x64", "72"));
    }

    ASSERT_NO_FATAL_FAILURE(RememberTheFolders());
    ASSERT_NO_FATAL_FAILURE(Begin(batch.action));
    ASSERT_NO_FATAL_FAILURE(ExpectCompletionAndFinish(1));

    ExpectFoldersUntouched();
    const std::vector<std::string> log = FixtureLogLines();
    ASSERT_EQ(log.size(), batch.runs);
    EXPECT_EQ(log.front().rfind(batch.logged, 0), 0u) << log.front();
    // The batch stopped before its work: the install copied nothing, the uninstall removed nothing.
    EXPECT_EQ(IsGpdInstalled("x64", "72"), batch.action == Action::UninstallAll);
}

std::string FailingBatchName(const ::testing::TestParamInfo<FailingBatch>& param) {
    return ActionName(param.param.action);
}

INSTANTIATE_TEST_SUITE_P(Batches, FailingBatchTest, ::testing::ValuesIn(kFailingBatches), FailingBatchName);

} // namespace
} // namespace install
} // namespace e2e
