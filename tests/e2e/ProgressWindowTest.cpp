// The progress window as a removal shows it: its template, the running state (the bar moves, no button and
// no completion text), the completed state (full bar, the two-line completion text and Finish) and the ways
// out of it, which all end the program with exit code 0 and never bring the main window back.
#include "tests/e2e/support/DialogTemplate.h"
#include "tests/e2e/support/RemovalSteps.h"
#include "tests/e2e/support/ScratchFiles.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace e2e {
namespace removal {
namespace {

constexpr int kStatic = -1;
constexpr DWORD kRunAllPassesMs = 120000;

struct ExpectedControl {
    const char* className;
    int id;
    const char* text; // nullptr: the banner picture, whose template text is its resource number
    DWORD style;      // without WS_VISIBLE, which the states switch
    uidriver::DialogRect at;
    bool visibleAtCreation;
};

const char kCompletionText[] = "Installation / Uninstallation Process Completed \n"
                               "You may need to restart the system for the drivers to work.";

// Template 130, control by control.
const ExpectedControl kProgressControls[] = {
    {"Button", IDOK, "Finish", WS_CHILD | WS_TABSTOP | BS_DEFPUSHBUTTON, {205, 184, 50, 14}, false},
    {"Button", IDCANCEL, "Exit", WS_CHILD | WS_TABSTOP | BS_PUSHBUTTON, {263, 184, 50, 14}, true},
    {"Static", kStatic, nullptr, WS_CHILD | SS_BITMAP, {7, 7, 93, 191}, true},
    // Segmented and horizontal: neither PBS_SMOOTH nor PBS_VERTICAL nor PBS_MARQUEE.
    {"msctls_progress32", kProgressBarId, "", WS_CHILD | WS_BORDER, {113, 84, 200, 14}, true},
    {"Static",
     kStatic,
     "Please wait while installation / uninstallation of the printer driver is in progress.",
     WS_CHILD | WS_GROUP | SS_LEFT,
     {113, 7, 200, 16},
     true},
    {"Static",
     kCompletionTextId,
     kCompletionText,
     WS_CHILD | WS_GROUP | SS_RIGHT,
     {113, 111, 200, 17},
     false},
};
constexpr char kBannerResource[] = "#129";
// A picture control takes the size of its bitmap, whatever the template says.
constexpr LONG kBannerWidthPixels = 140;
constexpr LONG kBannerHeightPixels = 308;

constexpr DWORD kFrameStyle = WS_POPUP | WS_CAPTION | DS_MODALFRAME | DS_SETFONT | DS_FIXEDSYS;

std::string ProgramPath() {
    const std::string configured = EnvironmentVariable("BROVALIN_E2E_PROGRAM");
    return ToWindowsPath(configured.empty() ? BROVALIN_E2E_DEFAULT_PROGRAM : configured);
}

enum class WindowState { Running, Completed };

// One way for the user to leave the completed window.
struct Leave {
    const char* name;
    bool (*press)(HWND progress);
};
void PrintTo(const Leave& leave, std::ostream* out) {
    *out << leave.name;
}
std::string NameOf(const ::testing::TestParamInfo<Leave>& info) {
    return info.param.name;
}

// The completed window is left by each Leave of the table.
class ProgressWindowTest : public RemovalFixture, public ::testing::WithParamInterface<Leave> {
protected:
    // Uninstall All from a fresh start, with each batch running `batchSeconds`.
    void OpenWithUninstallAll(int batchSeconds) {
        ASSERT_TRUE(StartProgram(batchSeconds, &m_main));
        ASSERT_TRUE(uidriver::PostClick(m_main, kUninstallAllButtonId));
        ASSERT_TRUE(WaitForProgressWindow(&m_progress));
    }

