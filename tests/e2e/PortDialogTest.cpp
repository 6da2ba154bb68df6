// The port dialog that Install opens: its template, the system's ports sorted and in upper case with the
// first one preselected, the checks OK makes on the text (at most 20 characters, nothing the command
// processor would act on) and what Cancel, an empty text and the next showing do.
#include "tests/e2e/support/DialogTemplate.h"
#include "tests/e2e/support/InstallSteps.h"
#include "tests/e2e/support/ScratchFiles.h"
#include "tests/e2e/support/SystemState.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace e2e {
namespace install {
namespace {

constexpr int kStatic = -1;
constexpr DWORD kShown = WS_CHILD | WS_VISIBLE;
constexpr DWORD kFrameStyle = WS_POPUP | WS_CAPTION | DS_MODALFRAME | DS_SETFONT | DS_FIXEDSYS;

struct ExpectedControl {
    const char* className;
    int id;
    const char* text; // nullptr: the banner picture, whose template text is its resource number
    DWORD style;
    uidriver::DialogRect at;
};

// Template 131, control by control; the combo box's height is that of its list dropped down.
const ExpectedControl kPortControls[] = {
    {"Button", IDOK, "OK", kShown | WS_TABSTOP | BS_DEFPUSHBUTTON, {205, 190, 50, 14}},
    {"Button", IDCANCEL, "Cancel", kShown | WS_TABSTOP | BS_PUSHBUTTON, {259, 190, 50, 14}},
    {"Static", kStatic, nullptr, kShown | SS_BITMAP, {7, 7, 93, 197}},
    {"ComboBox",
     kPortComboId,
     "",
     kShown | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWN | CBS_SORT | CBS_UPPERCASE,
     {109, 53, 200, 67}},
    {"Static",
     kStatic,
     "Select a port from the given list for printer connection.",
     kShown | WS_GROUP | SS_LEFT,
     {109, 7, 200, 13}},
    {"Static",
     kStatic,
     "The user should configure the selected port for proper print functions as per requirements for better "
     "results",
     kShown | WS_GROUP | SS_LEFT,
     {109, 86, 200, 19}},
};
constexpr char kBannerResource[] = "#129";
// A picture control takes the size of its bitmap, whatever the template says.
constexpr LONG kBannerWidthPixels = 140;
constexpr LONG kBannerHeightPixels = 308;

// Wine's own ports (its local port monitor's default list) and ours, added after them in an order that is
// not alphabetical and partly in lower case.
const char* const kAddedPorts[] = {"usb002", "IP_10.0.0.5", "\\\\SERVER\\PRINTER", "brv001:"};
// The list a user sees: every name in upper case, sorted by the list control.
const std::vector<std::string> kListedPorts = {
    "\\\\SERVER\\PRINTER", "BRV001:", "COM1:", "COM2:", "COM3:", "COM4:", "FILE:",
    "IP_10.0.0.5",         "LPT1:",   "LPT2:", "LPT3:", "USB002"};

std::string ProgramPath() {
    const std::string configured = EnvironmentVariable("BROVALIN_E2E_PROGRAM");
    return ToWindowsPath(configured.empty() ? BROVALIN_E2E_DEFAULT_PROGRAM : configured);
}

// The drop-down list of a combo box is a top-level window of the program's own.
HWND FindDropDownList(DWORD processId) {
    uidriver::WindowQuery query;
    query.processId = processId;
    query.className = "ComboLBox";
    query.visibleOnly = false;
    const std::vector<HWND> lists = uidriver::FindTopLevelWindows(query);
    return lists.size() == 1 ? lists.front() : nullptr;
}

class PortDialogTest : public InstallFlowFixture {
protected:
    // From a fresh start to the port dialog of a 72 mm install.
    void OpenPortDialog() {
        ASSERT_TRUE(StartProgram(&m_main));
        ASSERT_TRUE(ChooseHeadSize(m_main, kRadio72mm));
        OpenAgain();
    }

    // Install again from the main window.
    void OpenAgain() {
        ASSERT_TRUE(PressInstall(m_main, &m_dialog));
        m_combo = ::GetDlgItem(m_dialog, kPortComboId);
        ASSERT_NE(m_combo, nullptr);
    }

