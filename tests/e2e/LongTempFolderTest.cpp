// Temporary folders longer than the 73 characters every name was designed for, within what the program's
// path-sized buffers take, with blanks in the path: the run completes and writes only its own folder. The
// longest Uninstall All takes is 211 characters (StoppedRunTest has 212, one too many).
#include "tests/e2e/support/ActionRunSteps.h"
#include "tests/e2e/support/SystemState.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace e2e {
namespace install {
namespace {

struct LongTempRun {
    const char* name;
    Action action;
    size_t length; // of the folder text, with the final backslash the system adds
};
void PrintTo(const LongTempRun& run, std::ostream* out) {
    *out << run.name;
}

const LongTempRun kLongTempRuns[] = {
    {"InstallLength74", Action::Install, 74},
    {"InstallLength150", Action::Install, 150},
    {"UninstallAllLength211", Action::UninstallAll, 211},
};

class LongTempFolderTest : public ActionRunFixture, public ::testing::WithParamInterface<LongTempRun> {};

TEST_P(LongTempFolderTest, RunCompletesAndWritesOnlyItsOwnFolder) {
    const LongTempRun& run = GetParam();
    ASSERT_NO_FATAL_FAILURE(UseTempFolderOfLength(run.length, true));
    ASSERT_NO_FATAL_FAILURE(RememberTheFolders());
    ASSERT_NO_FATAL_FAILURE(Begin(run.action));
    ASSERT_NO_FATAL_FAILURE(ExpectCompletionAndFinish());

    ExpectFoldersUntouched();
    if (run.action == Action::Install) {
        EXPECT_TRUE(StagedTemplatesMatch("72", "576", m_port));
        EXPECT_TRUE(IsGpdInstalled("x64", "72"));
        EXPECT_EQ(FixtureLogLines(), std::vector<std::string>{"install 72 576 " + m_port});
    } else {
        EXPECT_EQ(FixtureLogLines().size(), 6u);
    }
}

std::string LongTempRunName(const ::testing::TestParamInfo<LongTempRun>& param) {
    return param.param.name;
}

INSTANTIATE_TEST_SUITE_P(Folders, LongTempFolderTest, ::testing::ValuesIn(kLongTempRuns), LongTempRunName);

} // namespace
} // namespace install
} // namespace e2e
