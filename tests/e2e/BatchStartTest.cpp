// How both batches are started: through the command processor, from a temporary folder with blanks in its
// path, each reaching its batch whole.
#include "tests/e2e/support/PreparationSteps.h"
#include "tests/e2e/support/RunFolders.h"
#include "tests/e2e/support/ScratchFiles.h"
#include "tests/e2e/support/SystemState.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace e2e {
namespace {

class BatchStartTest : public PreparationFixture {};

TEST_F(BatchStartTest, BothFormsRunTheirBatchFromATemporaryFolderWithBlanks) {
    // Both batches are started through the command processor (`cmd /d /v:off /c ""path""`), the uninstall
    // batch with the redirection off; a path with blanks must reach both whole.
    const std::string temp = JoinPath(scratchFolder(), "Documents and Settings\\Temp");
    // A temporary folder of at most 73 characters, the length every name was designed for.
    ASSERT_LE(temp.size() + 1, 73u) << temp << ": a shorter scratch folder is needed (BROVALIN_E2E_SCRATCH)";
    ASSERT_TRUE(CreateFolders(temp));
    UseTempFolder(temp);

    ASSERT_TRUE(Launch({{"BROVALIN_FIXTURE_LOG", fixtureLog()}}));
    HWND main = nullptr;
    ASSERT_TRUE(WaitForMainWindow(&main));
    std::string port;
    ASSERT_TRUE(InstallToTheEnd(main, &port));
    EXPECT_TRUE(PathExists(JoinPath(StagingFolderIn(temp), "install.bat")));
    EXPECT_EQ(FixtureLogLines(), std::vector<std::string>{"install 72 576 " + port});
    EXPECT_TRUE(IsGpdInstalled("x64", "72")) << "install.bat did not do its work";

    ASSERT_TRUE(Launch({{"BROVALIN_FIXTURE_LOG", fixtureLog()}}));
    ASSERT_TRUE(WaitForMainWindow(&main));
    ASSERT_TRUE(UninstallToTheEnd(main));
    EXPECT_TRUE(PathExists(JoinPath(StagingFolderIn(temp), "uninstall.bat")));
    // A new run: the port is the initial one again.
    EXPECT_EQ(FixtureLogLines(),
              (std::vector<std::string>{"install 72 576 " + port, "uninstall 72 576 USB001"}));
    EXPECT_FALSE(IsGpdInstalled("x64", "72")) << "uninstall.bat did not do its work";
}

} // namespace
} // namespace e2e
