// The main window as the user first sees it: its frame, every control of its template in template order,
// the default button and the keyboard focus, and no head size chosen.
#include "tests/e2e/support/InstallerFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace e2e {
namespace {

// Each test gets its own run of the program: SetUp launches it and keeps the main window's handle
// in m_main, and the tests then only read that window through Win32 calls and the uidriver
// helpers. Nothing is clicked or typed, because the expected focus, default button and unchecked
// radio buttons hold only until the first input. Controls are compared with kMainControls by
// index, so the order of its rows is part of the check. Positions and sizes are in dialog units,
// except the picture's size, which is in pixels.
constexpr int kStatic = -1;
// The style comparison is exact, so a row must name every bit the control has, these two included.
constexpr DWORD kShown = WS_CHILD | WS_VISIBLE;

struct ExpectedControl {
    const char* className;
    int id;
    const char* text; // nullptr: a picture, whose window text is its resource number
    DWORD style;
    // In dialog units. For a picture only x and y are compared.
    uidriver::DialogRect at;
};

// Template 102, control by control.
const ExpectedControl kMainControls[] = {
    {"Button", 1006, "Install", kShown | WS_TABSTOP | BS_DEFPUSHBUTTON, {155, 184, 50, 14}},
    {"Button", IDCANCEL, "Exit", kShown | WS_TABSTOP | BS_PUSHBUTTON, {263, 184, 50, 14}},
    {"Static",
     kStatic,
     "Select an appropriate print head size and then press Install / Uninstall button to setup the printer.",
     kShown | WS_GROUP | SS_LEFT,
     {109, 7, 204, 21}},
    {"Static", kStatic, nullptr, kShown | SS_BITMAP, {7, 7, 93, 190}},
    {"Button", 3, "Uninstall", kShown | WS_TABSTOP | BS_PUSHBUTTON, {209, 184, 50, 14}},
    {"Button", kStatic, "Printer Head Sizes", kShown | BS_GROUPBOX, {109, 28, 204, 139}},
    {"Button", 1000, "48 mm", kShown | WS_GROUP | WS_TABSTOP | BS_AUTORADIOBUTTON, {114, 46, 37, 10}},
    {"Button", 1001, "54 mm", kShown | BS_AUTORADIOBUTTON, {114, 61, 37, 10}},
    {"Button", 1002, "56 mm", kShown | BS_AUTORADIOBUTTON, {114, 75, 37, 10}},
    {"Button", 1003, "72 mm", kShown | BS_AUTORADIOBUTTON, {114, 90, 37, 10}},
    {"Button", 1004, "80 mm", kShown | BS_AUTORADIOBUTTON, {114, 104, 37, 10}},
    {"Button", 1005, "104 mm", kShown | BS_AUTORADIOBUTTON, {114, 118, 37, 10}},
    {"Button", 4, "Uninstall All", kShown | WS_TABSTOP | BS_PUSHBUTTON, {101, 184, 50, 14}},
};

// The banner bitmap: a picture control takes the size of its bitmap, whatever the template says.
constexpr LONG kBannerWidthPixels = 140;
constexpr LONG kBannerHeightPixels = 308;

class MainWindowTest : public InstallerFixture {
protected:
    // A fatal failure here keeps the test body from running, so the tests use m_main without
    // checking it.
    void SetUp() override {
        InstallerFixture::SetUp();
        ASSERT_TRUE(Launch());
        ASSERT_TRUE(WaitForMainWindow(&m_main));
    }

