// Where an unattended run takes its package from: beside the program or where /package says, never the
// current folder.
#include "tests/e2e/support/ScratchFiles.h"
#include "tests/e2e/support/UnattendedSteps.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace e2e {
namespace unattended {
namespace {

struct PackagePlace {
    const char* name;
    bool inCurrentFolder;
    bool besideProgram;
    bool inAFolderOfItsOwn; // named with /package
    DWORD exitCode;
    const char* found; // "beside the program", "/package" or nullptr
};
void PrintTo(const PackagePlace& place, std::ostream* out) {
    *out << place.name;
}

const PackagePlace kPackagePlaces[] = {
    // A deployment tool or a scheduled task may start the program in a folder any user can write to.
    {"InTheCurrentFolderOnly", true, false, false, kActionFailed, nullptr},
    {"InBothPlaces", true, true, false, kSuccess, "beside the program"},
    {"BesideTheProgramOnly", false, true, false, kSuccess, "beside the program"},
    {"NamedWithPackage", true, true, true, kSuccess, "/package"},
    {"Nowhere", false, false, false, kActionFailed, nullptr},
    {"NotWherePackageSays", true, true, false, kActionFailed, nullptr},
};

class UnattendedPackagePlaceTest : public UnattendedFixture,
                                   public ::testing::WithParamInterface<PackagePlace> {};

// A copy of the program in a folder of its own, started in another folder: a deployment tool starts it so,
// with the package beside it.
TEST_P(UnattendedPackagePlaceTest, BesideTheProgramOrWherePackageSaysNeverTheCurrentFolder) {
    const PackagePlace& place = GetParam();
    const std::string programFolder = JoinPath(scratchFolder(), "program");
    const std::string currentFolder = JoinPath(scratchFolder(), "current");
    const std::string ownFolder = JoinPath(scratchFolder(), "own");
    const std::string package = JoinPath(workFolder(), "Brovalin");
    ASSERT_TRUE(CreateFolders(programFolder) && CreateFolders(currentFolder) && CreateFolders(ownFolder));
    const std::string program = JoinPath(programFolder, "BrovalinPrintInstaller.exe");
    ASSERT_TRUE(::CopyFileA(programPath().c_str(), program.c_str(), TRUE)) << program;
    if (place.inCurrentFolder) {
        ASSERT_TRUE(CopyTree(package, JoinPath(currentFolder, "Brovalin")));
    }
    if (place.besideProgram) {
        ASSERT_TRUE(CopyTree(package, JoinPath(programFolder, "Brovalin")));
    }
    if (place.inAFolderOfItsOwn) {
        ASSERT_TRUE(CopyTree(package, JoinPath(ownFolder, "Brovalin")));
    }
    const bool packageSwitch = place.inAFolderOfItsOwn || std::string(place.name) == "NotWherePackageSays";

    Invocation install{"/install 72 /quiet", logPath()};
    if (packageSwitch)
        install.arguments += " /package " + JoinPath(ownFolder, "Brovalin");
    install.program = program;
    install.currentFolder = currentFolder;
    ObservedRun run;
    ASSERT_TRUE(RunToEnd(install, &run));

    EXPECT_EQ(run.exitCode, place.exitCode);
    EXPECT_TRUE(run.windows.empty() && run.progressWindows.empty()) << WindowsText(run.windows);
    const std::vector<std::string> log = LogLines(logPath());
    if (place.found != nullptr) {
        const std::string how = place.found;
        const std::string folder = how == "/package" ? ownFolder : programFolder;
        EXPECT_TRUE(HasLine(log, "driver package " + folder + "\\Brovalin (" + how + ")"))
            << ::testing::PrintToString(TextsOf(log));
        EXPECT_EQ(FixtureLogLines(), std::vector<std::string>{"install 72 576 USB001"});
        EXPECT_EQ(InstalledWidths(), std::vector<std::string>{"72"});
        return;
    }
    // Nothing is staged or protected, and the log names every folder looked in.
    const std::string lookedIn =
        packageSwitch ? "no driver package folder " + JoinPath(ownFolder, "Brovalin") + " (/package)"
                      : "no driver package: looked for " + programFolder +
                            "\\Brovalin (beside the program); name another with /package";
    EXPECT_TRUE(HasLine(log, lookedIn)) << lookedIn << "\nin\n" << ::testing::PrintToString(TextsOf(log));
    EXPECT_EQ(FixtureLogLines(), std::vector<std::string>{});
    EXPECT_EQ(InstalledWidths(), std::vector<std::string>{});
    EXPECT_EQ(ListFolder(tempFolder()), std::vector<std::string>{});
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(TextOf(log.back()), "exit code 1603: the action failed");
}

// /package names a link that leads to a folder of another name: the package is read at the final path it was
// judged at, never at a folder named Brovalin beside where the link leads. run-e2e.sh makes the Unix link in
// the prefix (BROVALIN_E2E_LINKED_PACKAGES), which Wine follows and reports as the place it leads to.
class UnattendedPackageLinkTest : public UnattendedFixture {};

TEST_F(UnattendedPackageLinkTest, APackageReachedThroughALinkIsReadWhereTheLinkLeads) {
    const std::string links = EnvironmentVariable("BROVALIN_E2E_LINKED_PACKAGES");
    if (links.empty())
        GTEST_SKIP() << "no package link was prepared (BROVALIN_E2E_LINKED_PACKAGES)";
    const std::string linkedTo = JoinPath(JoinPath(links, "store"), "driver-2");
    const std::string beside = JoinPath(JoinPath(links, "store"), "Brovalin");
    const std::string package = JoinPath(workFolder(), "Brovalin");
    // The package the link leads to, and beside it another one that could not install anything.
    DeleteTree(beside);
    for (const std::string& entry : ListFolder(linkedTo))
        DeleteTree(JoinPath(linkedTo, entry));
    ASSERT_TRUE(CopyTree(package, beside));
    ASSERT_TRUE(::DeleteFileA(JoinPath(beside, "install.bat").c_str()));
    ASSERT_TRUE(CopyTree(package, linkedTo));

    ObservedRun run;
    ASSERT_TRUE(RunToEnd({"/install 72 /quiet /package " + JoinPath(links, "Brovalin"), logPath()}, &run));

    const std::vector<std::string> log = LogLines(logPath());
    EXPECT_EQ(run.exitCode, kSuccess) << ::testing::PrintToString(TextsOf(log));
    EXPECT_TRUE(HasLine(log, "driver package judged and read at its final path " + linkedTo))
        << ::testing::PrintToString(TextsOf(log));
    EXPECT_EQ(FixtureLogLines(), std::vector<std::string>{"install 72 576 USB001"});
    EXPECT_EQ(InstalledWidths(), std::vector<std::string>{"72"});
    DeleteTree(beside);
}

INSTANTIATE_TEST_SUITE_P(Places, UnattendedPackagePlaceTest, ::testing::ValuesIn(kPackagePlaces),
                         CaseName<PackagePlace>);

} // namespace
} // namespace unattended
} // namespace e2e
