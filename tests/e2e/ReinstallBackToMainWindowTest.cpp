// A reinstall that goes back to the main window after its uninstall ran (Cancel or an empty text in its port
// dialog) leaves no staging folder behind, and the next action of the same program run stages anew and runs
// to its end: the run's staging folder lives as long as one action.
#include "tests/e2e/support/InstallSteps.h"
#include "tests/e2e/support/ScratchFiles.h"
#include "tests/e2e/support/SystemState.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace e2e {
namespace install {
namespace {

// One way for the user to leave the reinstall's port dialog back to the main window.
struct WayBack {
    const char* name;
    bool (*leave)(HWND portDialog);
};
void PrintTo(const WayBack& way, std::ostream* out) {
    *out << way.name;
}
std::string NameOf(const ::testing::TestParamInfo<WayBack>& info) {
    return info.param.name;
}

class ReinstallBackToMainWindowTest : public InstallFlowFixture,
                                      public ::testing::WithParamInterface<WayBack> {};

TEST_P(ReinstallBackToMainWindowTest, LeavesNoStagingFolderAndTheNextInstallRunsToItsEnd) {
    ASSERT_TRUE(PlaceInstalledGpd("x64", "72"));
    HWND main = nullptr;
    ASSERT_TRUE(StartProgram(&main));
    ASSERT_NO_FATAL_FAILURE(AnswerReinstallQuestion(main, kRadio72mm, IDYES));

    // The uninstall has run (and staged) by the time the port dialog opens.
    HWND portDialog = nullptr;
    ASSERT_TRUE(WaitForDialogWith(kPortComboId, &portDialog));
    EXPECT_FALSE(IsGpdInstalled("x64", "72"));
    ASSERT_TRUE(GetParam().leave(portDialog));
    ASSERT_TRUE(WaitForMainWindowBack(main, portDialog));
    // Answered only once the program's thread handles messages again: the action has returned by then.
    int checked = BST_UNCHECKED;
    ASSERT_TRUE(uidriver::QueryCheck(main, kRadio72mm, &checked));
    EXPECT_EQ(checked, BST_CHECKED);
    EXPECT_EQ(VisibleWindows(), std::vector<HWND>{main});
    EXPECT_FALSE(PathExists(stagingFolder())) << "the action that went back left its staging folder";

    // The second action of the same run: Install with the preselected port, to the completed window.
    std::string port;
    ASSERT_NO_FATAL_FAILURE(InstallWithThePreselectedPort(main, kRadio72mm, &port));
    ProgressWatch watch;
    ASSERT_TRUE(WatchRunToCompletion(&watch));
    EXPECT_TRUE(StagedTemplatesMatch("72", "576", port));
    EXPECT_TRUE(IsGpdInstalled("x64", "72"));
    EXPECT_EQ(FixtureLogLines(),
              (std::vector<std::string>{"uninstall 72 576 USB001", "install 72 576 " + port}));
    DWORD exitCode = 1;
    ASSERT_TRUE(FinishAndExit(watch.window, &exitCode));
    EXPECT_EQ(exitCode, 0u);
}

INSTANTIATE_TEST_SUITE_P(
    WaysBack, ReinstallBackToMainWindowTest,
    ::testing::Values(WayBack{"Cancel", [](HWND dialog) { return uidriver::PostClick(dialog, IDCANCEL); }},
                      WayBack{"EmptyText",
                              [](HWND dialog) {
                                  return uidriver::SetText(::GetDlgItem(dialog, kPortComboId), "") &&
                                         uidriver::PostClick(dialog, IDOK);
                              }}),
    NameOf);

} // namespace
} // namespace install
} // namespace e2e
