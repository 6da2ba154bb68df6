// UiDriver: drives the windows of another process from outside, the way a user would, for the end-to-end
// tests and the uidriver command line. Clicks and keys are posted, never sent: a click can open a modal loop,
// and a sent message would then block the driver until that loop ends. Reads are sent with a bounded wait,
// because a program inside a one-second wait slice answers only at its next message pump.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace uidriver {

// How long a sent query may wait for the target's message pump.
constexpr DWORD kSendTimeoutMs = 5000;

// A rectangle in dialog units, as a dialog template gives it.
struct DialogRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};
bool operator==(const DialogRect& a, const DialogRect& b);
std::string ToString(const DialogRect& rect);

// Pixels per 4 horizontal and per 8 vertical dialog units.
struct DialogBaseUnits {
    int x = 0;
    int y = 0;
};

// The base units of a dialog with this template font (DS_SETFONT | DS_FIXEDSYS), measured with
// MapDialogRect on an invisible dialog of our own: MapDialogRect cannot reach a dialog of another process,
// and the same font on the same display gives the same units.
DialogBaseUnits MeasureBaseUnits(const wchar_t* fontFace = L"MS Shell Dlg", WORD pointSize = 8);
// Pixels back to dialog units. A length that the dialog manager could not have produced from any dialog
// unit value (a control that sized itself) gives the nearest value.
int HorizontalUnits(int pixels, const DialogBaseUnits& units);
int VerticalUnits(int pixels, const DialogBaseUnits& units);

struct WindowQuery {
    DWORD processId = 0;   // 0: any process
    std::string caption;   // empty: any caption
    std::string className; // empty: any class
    bool visibleOnly = true;
};
std::vector<HWND> FindTopLevelWindows(const WindowQuery& query);
// Polls until a matching window exists; nullptr when `timeoutMs` passes first.
HWND WaitForWindow(const WindowQuery& query, DWORD timeoutMs);
// True once the window is destroyed or hidden; false when `timeoutMs` passes first.
bool WaitUntilGone(HWND window, DWORD timeoutMs);

std::string ClassNameOf(HWND window);
// The text through WM_GETTEXT: GetWindowText of another process's control can return a stale copy.
bool ReadText(HWND window, std::string* text);
// The caption as the system keeps it (no message is sent, so a busy program cannot delay it).
std::string CaptionOf(HWND window);

struct ControlInfo {
    HWND window = nullptr;
    std::string className;
    int id = 0;
    std::string text;
    DWORD style = 0;
    DWORD exStyle = 0;
    bool visible = false;
    RECT pixels{};    // in the dialog's client coordinates
    DialogRect units; // the same, in dialog units
};
// The direct children of `dialog`, in the order the dialog manager created them (template order).
std::vector<ControlInfo> ListControls(HWND dialog, const DialogBaseUnits& units);
// The client area of `dialog` in dialog units.
DialogRect ClientRectInUnits(HWND dialog, const DialogBaseUnits& units);
// One line per control (and one for the window), for people reading a log.
std::string Describe(const ControlInfo& control);
std::string DescribeWindow(HWND dialog, const DialogBaseUnits& units);

bool PostClick(HWND dialog, int controlId);
// WM_COMMAND with BN_CLICKED, as the control would send it.
bool PostCommand(HWND dialog, int commandId);
// WM_KEYDOWN and WM_KEYUP to the control that has the focus in the dialog's thread (else the dialog), so the
// program's dialog manager sees them as a user's keys.
bool PostKey(HWND dialog, UINT virtualKey);
bool QueryCheck(HWND dialog, int controlId, int* state);
// Polls BM_GETCHECK until the control reports `state`; false when `timeoutMs` passes first.
bool WaitForCheck(HWND dialog, int controlId, int state, DWORD timeoutMs);
bool QueryProgress(HWND progressBar, int* position);
// The first progress bar among the dialog's controls, or nullptr.
HWND FindProgressBar(HWND dialog);
// The default push button's ID (DM_GETDEFID); false when the dialog reports none.
bool QueryDefaultButton(HWND dialog, int* controlId);
bool SetText(HWND window, const std::string& text);

// Message boxes: a dialog (#32770) whose text has control ID 65535 and whose icon has ID 1088.
constexpr int kMessageBoxTextId = 0xFFFF;
constexpr int kMessageBoxIconId = 1088;
enum class MessageBoxIcon { None, Exclamation, Question, Information, Error, Unrecognised };
const char* IconName(MessageBoxIcon icon);

struct MessageBoxInfo {
    HWND window = nullptr;
    std::string title;
    std::string text;
    MessageBoxIcon icon = MessageBoxIcon::None;
    std::vector<int> buttons; // IDs of the visible push buttons, left to right
};

bool IsMessageBox(HWND window);
// A visible message box of `processId` (any process when 0); nullptr when `timeoutMs` passes first.
HWND WaitForMessageBox(DWORD processId, DWORD timeoutMs);
// Title, text, buttons and icon. The icon is recognised from the screen: its handle belongs to the other
// process and cannot be looked into from here.
bool ReadMessageBox(HWND box, MessageBoxInfo* info);
// None when the icon control holds no icon; otherwise compares its pixels with the standard icons drawn here,
// polling until the box has painted (at most `timeoutMs`).
MessageBoxIcon RecogniseIcon(HWND iconControl, DWORD timeoutMs = 3000);
// Presses the button as a user would (posted BM_CLICK).
bool AnswerMessageBox(HWND box, int buttonId);
// "IDOK", "IDYES", ... to the ID; 0 when unknown.
int ParseButtonId(const std::string& name);
const char* ButtonName(int id);

// The screen, or the window's rectangle of it, as a 24-bit BMP file.
bool SaveScreenshot(const std::string& path, HWND window = nullptr);

} // namespace uidriver