    HWND m_main = nullptr;
};

TEST_F(MainWindowTest, FrameIsAFixedDialogWithoutSystemMenu) {
    EXPECT_EQ(uidriver::CaptionOf(m_main), kMainCaption);
    // WS_POPUP is the top bit of a 32-bit style. The cast keeps the comparisons below unsigned and
    // free of sign extension.
    const DWORD style = static_cast<DWORD>(::GetWindowLongPtrA(m_main, GWL_STYLE));
    const DWORD required = WS_POPUP | WS_VISIBLE | WS_CAPTION | DS_MODALFRAME | DS_SETFONT | DS_FIXEDSYS;
    // Compared with the whole mask, not with zero: WS_CAPTION is two bits (border and dialog
    // frame), and one of them alone must not pass.
    EXPECT_EQ(style & required, required) << std::hex << style;
    // No system menu means no close box, and no minimise or maximise box either.
    EXPECT_EQ(style & (WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_THICKFRAME | WS_CHILD), 0u)
        << std::hex << style;
    EXPECT_NE(::GetWindowLongPtrA(m_main, GWL_EXSTYLE) & WS_EX_APPWINDOW, 0);

    // The client area leaves out caption and border.
    const uidriver::DialogRect client = uidriver::ClientRectInUnits(m_main, units());
    EXPECT_EQ(client.width, 320);
    EXPECT_EQ(client.height, 205);
}

TEST_F(MainWindowTest, ControlsAreThoseOfTheTemplateInTemplateOrder) {
    const std::vector<uidriver::ControlInfo> controls = uidriver::ListControls(m_main, units());
    // Fatal, because the loop indexes kMainControls by the number of controls found.
    ASSERT_EQ(controls.size(), std::size(kMainControls));
    for (size_t i = 0; i < controls.size(); ++i) {
        const uidriver::ControlInfo& actual = controls[i];
        const ExpectedControl& expected = kMainControls[i];
        SCOPED_TRACE("control " + std::to_string(i) + ": " + uidriver::Describe(actual));
        EXPECT_EQ(actual.className, expected.className);
        EXPECT_EQ(actual.id, expected.id);
        if (expected.text != nullptr) {
            EXPECT_EQ(actual.text, expected.text);
        }
        // The dialog manager moves BS_DEFPUSHBUTTON to whichever push button gets the focus, so
        // Install's row matches only while the focus has not gone to another button.
        EXPECT_EQ(actual.style, expected.style)
            << std::hex << "actual 0x" << actual.style << ", expected 0x" << expected.style;
        EXPECT_TRUE(actual.visible);
        EXPECT_EQ(actual.units.x, expected.at.x);
        EXPECT_EQ(actual.units.y, expected.at.y);
        if (expected.text == nullptr) {
            EXPECT_EQ(actual.pixels.right - actual.pixels.left, kBannerWidthPixels);
            EXPECT_EQ(actual.pixels.bottom - actual.pixels.top, kBannerHeightPixels);
        } else {
            EXPECT_EQ(actual.units.width, expected.at.width);
            EXPECT_EQ(actual.units.height, expected.at.height);
        }
    }
}

TEST_F(MainWindowTest, InstallIsTheDefaultButtonAndHasTheFocus) {
    int defaultButton = 0;
    ASSERT_TRUE(uidriver::QueryDefaultButton(m_main, &defaultButton));
    EXPECT_EQ(defaultButton, 1006);

    GUITHREADINFO thread{};
    // GetGUIThreadInfo fails unless the size is set first.
    thread.cbSize = sizeof thread;
    // GetFocus would report only the test's own thread. The focus of another process's window has
    // to be asked of the thread that owns it.
    ASSERT_TRUE(::GetGUIThreadInfo(::GetWindowThreadProcessId(m_main, nullptr), &thread));
    EXPECT_EQ(thread.hwndFocus, ::GetDlgItem(m_main, 1006));
    EXPECT_EQ(thread.hwndActive, m_main);
}

TEST_F(MainWindowTest, NoHeadSizeIsCheckedAtStart) {
    for (int id = 1000; id <= 1005; ++id) {
        // BST_UNCHECKED is 0, so starting from -1 keeps an unwritten result from passing as
        // unchecked.
        int state = -1;
        ASSERT_TRUE(uidriver::QueryCheck(m_main, id, &state)) << "radio button " << id;
        EXPECT_EQ(state, BST_UNCHECKED) << "radio button " << id;
    }
}

TEST_F(MainWindowTest, NoOtherDialogExistsYet) {
    // The port and progress dialogs get their windows only when a sequence opens them.
    uidriver::WindowQuery dialogs;
    dialogs.processId = processId();
    // The class Windows gives standard dialog boxes. Hidden windows are searched too, so a dialog
    // created early but not yet shown would fail the comparison.
    dialogs.className = "#32770";
    dialogs.visibleOnly = false;
    EXPECT_EQ(uidriver::FindTopLevelWindows(dialogs), std::vector<HWND>{m_main});
}

} // namespace
} // namespace e2e
