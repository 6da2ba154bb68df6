// Another width's driver in every spooler folder does not count for 72 mm: Uninstall says it is not
// installed, Install asks nothing.
#include "tests/e2e/support/PreparationSteps.h"
#include "tests/e2e/support/ScratchFiles.h"
#include "tests/e2e/support/SystemState.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace e2e {
namespace {

// Places the 80 mm driver in the spooler folders, starts the program and chooses 72 mm, so both
// tests begin with a driver installed, but of the wrong width. Uninstall must then stop at a
// message box, while Install must go straight to the port dialog. Both end by checking that the
// main window in m_main is still there.
constexpr char kNotInstalled[] = "The driver for this printhead size is not installed";

class OtherWidthInstalledTest : public PreparationFixture {
protected:
    void SetUp() override {
        PreparationFixture::SetUp();
        // The folders exist per processor type; filling all three means the result does not depend
        // on which one the program looks in. They are filled before the launch, so a look at
        // start-up would find them too.
        for (const char* environment : {"W32X86", "x64", "IA64"})
            ASSERT_TRUE(PlaceInstalledGpd(environment, "80")) << environment;
        ASSERT_TRUE(Launch());
        ASSERT_TRUE(WaitForMainWindow(&m_main));
        ASSERT_TRUE(ChooseHeadSize(m_main, kRadio72mm));
    }

    HWND m_main = nullptr;
};

TEST_F(OtherWidthInstalledTest, UninstallSaysNotInstalledAndKeepsTheMainWindow) {
    ASSERT_TRUE(uidriver::PostClick(m_main, kUninstallButton));
    uidriver::MessageBoxInfo box;
    ASSERT_TRUE(WaitForMessageBox(&box));
    EXPECT_EQ(box.text, kNotInstalled);
    EXPECT_EQ(box.buttons, std::vector<int>{IDOK});
    EXPECT_STREQ(uidriver::IconName(box.icon), uidriver::IconName(uidriver::MessageBoxIcon::Exclamation));
    ASSERT_TRUE(AnswerMessageBox(box, IDOK));

    // No progress window was opened, and the empty temporary folder below shows that nothing was
    // staged.
    EXPECT_EQ(VisibleWindows(), std::vector<HWND>{m_main});
    EXPECT_TRUE(::IsWindowEnabled(m_main));
    EXPECT_EQ(ListFolder(tempFolder()), std::vector<std::string>{});
    EXPECT_TRUE(IsGpdInstalled("x64", "80"));
}

TEST_F(OtherWidthInstalledTest, InstallAsksNothingAndOpensThePortDialog) {
    ASSERT_TRUE(uidriver::PostClick(m_main, kInstallButton));
    HWND portDialog = nullptr;
    ASSERT_TRUE(WaitForDialogWith(kPortCombo, &portDialog));
    // The port dialog is already open, so a question asked before it would have shown up by now;
    // no further wait is given.
    EXPECT_EQ(uidriver::WaitForMessageBox(processId(), 0), nullptr);

    ASSERT_TRUE(uidriver::PostClick(portDialog, IDCANCEL));
    // Waiting for the dialog to go first keeps the search below from running while it is still
    // open.
    ASSERT_TRUE(uidriver::WaitUntilGone(portDialog, kWaitMs));
    HWND main = nullptr;
    ASSERT_TRUE(WaitForMainWindow(&main));
    // The same handle shows that the main window was kept and not created anew.
    EXPECT_EQ(main, m_main);
}

} // namespace
} // namespace e2e
