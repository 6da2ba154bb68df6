// A log that cannot be written: 1622, before anything is done.
#include "tests/e2e/support/ScratchFiles.h"
#include "tests/e2e/support/UnattendedSteps.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace e2e {
namespace unattended {
namespace {

// The test passes the log path separately, so arguments holds only the command and its display
// switch.
struct UnwritableLog {
    const char* name;
    const char* arguments;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the struct's namespace; a
// failing case then shows its command line instead of raw bytes.
void PrintTo(const UnwritableLog& log, std::ostream* out) {
    *out << log.arguments;
}

const UnwritableLog kUnwritableLogs[] = {
    {"QuietInstall", "/install 72 /quiet"},
    {"PassiveInstall", "/install 72 /passive"},
    {"Status", "/status 72"},
};

class UnattendedUnwritableLogTest : public UnattendedFixture,
                                    public ::testing::WithParamInterface<UnwritableLog> {};

// Checked before anything else: a run that could leave no trace does nothing.
TEST_P(UnattendedUnwritableLogTest, LogInAFolderThatDoesNotExistEndsWith1622BeforeAnythingIsDone) {
    // With 72 mm already in place, /status 72 has a driver to find, and the last check can show
    // that no run added or removed one.
    ASSERT_NO_FATAL_FAILURE(PlaceInstalledDriver("72"));
    // Only the path is built; the test never creates the folder, which is what makes the log
    // unwritable.
    const std::string missingFolder = JoinPath(scratchFolder(), "no such folder");

    ObservedRun run;
    ASSERT_TRUE(RunToEnd({GetParam().arguments, JoinPath(missingFolder, "b.log"), 2}, &run));

    EXPECT_EQ(run.exitCode, kLogNotWritable);
    EXPECT_TRUE(run.windows.empty() && run.progressWindows.empty()) << WindowsText(run.windows);
    // The program must not create the missing folder to get its log written.
    EXPECT_FALSE(PathExists(missingFolder));
    EXPECT_EQ(ListFolder(tempFolder()), std::vector<std::string>{});
    EXPECT_EQ(FixtureLogLines(), std::vector<std::string>{});
    EXPECT_EQ(InstalledWidths(), std::vector<std::string>{"72"});
}

INSTANTIATE_TEST_SUITE_P(Runs, UnattendedUnwritableLogTest, ::testing::ValuesIn(kUnwritableLogs),
                         CaseName<UnwritableLog>);

} // namespace
} // namespace unattended
} // namespace e2e
