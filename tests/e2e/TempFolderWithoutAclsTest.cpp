// A temporary folder on a volume that keeps no access control lists (FAT32, exFAT, a RAM disk) would drop the
// staging folder's protection without a word, and the staged install.bat would be writable by every user
// before it runs. The program refuses it before anything is staged: a message and exit code 1, unattended
// 1603 with the message in the log.
//
// Wine reports every drive of a prefix as NTFS with FILE_PERSISTENT_ACLS, a drive typed "floppy" under
// HKLM\Software\Wine\Drives too (and with a FAT image as its device); this kernel mounts no FAT file
// system. So the test runs only where BROVALIN_E2E_NO_ACL_TEMP names a folder on such a volume (on Windows,
// a FAT32 USB stick), and reports itself skipped otherwise; the unit tier covers the message.
#include "tests/e2e/support/ScratchFiles.h"
#include "tests/e2e/support/SystemState.h"
#include "tests/e2e/support/UnattendedSteps.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace e2e {
namespace unattended {
namespace {

constexpr char kNoAcls[] =
    "The TEMP folder is on a drive that cannot protect the installation's files. Set TEMP "
    "to a folder on an NTFS drive and try again.";

// Whether the folder's volume keeps access control lists, as the program asks.
bool KeepsAccessControl(const std::string& folder) {
    char volume[MAX_PATH + 1];
    DWORD flags = 0;
    return ::GetVolumePathNameA(folder.c_str(), volume, sizeof volume) &&
           ::GetVolumeInformationA(volume, nullptr, 0, nullptr, nullptr, &flags, nullptr, 0) &&
           (flags & FILE_PERSISTENT_ACLS) != 0;
}

class TempFolderWithoutAclsTest : public UnattendedFixture, public ::testing::WithParamInterface<RunMode> {};

TEST_P(TempFolderWithoutAclsTest, IsRefusedBeforeAnythingIsStaged) {
    const std::string temp = EnvironmentVariable("BROVALIN_E2E_NO_ACL_TEMP");
    if (temp.empty() || KeepsAccessControl(temp))
        GTEST_SKIP()
            << "no temporary folder on a volume without access control lists (BROVALIN_E2E_NO_ACL_TEMP;"
               " Wine reports every drive with FILE_PERSISTENT_ACLS)";
    const std::string folder = JoinPath(temp, "brovalin-e2e-no-acls");
    ASSERT_TRUE(DeleteTree(folder) && CreateFolders(folder)) << folder;
    UseTempFolder(folder);

    if (GetParam() == RunMode::Unattended) {
        ObservedRun run;
        ASSERT_TRUE(RunToEnd({"/install 72 /quiet", logPath()}, &run));
        EXPECT_EQ(run.exitCode, kActionFailed);
        const std::vector<std::string> log = LogLines(logPath());
        EXPECT_TRUE(HasLine(log, std::string("message: ") + kNoAcls))
            << ::testing::PrintToString(TextsOf(log));
    } else {
        HWND main = nullptr;
        ASSERT_TRUE(StartProgram(&main));
        std::string port;
        ASSERT_NO_FATAL_FAILURE(InstallWithThePreselectedPort(main, install::kRadio72mm, &port));
        ASSERT_NO_FATAL_FAILURE(ExpectFailureMessage(kNoAcls));
        ASSERT_NO_FATAL_FAILURE(ExpectExitCode(1));
    }
    EXPECT_EQ(ListFolder(folder), std::vector<std::string>{});
    EXPECT_EQ(FixtureLogLines(), std::vector<std::string>{});
    EXPECT_EQ(InstalledWidths(), std::vector<std::string>{});
    EXPECT_TRUE(DeleteTree(folder));
}

INSTANTIATE_TEST_SUITE_P(Modes, TempFolderWithoutAclsTest,
                         ::testing::Values(RunMode::Interactive, RunMode::Unattended),
                         [](const ::testing::TestParamInfo<RunMode>& mode) {
                             return RunModeName(mode.param);
                         });

} // namespace
} // namespace unattended
} // namespace e2e
