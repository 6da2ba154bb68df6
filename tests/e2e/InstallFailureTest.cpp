// What a user sees when an install cannot stage its files: a package without install.bat, a temporary
// folder that does not exist, one too long for the staged names; and the temporary folders that still work
// (the longest that fits, one with blanks in its path).
#include "tests/e2e/support/InstallSteps.h"
#include "tests/e2e/support/RunFolders.h"
#include "tests/e2e/support/ScratchFiles.h"
#include "tests/e2e/support/SystemState.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace e2e {
namespace install {
namespace {

enum class Outcome { Installs, TooLong };

struct TemporaryFolder {
    const char* name;
    // The temporary folder text, as the program gets it with its final backslash, padded to this length;
    // 0: the folder is named `blankName` instead.
    size_t length;
    const char* blankName;
    int radioId;
    const char* mm;
    const char* dots;
    Outcome outcome;
};
void PrintTo(const TemporaryFolder& folder, std::ostream* out) {
    *out << folder.name;
}

// The table's rows are temporary folders.
class InstallFailureTest : public InstallFlowFixture, public ::testing::WithParamInterface<TemporaryFolder> {
protected:
    // The staged driver modules of a long folder lie beyond the path limit of the calls that clear the
    // scratch folder at the next start.
    void TearDown() override {
        InstallFlowFixture::TearDown();
        if (!m_folder.empty()) {
            EXPECT_TRUE(DeleteTreeBeyondPathLimit(m_folder)) << m_folder;
        }
    }

    // Makes the folder and has the program use it.
    void UseFolder(const TemporaryFolder& folder) {
        std::string path;
        if (folder.length == 0) {
            path = JoinPath(scratchFolder(), folder.blankName);
        } else {
            const std::string base = JoinPath(scratchFolder(), "temp-");
            // The folder text ends with the backslash that the system adds to the folder.
            ASSERT_LT(base.size() + 1, folder.length) << "the scratch folder is too long for this case";
            path = base + std::string(folder.length - 1 - base.size(), 'x');
            ASSERT_EQ(path.size() + 1, folder.length);
        }
        ASSERT_TRUE(CreateFolders(path)) << path;
        m_folder = path;
        UseTempFolder(path);
    }

    // From a fresh start through the port dialog, confirmed with the preselected port.
    void StartAndInstallWithThePreselectedPort(int radioId) {
        ASSERT_TRUE(StartProgram(&m_main));
        ASSERT_NO_FATAL_FAILURE(InstallWithThePreselectedPort(m_main, radioId, &m_port));
    }

    // The batch never ran.
    void ExpectNothingInstalled() {
        EXPECT_FALSE(IsGpdInstalled("x64", "72"));
        EXPECT_FALSE(IsGpdInstalled("x64", "104"));
        EXPECT_EQ(OemInfNames(), std::vector<std::string>{});
        EXPECT_EQ(FixtureLogLines(), std::vector<std::string>{});
    }

    HWND m_main = nullptr;
    std::string m_port;
    std::string m_folder;
};

TEST_F(InstallFailureTest, PackageWithoutInstallBatchStopsBeforeAnyFileIsStaged) {
    ASSERT_TRUE(DeleteTree(packageFile("install.bat")));
    ASSERT_NO_FATAL_FAILURE(StartAndInstallWithThePreselectedPort(kRadio72mm));
    ASSERT_NO_FATAL_FAILURE(ExpectFailureMessage("Unable to open file"));
    ASSERT_NO_FATAL_FAILURE(ExpectExitCode(1));

    std::string runFolder;
    ASSERT_TRUE(OneRunFolderIn(tempFolder(), &runFolder));
    EXPECT_EQ(ListFolder(runFolder), std::vector<std::string>{"Brovalin"});
    EXPECT_EQ(ListFolder(stagingFolder()), std::vector<std::string>{});
    ExpectNothingInstalled();
}

TEST_F(InstallFailureTest, MissingTemporaryFolderCannotTakeTheStagingFolder) {
    const std::string missing = JoinPath(scratchFolder(), "missing");
    UseTempFolder(missing);
    ASSERT_NO_FATAL_FAILURE(StartAndInstallWithThePreselectedPort(kRadio72mm));
    // Nothing is written through a path that no folder of the run's own holds.
    ASSERT_NO_FATAL_FAILURE(
        ExpectFailureMessage("Cannot create temporary folder in the TEMP path for installation"));
    ASSERT_NO_FATAL_FAILURE(ExpectExitCode(1));

    EXPECT_FALSE(PathExists(missing));
    ExpectNothingInstalled();
}

// ---- Temporary folders by length and by name ----

// The longest staged names are those of the 104 mm modules: the folder text, the run's own folder (Brovalin-,
// 16 digits and a backslash: 26 characters) and 33 characters ("\\Brovalin\\AMD64\\pelvanto104mm.dll"). The
// design promises every name up to a 73-character folder text; the program builds its names in buffers of
// Windows' path limit (260 bytes), so it takes folder texts up to 200 characters (names of 259) and refuses
// longer ones whole rather than use a cut name, or one the file calls refuse on Windows (Wine takes longer
// ones for some calls).
const TemporaryFolder kTemporaryFolders[] = {
    {"Length73With104mm", 73, nullptr, kRadio104mm, "104", "832", Outcome::Installs},
    {"Length200With104mm", 200, nullptr, kRadio104mm, "104", "832", Outcome::Installs},
    {"Length201With104mm", 201, nullptr, kRadio104mm, "104", "832", Outcome::TooLong},
    // Too long for the shorter names of 72 mm as well.
    {"Length250With72mm", 250, nullptr, kRadio72mm, "72", "576", Outcome::TooLong},
    {"Blanks", 0, "temp folder with blanks", kRadio72mm, "72", "576", Outcome::Installs},
};

TEST_P(InstallFailureTest, InstallsOrStopsBeforeWritingAnything) {
    const TemporaryFolder& folder = GetParam();
    ASSERT_NO_FATAL_FAILURE(UseFolder(folder));
    ASSERT_NO_FATAL_FAILURE(StartAndInstallWithThePreselectedPort(folder.radioId));

    if (folder.outcome == Outcome::TooLong) {
        ASSERT_NO_FATAL_FAILURE(ExpectFailureMessage("The TEMP path is too long for installation"));
        ASSERT_NO_FATAL_FAILURE(ExpectExitCode(1));
        EXPECT_EQ(ListFolder(tempFolder()), std::vector<std::string>{});
        ExpectNothingInstalled();
        return;
    }
    ProgressWatch watch;
    ASSERT_TRUE(WatchRunToCompletion(&watch));
    EXPECT_TRUE(StagedTemplatesMatch(folder.mm, folder.dots, m_port));
    // The batch found its staged files beside itself.
    EXPECT_TRUE(IsGpdInstalled("x64", folder.mm));
    EXPECT_EQ(FixtureLogLines(), std::vector<std::string>{std::string("install ") + folder.mm + " " +
                                                          folder.dots + " " + m_port});
    DWORD exitCode = 1;
    ASSERT_TRUE(FinishAndExit(watch.window, &exitCode));
    EXPECT_EQ(exitCode, 0u);
}

std::string NameOf(const ::testing::TestParamInfo<TemporaryFolder>& param) {
    return param.param.name;
}

INSTANTIATE_TEST_SUITE_P(Folders, InstallFailureTest, ::testing::ValuesIn(kTemporaryFolders), NameOf);

} // namespace
} // namespace install
} // namespace e2e
