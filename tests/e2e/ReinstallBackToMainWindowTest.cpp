// A reinstall that goes back to the main window after its uninstall ran (Cancel or an empty text in its port
// dialog) leaves the run's staging folder empty, and the next action of the same program run stages into it
// and runs to its end: the staging folder lives as long as the run. Also when another program (a scanner, the
// indexer) has the folder open meanwhile, with delete sharing or without: deleted and made again, the folder
// would keep its name while that program holds it, and the next action would stop at it.
#include "tests/e2e/support/InstallSteps.h"
#include "tests/e2e/support/ScratchFiles.h"
#include "tests/e2e/support/SystemState.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace e2e {
namespace install {
namespace {

// How another program holds the staging folder while the program is back at its main window.
enum class Holder { None, WithDeleteSharing, WithoutDeleteSharing };

// One way for the user to leave the reinstall's port dialog back to the main window.
struct WayBack {
    const char* name;
    bool (*leave)(HWND portDialog);
    Holder holder;
};
void PrintTo(const WayBack& way, std::ostream* out) {
    *out << way.name;
}
std::string NameOf(const ::testing::TestParamInfo<WayBack>& info) {
    return info.param.name;
}

bool PressCancel(HWND dialog) {
    return uidriver::PostClick(dialog, IDCANCEL);
}

class ReinstallBackToMainWindowTest : public InstallFlowFixture,
                                      public ::testing::WithParamInterface<WayBack> {};

TEST_P(ReinstallBackToMainWindowTest, EmptiesTheStagingFolderAndTheNextInstallRunsToItsEnd) {
    ASSERT_TRUE(PlaceInstalledGpd("x64", "72"));
    HWND main = nullptr;
    ASSERT_TRUE(StartProgram(&main));
    ASSERT_NO_FATAL_FAILURE(AnswerReinstallQuestion(main, kRadio72mm, IDYES));

    // The uninstall has run (and staged) by the time the port dialog opens.
    HWND portDialog = nullptr;
    ASSERT_TRUE(WaitForDialogWith(kPortComboId, &portDialog));
    EXPECT_FALSE(IsGpdInstalled("x64", "72"));
    const std::string staging = stagingFolder();
    // Opened as a scanner opens a folder it walks, from this process: another program to the installer.
    const DWORD sharing = FILE_SHARE_READ | FILE_SHARE_WRITE |
                          (GetParam().holder == Holder::WithDeleteSharing ? FILE_SHARE_DELETE : 0);
    std::unique_ptr<void, BOOL(WINAPI*)(HANDLE)> holding(nullptr, ::CloseHandle);
    if (GetParam().holder != Holder::None) {
        const HANDLE held = ::CreateFileA(staging.c_str(), FILE_LIST_DIRECTORY | SYNCHRONIZE, sharing,
                                          nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        ASSERT_NE(held, INVALID_HANDLE_VALUE) << staging;
        holding.reset(held);
    }
    ASSERT_TRUE(GetParam().leave(portDialog));
    ASSERT_TRUE(WaitForMainWindowBack(main, portDialog));
    // Answered only once the program's thread handles messages again: the action has returned by then.
    int checked = BST_UNCHECKED;
    ASSERT_TRUE(uidriver::QueryCheck(main, kRadio72mm, &checked));
    EXPECT_EQ(checked, BST_CHECKED);
    EXPECT_EQ(VisibleWindows(), std::vector<HWND>{main});
    EXPECT_TRUE(IsFolder(staging));
    EXPECT_EQ(ListFolder(staging), std::vector<std::string>{}) << "the action that went back left files";

    // The second action of the same run: Install with the preselected port, to the completed window.
    std::string port;
    ASSERT_NO_FATAL_FAILURE(InstallWithThePreselectedPort(main, kRadio72mm, &port));
    ProgressWatch watch;
    ASSERT_TRUE(WatchRunToCompletion(&watch));
    EXPECT_EQ(stagingFolder(), staging);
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
    ::testing::Values(WayBack{"Cancel", PressCancel, Holder::None},
                      WayBack{"EmptyText",
                              [](HWND dialog) {
                                  return uidriver::SetText(::GetDlgItem(dialog, kPortComboId), "") &&
                                         uidriver::PostClick(dialog, IDOK);
                              },
                              Holder::None},
                      WayBack{"CancelFolderHeldWithDeleteSharing", PressCancel, Holder::WithDeleteSharing},
                      WayBack{"CancelFolderHeldWithoutDeleteSharing", PressCancel,
                              Holder::WithoutDeleteSharing}),
    NameOf);

} // namespace
} // namespace install
} // namespace e2e
