// A port name that closes a parenthesised block of a batch template and opens an else branch of its own
// ("a)else (md C:\inj2") is refused before anything is staged: unattended with 1639, in the port dialog with
// the refusal message, the dialog staying open. The package's install.bat here has such a block around its
// port, whose condition is false, as a real package's may: a port that got through would make the folder.
#include "tests/e2e/support/InstallSteps.h"
#include "tests/e2e/support/ScratchFiles.h"
#include "tests/e2e/support/SystemState.h"
#include "tests/e2e/support/UnattendedSteps.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace e2e {
namespace unattended {
namespace {

constexpr char kInjectedPort[] = "a)else (md C:\\inj2";
constexpr char kInjectedFolder[] = "C:\\inj2";

class PortInjectionTest : public UnattendedFixture {
protected:
    void SetUp() override {
        UnattendedFixture::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(DeleteTree(kInjectedFolder));
        // A block that runs only when the package has a file it never has.
        std::string text;
        ASSERT_TRUE(ReadWholeFile(packageFile("install.bat"), &text));
        const size_t setLocal = text.find("setlocal\n");
        ASSERT_NE(setLocal, std::string::npos);
        text.insert(setLocal + 9, "if exist \"%~dp0no-such-file\" (set PORT_NAME=#PORT#)\n");
        ASSERT_TRUE(WriteWholeFile(packageFile("install.bat"), text));
    }

    void TearDown() override {
        UnattendedFixture::TearDown();
        DeleteTree(kInjectedFolder);
    }

    void ExpectNothingDone() {
        EXPECT_FALSE(PathExists(kInjectedFolder));
        EXPECT_EQ(ListFolder(tempFolder()), std::vector<std::string>{});
        EXPECT_EQ(FixtureLogLines(), std::vector<std::string>{});
    }
};

TEST_F(PortInjectionTest, UnattendedEndsWith1639BeforeAnythingIsStaged) {
    ObservedRun run;
    ASSERT_TRUE(
        RunToEnd({"/install 72 /port \"" + std::string(kInjectedPort) + "\" /quiet", logPath()}, &run));
    EXPECT_EQ(run.exitCode, kInvalidCommandLine) << ::testing::PrintToString(TextsOf(LogLines(logPath())));
    EXPECT_TRUE(run.windows.empty() && run.progressWindows.empty()) << WindowsText(run.windows);
    ExpectNothingDone();
}

TEST_F(PortInjectionTest, PortDialogRefusesItAndStaysOpen) {
    HWND main = nullptr;
    ASSERT_TRUE(StartProgram(&main));
    ASSERT_TRUE(ChooseHeadSize(main, install::kRadio72mm));
    HWND dialog = nullptr;
    ASSERT_TRUE(PressInstall(main, &dialog));
    ASSERT_TRUE(uidriver::SetText(::GetDlgItem(dialog, install::kPortComboId), kInjectedPort));
    ASSERT_TRUE(uidriver::PostClick(dialog, IDOK));

    ASSERT_NO_FATAL_FAILURE(ExpectFailureMessage(install::kUnsafePortMessage));
    EXPECT_TRUE(::IsWindowVisible(dialog));
    EXPECT_FALSE(::IsWindowVisible(main));
    ASSERT_TRUE(uidriver::PostClick(dialog, IDCANCEL));
    ASSERT_TRUE(WaitForMainWindowBack(main, dialog));
    ExpectNothingDone();
}

} // namespace
} // namespace unattended
} // namespace e2e
