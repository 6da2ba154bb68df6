// What the main window's buttons and keys do before any head size is chosen: Install and Uninstall (also
// Enter, which presses the default button) only ask for a head size; Exit and Escape end the program.
#include "tests/e2e/support/InstallerFixture.h"
#include "tests/e2e/support/ScratchFiles.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace e2e {
namespace {

// One way for the user to act on the main window, and whether it only asks for a head size (Install,
// Uninstall, Enter) or ends the program (Exit, Escape, the cancel command).
struct Press {
    const char* name;
    bool (*press)(HWND main);
    bool asksForAHeadSize;
};
void PrintTo(const Press& press, std::ostream* out) {
    *out << press.name;
}
std::string NameOf(const ::testing::TestParamInfo<Press>& info) {
    return info.param.name;
}

class MainWindowActionsTest : public InstallerFixture, public ::testing::WithParamInterface<Press> {};

TEST_P(MainWindowActionsTest, WithoutAHeadSizeAsksForOneOrEndsTheProgramWithExitCodeZero) {
    ASSERT_TRUE(Launch());
    HWND main = nullptr;
    ASSERT_TRUE(WaitForMainWindow(&main));

    ASSERT_TRUE(GetParam().press(main));
    if (GetParam().asksForAHeadSize) {
        uidriver::MessageBoxInfo box;
        ASSERT_TRUE(WaitForMessageBox(&box));
        EXPECT_EQ(box.title, kMessageBoxTitle);
        EXPECT_EQ(box.text, "Please select a printer from the list");
        EXPECT_STREQ(uidriver::IconName(box.icon), uidriver::IconName(uidriver::MessageBoxIcon::Exclamation));
        EXPECT_EQ(box.buttons, std::vector<int>{IDOK});
        ASSERT_TRUE(AnswerMessageBox(box, IDOK));

        // Nothing else happened: no other window, nothing staged, and the main window is usable as before.
        EXPECT_EQ(VisibleWindows(), std::vector<HWND>{main});
        EXPECT_TRUE(::IsWindowEnabled(main));
        EXPECT_EQ(ListFolder(tempFolder()), std::vector<std::string>{});
        ASSERT_TRUE(uidriver::PostClick(main, IDCANCEL));
    }
    DWORD exitCode = 1;
    ASSERT_TRUE(WaitForExit(&exitCode));
    EXPECT_EQ(exitCode, 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Presses, MainWindowActionsTest,
    ::testing::Values(
        Press{"InstallButton", [](HWND main) { return uidriver::PostClick(main, 1006); }, true},
        Press{"UninstallButton", [](HWND main) { return uidriver::PostClick(main, 3); }, true},
        Press{"EnterKey", [](HWND main) { return uidriver::PostKey(main, VK_RETURN); }, true},
        Press{"ExitButton", [](HWND main) { return uidriver::PostClick(main, IDCANCEL); }, false},
        Press{"CancelCommand", [](HWND main) { return uidriver::PostCommand(main, IDCANCEL); }, false},
        Press{"EscapeKey", [](HWND main) { return uidriver::PostKey(main, VK_ESCAPE); }, false}),
    NameOf);

} // namespace
} // namespace e2e