    std::string EditText() {
        std::string text;
        EXPECT_TRUE(uidriver::ReadText(m_combo, &text));
        return text;
    }

    // Puts the text into the edit field as typing it would, then presses OK.
    void EnterAndConfirm(const std::string& text) {
        ASSERT_TRUE(uidriver::SetText(m_combo, text));
        ASSERT_TRUE(uidriver::PostClick(m_dialog, IDOK));
    }

    // OK was refused with `message`: after the box the dialog is still open, with the focus back on the
    // combo box and the text as it was, and nothing has started.
    void ExpectRefused(const std::string& message, const std::string& shownText) {
        uidriver::MessageBoxInfo box;
        ASSERT_TRUE(WaitForMessageBox(&box));
        EXPECT_EQ(box.title, kMessageBoxTitle);
        EXPECT_EQ(box.text, message);
        EXPECT_STREQ(uidriver::IconName(box.icon), uidriver::IconName(uidriver::MessageBoxIcon::Exclamation));
        EXPECT_EQ(box.buttons, std::vector<int>{IDOK});
        ASSERT_TRUE(AnswerMessageBox(box, IDOK));

        EXPECT_TRUE(::IsWindowVisible(m_dialog));
        EXPECT_TRUE(::IsWindowEnabled(m_dialog));
        // The program puts the focus back once the box has returned, after it is hidden: on a slow machine
        // (the test guest) the test can look in between. There, too, Wine can read the X focus change of the
        // box's showing only after the box is gone and the dialog active again; finding the X focus on no
        // window of its own then, it hands the activation to the desktop, which Windows never does. The
        // dialog keeps the control that had the focus, and activating it again, as a click on it would, shows
        // it.
        HWND focus = FocusedWindowOf(m_dialog);
        for (const ULONGLONG deadline = ::GetTickCount64() + kWaitMs;
             focus != m_combo && !::IsChild(m_combo, focus) && ::GetTickCount64() < deadline;
             focus = FocusedWindowOf(m_dialog)) {
            if (ActiveWindowOf(m_dialog) == nullptr)
                ::SetForegroundWindow(m_dialog);
            ::Sleep(50);
        }
        EXPECT_TRUE(focus == m_combo || ::IsChild(m_combo, focus))
            << "the focus is on control " << ::GetDlgCtrlID(focus) << ", the active window is "
            << ActiveWindowOf(m_dialog) << " (the dialog is " << m_dialog << ")";
        EXPECT_EQ(EditText(), shownText);
        EXPECT_FALSE(::IsWindowVisible(m_main));
        EXPECT_EQ(ListFolder(tempFolder()), std::vector<std::string>{});
    }

    // Cancel, or OK with an empty text: the dialog closes, the main window comes back, no box, nothing
    // staged.
    void ExpectBackAtTheMainWindow() {
        ASSERT_TRUE(WaitForMainWindowBack(m_main, m_dialog));
        EXPECT_EQ(VisibleWindows(), std::vector<HWND>{m_main});
        EXPECT_EQ(ListFolder(tempFolder()), std::vector<std::string>{});
    }

