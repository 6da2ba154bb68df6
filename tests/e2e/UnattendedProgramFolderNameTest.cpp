// The program's own folder is read in its wide form. A folder named in fullwidth letters ("Ｄｅｐｌｏｙ")
// reads through the ANSI code page's best-fit table as "Deploy", another folder: a run started from the
// look-alike would take the package another user left in that one and run it. It is refused instead, with
// what to do.
#include "tests/e2e/support/ScratchFiles.h"
#include "tests/e2e/support/UnattendedSteps.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace e2e {
namespace unattended {
namespace {

class UnattendedProgramFolderNameTest : public UnattendedFixture {};

TEST_F(UnattendedProgramFolderNameTest, ALookAlikeFolderNeverLeadsToAnotherFoldersPackage) {
    // The folder the look-alike's ANSI form names, with a package of its own.
    ASSERT_TRUE(CopyTree(JoinPath(workFolder(), "Brovalin"), JoinPath(scratchFolder(), "Deploy\\Brovalin")));
    const std::wstring lookAlike = Widen(scratchFolder()) + L"\\\uFF24\uFF45\uFF50\uFF4C\uFF4F\uFF59";
    ASSERT_TRUE(::CreateDirectoryW(lookAlike.c_str(), nullptr));
    const std::wstring program = lookAlike + L"\\BrovalinPrintInstaller.exe";
    ASSERT_TRUE(::CopyFileW(Widen(programPath()).c_str(), program.c_str(), TRUE));

    Invocation install{"/install 72 /quiet", logPath()};
    install.wideProgram = program;
    ObservedRun run;
    ASSERT_TRUE(RunToEnd(install, &run));

    const std::vector<std::string> log = LogLines(logPath());
    EXPECT_EQ(run.exitCode, kActionFailed) << ::testing::PrintToString(TextsOf(log));
    EXPECT_EQ(FixtureLogLines(), std::vector<std::string>{}) << "a batch of the other folder's package ran";
    EXPECT_EQ(InstalledWidths(), std::vector<std::string>{});
    bool told = false;
    for (const std::string& line : TextsOf(log))
        told = told || line.find("Move the program") != std::string::npos;
    EXPECT_TRUE(told) << ::testing::PrintToString(TextsOf(log));
}

} // namespace
} // namespace unattended
} // namespace e2e