    // Every control of the template where it belongs, in the completed state. Reading the texts takes two
    // answers of the program per control, which a running program gives only once a second.
    void ExpectCompletedControls() {
        const std::vector<uidriver::ControlInfo> controls = uidriver::ListControls(m_progress, units());
        ASSERT_EQ(controls.size(), std::size(kProgressControls));
        for (size_t i = 0; i < controls.size(); ++i) {
            const uidriver::ControlInfo& actual = controls[i];
            const ExpectedControl& expected = kProgressControls[i];
            SCOPED_TRACE("control " + std::to_string(i) + ": " + uidriver::Describe(actual));
            EXPECT_EQ(actual.className, expected.className);
            EXPECT_EQ(actual.id, expected.id);
            if (expected.text != nullptr) {
                EXPECT_EQ(actual.text, expected.text);
            }
            // Under Wine the bar of a dialog comes out without WS_BORDER (one made by CreateWindowEx keeps
            // it): the template test checks that the border is asked for.
            EXPECT_EQ(actual.style & ~(WS_VISIBLE | WS_BORDER), expected.style & ~WS_BORDER)
                << std::hex << "actual 0x" << actual.style << ", expected 0x" << expected.style;
            EXPECT_EQ(actual.units.x, expected.at.x);
            EXPECT_EQ(actual.units.y, expected.at.y);
            if (expected.text == nullptr) {
                EXPECT_EQ(actual.pixels.right - actual.pixels.left, kBannerWidthPixels);
                EXPECT_EQ(actual.pixels.bottom - actual.pixels.top, kBannerHeightPixels);
            } else {
                EXPECT_EQ(actual.units.width, expected.at.width);
                EXPECT_EQ(actual.units.height, expected.at.height);
            }
            EXPECT_EQ(actual.visible, ShownIn(WindowState::Completed, expected));
        }
    }

    // Which controls show, in template order, looked at without a message to the program.
    void ExpectShownControls(WindowState state) {
        std::vector<bool> shown;
        for (HWND child = ::GetWindow(m_progress, GW_CHILD); child != nullptr;
             child = ::GetWindow(child, GW_HWNDNEXT))
            shown.push_back(::IsWindowVisible(child) != FALSE);
        std::vector<bool> expected;
        for (const ExpectedControl& control : kProgressControls)
            expected.push_back(ShownIn(state, control));
        EXPECT_EQ(shown, expected);
    }

    static bool ShownIn(WindowState state, const ExpectedControl& control) {
        switch (control.id) {
        case IDCANCEL: // only in the just-created state, which every sequence leaves at once
            return false;
        case IDOK:
        case kCompletionTextId:
            return state == WindowState::Completed;
        default:
            return true;
        }
    }

    int Position() {
        int position = -1;
        EXPECT_TRUE(uidriver::QueryProgress(::GetDlgItem(m_progress, kProgressBarId), &position));
        return position;
    }