    HWND m_main = nullptr;
    HWND m_dialog = nullptr;
    HWND m_combo = nullptr;
};

TEST_F(PortDialogTest, TemplateIsTheDialogOfItsTable) {
    removal::DialogTemplate dialog;
    std::string error;
    ASSERT_TRUE(removal::ReadDialogTemplate(ProgramPath(), 131, &dialog, &error)) << error;

    // No system menu, so no close box.
    EXPECT_EQ(dialog.style, kFrameStyle) << std::hex << dialog.style;
    EXPECT_EQ(dialog.exStyle, static_cast<DWORD>(WS_EX_APPWINDOW)) << std::hex << dialog.exStyle;
    EXPECT_EQ(dialog.caption, kMainCaption);
    EXPECT_EQ((uidriver::DialogRect{dialog.x, dialog.y, dialog.width, dialog.height}),
              (uidriver::DialogRect{0, 0, 316, 211}));
    EXPECT_EQ(dialog.pointSize, 8);
    EXPECT_EQ(dialog.fontFace, "MS Shell Dlg");

    ASSERT_EQ(dialog.controls.size(), std::size(kPortControls));
    for (size_t i = 0; i < dialog.controls.size(); ++i) {
        const removal::TemplateControl& actual = dialog.controls[i];
        const ExpectedControl& expected = kPortControls[i];
        SCOPED_TRACE("control " + std::to_string(i) + ": id " + std::to_string(actual.id) + " \"" +
                     actual.text + "\"");
        // Class names are matched without regard to case, as the window manager does.
        EXPECT_EQ(::lstrcmpiA(actual.className.c_str(), expected.className), 0) << actual.className;
        EXPECT_EQ(actual.id, expected.id);
        EXPECT_EQ(actual.text, expected.text != nullptr ? expected.text : kBannerResource);
        EXPECT_EQ(actual.style, expected.style)
            << std::hex << "actual 0x" << actual.style << ", expected 0x" << expected.style;
        EXPECT_EQ(actual.exStyle, 0u);
        EXPECT_EQ((uidriver::DialogRect{actual.x, actual.y, actual.width, actual.height}), expected.at);
    }
}

TEST_F(PortDialogTest, OpensInPlaceOfTheMainWindowAsItsTemplateSays) {
    ASSERT_NO_FATAL_FAILURE(OpenPortDialog());

    EXPECT_EQ(VisibleWindows(), std::vector<HWND>{m_dialog});
    EXPECT_EQ(uidriver::CaptionOf(m_dialog), kMainCaption);
    const DWORD style = static_cast<DWORD>(::GetWindowLongPtrA(m_dialog, GWL_STYLE));
    EXPECT_EQ(style & (kFrameStyle | WS_VISIBLE), kFrameStyle | WS_VISIBLE) << std::hex << style;
    EXPECT_EQ(style & (WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_THICKFRAME | WS_CHILD), 0u)
        << std::hex << style;
    EXPECT_NE(::GetWindowLongPtrA(m_dialog, GWL_EXSTYLE) & WS_EX_APPWINDOW, 0);
    const uidriver::DialogRect client = uidriver::ClientRectInUnits(m_dialog, units());
    EXPECT_EQ(client.width, 316);
    EXPECT_EQ(client.height, 211);

    const std::vector<uidriver::ControlInfo> controls = uidriver::ListControls(m_dialog, units());
    ASSERT_EQ(controls.size(), std::size(kPortControls));
    for (size_t i = 0; i < controls.size(); ++i) {
        const uidriver::ControlInfo& actual = controls[i];
        const ExpectedControl& expected = kPortControls[i];
        SCOPED_TRACE("control " + std::to_string(i) + ": " + uidriver::Describe(actual));
        EXPECT_EQ(actual.className, expected.className);
        EXPECT_EQ(actual.id, expected.id);
        EXPECT_TRUE(actual.visible);
        EXPECT_EQ(actual.units.x, expected.at.x);
        EXPECT_EQ(actual.units.y, expected.at.y);
        if (expected.text == nullptr) {
            EXPECT_EQ(actual.style, expected.style) << std::hex << actual.style;
            EXPECT_EQ(actual.pixels.right - actual.pixels.left, kBannerWidthPixels);
            EXPECT_EQ(actual.pixels.bottom - actual.pixels.top, kBannerHeightPixels);
        } else if (expected.id == kPortComboId) {
            // The combo box hands its scroll bar to its list and is as high as its edit field while closed.
            EXPECT_EQ(actual.style, expected.style & ~WS_VSCROLL) << std::hex << actual.style;
            EXPECT_EQ(actual.units.width, expected.at.width);
        } else {
            EXPECT_EQ(actual.text, expected.text);
            EXPECT_EQ(actual.style, expected.style) << std::hex << actual.style;
            EXPECT_EQ(actual.units.width, expected.at.width);
            EXPECT_EQ(actual.units.height, expected.at.height);
        }
    }
    const HWND list = FindDropDownList(processId());
    ASSERT_NE(list, nullptr) << "no single drop-down list of the combo box";
    EXPECT_NE(::GetWindowLongPtrA(list, GWL_STYLE) & WS_VSCROLL, 0);

    // OK is the default button and has the focus: Enter confirms the preselected port.
    int defaultButton = 0;
    ASSERT_TRUE(uidriver::QueryDefaultButton(m_dialog, &defaultButton));
    EXPECT_EQ(defaultButton, IDOK);
    EXPECT_EQ(FocusedWindowOf(m_dialog), ::GetDlgItem(m_dialog, IDOK));
}

TEST_F(PortDialogTest, ListsThePortsSortedInUpperCaseAndPreselectsTheFirst) {
    std::vector<std::unique_ptr<ScopedPort>> ports;
    for (const char* name : kAddedPorts)
        ports.push_back(std::make_unique<ScopedPort>(name));
    ASSERT_NO_FATAL_FAILURE(OpenPortDialog());

    std::vector<std::string> listed;
    ASSERT_TRUE(ReadPortList(m_combo, &listed));
    EXPECT_EQ(listed, kListedPorts);
    // The first one in the list, though it was enumerated late.
    int selected = -1;
    ASSERT_TRUE(QuerySelectedIndex(m_combo, &selected));
    EXPECT_EQ(selected, 0);
    EXPECT_EQ(EditText(), kListedPorts.front());
}

TEST_F(PortDialogTest, TakesExactlyTwentyCharactersAsThePortInUpperCase) {
    ASSERT_NO_FATAL_FAILURE(OpenPortDialog());
    ASSERT_TRUE(uidriver::SetText(m_combo, "usb-port-0123456789x"));
    EXPECT_EQ(EditText(), "USB-PORT-0123456789X");

    ASSERT_TRUE(uidriver::PostClick(m_dialog, IDOK));
    ProgressWatch watch;
    ASSERT_TRUE(WatchRunToCompletion(&watch));
    EXPECT_TRUE(StagedTemplatesMatch("72", "576", "USB-PORT-0123456789X"));
    DWORD exitCode = 1;
    ASSERT_TRUE(FinishAndExit(watch.window, &exitCode));
    EXPECT_EQ(exitCode, 0u);
}

struct RefusedText {
    const char* what;
    std::string typed;
    std::string shown; // after the edit field's upper-casing
    const char* message;
};

const char kTooLongMessage[] = "Enter no more than 20 characters.";

TEST_F(PortDialogTest, RefusesTooLongTextsAndCommandCharactersAndStaysOpen) {
    const RefusedText refused[] = {
        {"21 characters", "usb-port-0123456789xy", "USB-PORT-0123456789XY", kTooLongMessage},
        {"ampersand", "LPT1:&del", "LPT1:&DEL", kUnsafePortMessage},
        {"pipe", "LPT1:|more", "LPT1:|MORE", kUnsafePortMessage},
        {"less than", "LPT1:<x", "LPT1:<X", kUnsafePortMessage},
        {"greater than", "LPT1:>x", "LPT1:>X", kUnsafePortMessage},
        {"caret", "LPT1:^", "LPT1:^", kUnsafePortMessage},
        {"percent", "%windir%", "%WINDIR%", kUnsafePortMessage},
        {"double quote", "\"LPT1:\"", "\"LPT1:\"", kUnsafePortMessage},
        {"tab", "LPT1:\tX", "LPT1:\tX", kUnsafePortMessage},
        {"control character", "LPT1:\x01", "LPT1:\x01", kUnsafePortMessage},
    };
    ASSERT_NO_FATAL_FAILURE(OpenPortDialog());
    for (const RefusedText& text : refused) {
        SCOPED_TRACE(text.what);
        ASSERT_NO_FATAL_FAILURE(EnterAndConfirm(text.typed));
        ASSERT_NO_FATAL_FAILURE(ExpectRefused(text.message, text.shown));
    }

    ASSERT_TRUE(uidriver::PostClick(m_dialog, IDCANCEL));
    ASSERT_NO_FATAL_FAILURE(ExpectBackAtTheMainWindow());
}

// A typed or pasted look-alike ("ＬＰＴ１：" in fullwidth letters) is not taken for the port it resembles:
// read through the code page's best-fit table it would be "LPT1:" and accepted.
TEST_F(PortDialogTest, RefusesALookAlikeOfAnAllowedPortName) {
    ASSERT_NO_FATAL_FAILURE(OpenPortDialog());
    const wchar_t lookAlike[] = L"\uFF2C\uFF30\uFF34\uFF11\uFF1A";
    DWORD_PTR result = 0;
    ASSERT_NE(::SendMessageTimeoutW(m_combo, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(lookAlike), SMTO_BLOCK,
                                    kWaitMs, &result),
              0);
    ASSERT_TRUE(uidriver::PostClick(m_dialog, IDOK));
    uidriver::MessageBoxInfo box;
    ASSERT_TRUE(WaitForMessageBox(&box));
    EXPECT_EQ(box.text, kUnsafePortMessage);
    ASSERT_TRUE(AnswerMessageBox(box, IDOK));
    EXPECT_TRUE(::IsWindowVisible(m_dialog));

    ASSERT_TRUE(uidriver::PostClick(m_dialog, IDCANCEL));
    ASSERT_NO_FATAL_FAILURE(ExpectBackAtTheMainWindow());
}

TEST_F(PortDialogTest, CancelAndAnEmptyTextBringBackTheMainWindowAndInstallOpensItAgain) {
    ASSERT_NO_FATAL_FAILURE(OpenPortDialog());
    const std::string preselected = EditText();
    ASSERT_FALSE(preselected.empty());

    ASSERT_TRUE(uidriver::PostClick(m_dialog, IDCANCEL));
    ASSERT_NO_FATAL_FAILURE(ExpectBackAtTheMainWindow());

    ASSERT_NO_FATAL_FAILURE(OpenAgain());
    EXPECT_EQ(EditText(), preselected);
    ASSERT_NO_FATAL_FAILURE(EnterAndConfirm(""));
    ASSERT_NO_FATAL_FAILURE(ExpectBackAtTheMainWindow());

    // The empty text is kept for the next showing, but the list's first entry is selected over it.
    ASSERT_NO_FATAL_FAILURE(OpenAgain());
    int selected = -1;
    ASSERT_TRUE(QuerySelectedIndex(m_combo, &selected));
    EXPECT_EQ(selected, 0);
    EXPECT_EQ(EditText(), preselected);
}

// A system that lists no port at all: the dialog's list is empty.
TEST_F(PortDialogTest, WithoutAPortListTheUserTypesThePortIntoTheEmptyEditField) {
    const ScopedEmptyPortList noPorts;
    ASSERT_NO_FATAL_FAILURE(OpenPortDialog());
    std::vector<std::string> listed;
    ASSERT_TRUE(ReadPortList(m_combo, &listed));
    EXPECT_EQ(listed, std::vector<std::string>{});
    EXPECT_EQ(EditText(), "");

    ASSERT_TRUE(uidriver::SetText(m_combo, "usb009"));
    ASSERT_TRUE(uidriver::PostClick(m_dialog, IDOK));
    ProgressWatch watch;
    ASSERT_TRUE(WatchRunToCompletion(&watch));
    EXPECT_TRUE(StagedTemplatesMatch("72", "576", "USB009"));
    DWORD exitCode = 1;
    ASSERT_TRUE(FinishAndExit(watch.window, &exitCode));
    EXPECT_EQ(exitCode, 0u);
}

// Without a port list the edit field holds the text kept from the last OK (selecting entry 0 of an empty
// list would clear it).
TEST_F(PortDialogTest, WithoutAPortListTheEditFieldShowsTheTextOfTheLastOk) {
    const ScopedEmptyPortList noPorts;
    ASSERT_NO_FATAL_FAILURE(OpenPortDialog());
    // A refused OK has taken the text all the same; Cancel leaves it as it is.
    ASSERT_NO_FATAL_FAILURE(EnterAndConfirm("usb-port-0123456789xy"));
    ASSERT_NO_FATAL_FAILURE(ExpectRefused(kTooLongMessage, "USB-PORT-0123456789XY"));
    ASSERT_TRUE(uidriver::PostClick(m_dialog, IDCANCEL));
    ASSERT_NO_FATAL_FAILURE(ExpectBackAtTheMainWindow());
    ASSERT_NO_FATAL_FAILURE(OpenAgain());
    EXPECT_EQ(EditText(), "USB-PORT-0123456789XY");
}

} // namespace
} // namespace install
} // namespace e2e
