// Runs that stop with a message and exit code 1, through the window: a package folder or template that is
// missing, a temporary folder that does not exist or is too long for the names the run makes. No batch runs,
// the staging folder holds what was staged before the fault, and nothing else is written.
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

constexpr char kUnableToOpen[] = "Unable to open file";
constexpr char kTempTooLong[] = "The TEMP path is too long for installation";
constexpr char kCannotCreateTempFolder[] = "Cannot create temporary folder in the TEMP path for installation";

enum class Fault {
    PackageFolderMissing,
    TemplateMissing,   // `file` deleted from the package
    TempFolderMissing, // TEMP names a folder that does not exist
    TempFolderTooLong, // TEMP of `tempLength` characters, not created (over 260 it cannot be)
};

struct StoppedRun {
    const char* name;
    Action action;
    Fault fault;
    const char* file;
    size_t tempLength;
    std::vector<std::string> messages;
    // What the staging folder holds afterwards: the files staged before the failure.
    std::vector<std::string> staged;
};
void PrintTo(const StoppedRun& run, std::ostream* out) {
    *out << run.name;
}

// Staging order: install.bat, the description, settings and setup files; a missing template stops the
// install with the earlier ones staged.
const StoppedRun kStoppedRuns[] = {
    {"NoPackageFolderInstall", Action::Install, Fault::PackageFolderMissing, nullptr, 0, {kUnableToOpen}, {}},
    {"NoPackageFolderUninstall",
     Action::Uninstall,
     Fault::PackageFolderMissing,
     nullptr,
     0,
     {kUnableToOpen},
     {}},
    {"NoPackageFolderUninstallAll",
     Action::UninstallAll,
     Fault::PackageFolderMissing,
     nullptr,
     0,
     {kUnableToOpen},
     {}},
    {"NoGpdTemplate",
     Action::Install,
     Fault::TemplateMissing,
     "Brovalin.gpd",
     0,
     {kUnableToOpen},
     {"install.bat"}},
    {"NoIniTemplate",
     Action::Install,
     Fault::TemplateMissing,
     "Brovalin.ini",
     0,
     {kUnableToOpen},
     {"Brovalin72mm.gpd", "install.bat"}},
    {"NoInfTemplate",
     Action::Install,
     Fault::TemplateMissing,
     "Brovalin.inf",
     0,
     {kUnableToOpen},
     {"Brovalin72mm.gpd", "Brovalin72mm.ini", "install.bat"}},
    {"NoUninstallTemplate",
     Action::UninstallAll,
     Fault::TemplateMissing,
     "uninstall.bat",
     0,
     {kUnableToOpen},
     {}},
    {"NoTempFolderUninstallAll",
     Action::UninstallAll,
     Fault::TempFolderMissing,
     nullptr,
     0,
     {kCannotCreateTempFolder},
     {}},
    {"Temp300Install", Action::Install, Fault::TempFolderTooLong, nullptr, 300, {kTempTooLong}, {}},
    {"Temp300UninstallAll", Action::UninstallAll, Fault::TempFolderTooLong, nullptr, 300, {kTempTooLong}, {}},
    // The uninstall batch's name is the folder text, the run's own folder (26 characters) and 22 characters:
    // 212 is one too many for 259.
    {"Temp212UninstallAll", Action::UninstallAll, Fault::TempFolderTooLong, nullptr, 212, {kTempTooLong}, {}},
};

class StoppedRunTest : public ActionRunFixture, public ::testing::WithParamInterface<StoppedRun> {
protected:
    void Prepare(const StoppedRun& run) {
        // Uninstall runs only for a width that is installed.
        if (run.action == Action::Uninstall) {
            ASSERT_TRUE(PlaceInstalledGpd("x64", "72"));
        }
        switch (run.fault) {
        case Fault::PackageFolderMissing:
            ASSERT_TRUE(DeleteTree(packageFolder()));
            break;
        case Fault::TemplateMissing:
            ASSERT_TRUE(DeleteTree(packageFile(run.file)));
            break;
        case Fault::TempFolderMissing:
            UseTempFolder(JoinPath(scratchFolder(), "missing"));
            break;
        case Fault::TempFolderTooLong:
            ASSERT_NO_FATAL_FAILURE(UseTempFolderOfLength(run.tempLength, run.tempLength < MAX_PATH));
            break;
        }
    }
};

TEST_P(StoppedRunTest, ShowsItsMessageEndsWithExitCodeOneAndWritesNothingElse) {
    const StoppedRun& run = GetParam();
    ASSERT_NO_FATAL_FAILURE(Prepare(run));
    if (IsSkipped())
        return;
    ASSERT_NO_FATAL_FAILURE(RememberTheFolders());
    ASSERT_NO_FATAL_FAILURE(Begin(run.action));
    ASSERT_NO_FATAL_FAILURE(ExpectMessagesAndExitCode(run.messages, 1));

    ExpectFoldersUntouched();
    EXPECT_EQ(ListFolder(stagingFolder()), run.staged);
    if (run.fault == Fault::TempFolderMissing || run.fault == Fault::TempFolderTooLong) {
        EXPECT_FALSE(PathExists(stagingFolder()));
    }
    // No batch ran.
    EXPECT_EQ(FixtureLogLines(), std::vector<std::string>{});
    EXPECT_EQ(IsGpdInstalled("x64", "72"), run.action == Action::Uninstall);
    EXPECT_EQ(OemInfNames(), std::vector<std::string>{});
}

std::string StoppedRunName(const ::testing::TestParamInfo<StoppedRun>& param) {
    return param.param.name;
}

INSTANTIATE_TEST_SUITE_P(Faults, StoppedRunTest, ::testing::ValuesIn(kStoppedRuns), StoppedRunName);

} // namespace
} // namespace install
} // namespace e2e