    HWND m_main = nullptr;
    HWND m_progress = nullptr;
};

TEST_F(ProgressWindowTest, TemplateHasEveryControlAndShowsOnlyExitOfTheSwitchedOnesAtCreation) {
    DialogTemplate dialog;
    std::string error;
    ASSERT_TRUE(ReadDialogTemplate(ProgramPath(), 130, &dialog, &error)) << error;

    // Hidden until the program shows it, and no system menu, so no close box.
    EXPECT_EQ(dialog.style, kFrameStyle) << std::hex << dialog.style;
    EXPECT_EQ(dialog.exStyle, static_cast<DWORD>(WS_EX_APPWINDOW)) << std::hex << dialog.exStyle;
    EXPECT_EQ(dialog.caption, kMainCaption);
    EXPECT_EQ(dialog.x, 0);
    EXPECT_EQ(dialog.y, 0);
    EXPECT_EQ(dialog.width, 320);
    EXPECT_EQ(dialog.height, 205);
    EXPECT_EQ(dialog.pointSize, 8);
    EXPECT_EQ(dialog.fontFace, "MS Shell Dlg");

    ASSERT_EQ(dialog.controls.size(), std::size(kProgressControls));
    for (size_t i = 0; i < dialog.controls.size(); ++i) {
        const TemplateControl& actual = dialog.controls[i];
        const ExpectedControl& expected = kProgressControls[i];
        SCOPED_TRACE("control " + std::to_string(i) + ": id " + std::to_string(actual.id) + " \"" +
                     actual.text + "\"");
        // Class names are matched without regard to case, as the window manager does.
        EXPECT_EQ(::lstrcmpiA(actual.className.c_str(), expected.className), 0) << actual.className;
        EXPECT_EQ(actual.id, expected.id);
        EXPECT_EQ(actual.text, expected.text != nullptr ? expected.text : kBannerResource);
        const DWORD style = expected.style | (expected.visibleAtCreation ? WS_VISIBLE : 0);
        EXPECT_EQ(actual.style, style) << std::hex << "actual 0x" << actual.style << ", expected 0x" << style;
        EXPECT_EQ(actual.exStyle, 0u);
        EXPECT_EQ((uidriver::DialogRect{actual.x, actual.y, actual.width, actual.height}), expected.at);
    }
}

TEST_F(ProgressWindowTest, RunsWithoutButtonsAndCompletesWithTheTextAndFinish) {
    ASSERT_NO_FATAL_FAILURE(OpenWithUninstallAll(2));

    EXPECT_EQ(uidriver::CaptionOf(m_progress), kMainCaption);
    const DWORD style = static_cast<DWORD>(::GetWindowLongPtrA(m_progress, GWL_STYLE));
    EXPECT_EQ(style & (kFrameStyle | WS_VISIBLE), kFrameStyle | WS_VISIBLE) << std::hex << style;
    EXPECT_EQ(style & (WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_THICKFRAME | WS_CHILD), 0u)
        << std::hex << style;
    EXPECT_NE(::GetWindowLongPtrA(m_progress, GWL_EXSTYLE) & WS_EX_APPWINDOW, 0);
    const uidriver::DialogRect client = uidriver::ClientRectInUnits(m_progress, units());
    EXPECT_EQ(client.width, 320);
    EXPECT_EQ(client.height, 205);
    EXPECT_FALSE(::IsWindowVisible(m_main));

    // Nothing leaves the completed state: a position below 100 read after the controls were looked at
    // proves that they were seen running.
    {
        SCOPED_TRACE("running");
        // The window is shown just created, with Exit, and leaves that state with the first position; an
        // observer in another process can catch the instant between the two.
        const HWND exitButton = ::GetDlgItem(m_progress, IDCANCEL);
        for (int waited = 0; waited < 5000 && ::IsWindowVisible(exitButton); waited += 10)
            ::Sleep(10);
        ExpectShownControls(WindowState::Running);
        const int position = Position();
        EXPECT_GE(position, 0);
        EXPECT_LT(position, 100);
    }

    ProgressWatch watch;
    ASSERT_TRUE(WatchRunToCompletion(&watch, kRunAllPassesMs));
    for (const ProgressSample& sample : watch.samples) {
        SCOPED_TRACE("at " + std::to_string(sample.position));
        EXPECT_FALSE(sample.mainWindowShown);
        EXPECT_FALSE(sample.exitShown);
        if (sample.position < 100) {
            EXPECT_FALSE(sample.finishShown);
            EXPECT_FALSE(sample.completionTextShown);
        }
    }

    {
        SCOPED_TRACE("completed");
        ASSERT_NO_FATAL_FAILURE(ExpectCompletedControls());
        EXPECT_EQ(Position(), 100);
        int defaultButton = 0;
        ASSERT_TRUE(uidriver::QueryDefaultButton(m_progress, &defaultButton));
        EXPECT_EQ(defaultButton, IDOK);
    }

    ASSERT_TRUE(uidriver::PostClick(m_progress, IDOK));
    DWORD exitCode = 1;
    bool mainWindowShown = true;
    ASSERT_TRUE(WaitForExitWatchingMain(m_main, &exitCode, &mainWindowShown));
    EXPECT_EQ(exitCode, 0u);
    EXPECT_FALSE(mainWindowShown);
}

TEST_P(ProgressWindowTest, CompletedEndsTheProgramWithExitCodeZeroWithoutTheMainWindow) {
    ASSERT_NO_FATAL_FAILURE(OpenWithUninstallAll(0));
    ProgressWatch watch;
    ASSERT_TRUE(WatchRunToCompletion(&watch, kRunAllPassesMs));

    ASSERT_TRUE(GetParam().press(m_progress));
    DWORD exitCode = 1;
    bool mainWindowShown = true;
    ASSERT_TRUE(WaitForExitWatchingMain(m_main, &exitCode, &mainWindowShown));
    EXPECT_EQ(exitCode, 0u);
    EXPECT_FALSE(mainWindowShown);
}

INSTANTIATE_TEST_SUITE_P(
    Presses, ProgressWindowTest,
    ::testing::Values(
        Leave{"FinishButton", [](HWND progress) { return uidriver::PostClick(progress, IDOK); }},
        Leave{"EnterKey", [](HWND progress) { return uidriver::PostKey(progress, VK_RETURN); }},
        Leave{"EscapeKey", [](HWND progress) { return uidriver::PostKey(progress, VK_ESCAPE); }}),
    NameOf);

} // namespace
} // namespace removal
} // namespace e2e
