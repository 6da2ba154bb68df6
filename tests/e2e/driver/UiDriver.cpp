// UiDriver: finding, reading and pressing another process's windows.
#include "tests/e2e/driver/UiDriver.h"

#include <commctrl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace uidriver {
namespace {

constexpr DWORD kPollIntervalMs = 50;

// RAII for the GDI objects of a capture.
struct ScreenDc {
    HDC dc = ::GetDC(nullptr);
    ~ScreenDc() {
        if (dc != nullptr)
            ::ReleaseDC(nullptr, dc);
    }
};
struct MemoryDc {
    HDC dc = ::CreateCompatibleDC(nullptr);
    ~MemoryDc() {
        if (dc != nullptr)
            ::DeleteDC(dc);
    }
};

// A top-down 32-bit picture whose pixels we can read directly.
class Picture {
public:
    Picture(int width, int height) : m_width(width), m_height(height) {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(info.bmiHeader);
        info.bmiHeader.biWidth = width;
        info.bmiHeader.biHeight = -height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        void* bits = nullptr;
        m_bitmap = ::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        m_bits = static_cast<const DWORD*>(bits);
        if (m_bitmap != nullptr)
            m_previous = ::SelectObject(m_dc.dc, m_bitmap);
    }
    ~Picture() {
        if (m_bitmap != nullptr) {
            ::SelectObject(m_dc.dc, m_previous);
            ::DeleteObject(m_bitmap);
        }
    }
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;

    bool ok() const { return m_bitmap != nullptr; }
    HDC dc() const { return m_dc.dc; }
    int width() const { return m_width; }
    int height() const { return m_height; }
    DWORD pixel(int x, int y) const { return m_bits[y * m_width + x] & 0xFFFFFF; }
    bool CaptureScreen(int left, int top) {
        ::GdiFlush();
        ScreenDc screen;
        const bool copied = ::BitBlt(dc(), 0, 0, m_width, m_height, screen.dc, left, top, SRCCOPY) != FALSE;
        ::GdiFlush();
        return copied;
    }

private:
    MemoryDc m_dc;
    int m_width;
    int m_height;
    HBITMAP m_bitmap = nullptr;
    HGDIOBJ m_previous = nullptr;
    const DWORD* m_bits = nullptr;
};

struct EnumState {
    const WindowQuery* query;
    std::vector<HWND>* found;
};

BOOL CALLBACK CollectTopLevel(HWND window, LPARAM parameter) {
    const EnumState& state = *reinterpret_cast<const EnumState*>(parameter);
    const WindowQuery& query = *state.query;
    if (query.visibleOnly && !::IsWindowVisible(window))
        return TRUE;
    if (query.processId != 0) {
        DWORD owner = 0;
        ::GetWindowThreadProcessId(window, &owner);
        if (owner != query.processId)
            return TRUE;
    }
    if (!query.className.empty() && ClassNameOf(window) != query.className)
        return TRUE;
    if (!query.caption.empty() && CaptionOf(window) != query.caption)
        return TRUE;
    state.found->push_back(window);
    return TRUE;
}

// The dialog-unit value whose pixel length the dialog manager computes as MulDiv(units, base, perBase).
int PixelsToUnits(int pixels, int base, int perBase) {
    if (base <= 0)
        return 0;
    const int estimate = ::MulDiv(pixels, perBase, base);
    for (int candidate = estimate - 1; candidate <= estimate + 1; ++candidate) {
        if (::MulDiv(candidate, base, perBase) == pixels)
            return candidate;
    }
    return estimate;
}

bool SendQuery(HWND window, UINT message, WPARAM wParam, LPARAM lParam, DWORD_PTR* answer) {
    return ::SendMessageTimeoutA(window, message, wParam, lParam, SMTO_ABORTIFHUNG, kSendTimeoutMs, answer) !=
           0;
}

std::string Hex(DWORD value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08lX", static_cast<unsigned long>(value));
    return text;
}

// Control characters and bytes beyond ASCII as \xNN, so a log line stays one readable line.
std::string Printable(const std::string& text) {
    std::string shown;
    for (const unsigned char c : text) {
        if (c >= 0x20 && c < 0x7F) {
            shown += static_cast<char>(c);
        } else {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
            shown += escaped;
        }
    }
    return shown;
}

// The icons a message box can show, as this process draws them.
struct StandardIcon {
    MessageBoxIcon kind;
    LPCSTR resource;
};
const StandardIcon kStandardIcons[] = {{MessageBoxIcon::Exclamation, IDI_EXCLAMATION},
                                       {MessageBoxIcon::Question, IDI_QUESTION},
                                       {MessageBoxIcon::Information, IDI_ASTERISK},
                                       {MessageBoxIcon::Error, IDI_HAND}};

// A DIB pixel holds red in its third byte, a COLORREF in its first.
COLORREF ToColorRef(DWORD pixel) {
    return RGB((pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF, pixel & 0xFF);
}

bool SimilarColour(DWORD a, DWORD b) {
    for (int shift = 0; shift < 24; shift += 8) {
        const int ca = static_cast<int>((a >> shift) & 0xFF);
        const int cb = static_cast<int>((b >> shift) & 0xFF);
        if (std::abs(ca - cb) > 24)
            return false;
    }
    return true;
}

// How many pixels of `captured` differ from `icon` drawn over the captured background colour.
long CountDifferences(const Picture& captured, LPCSTR iconResource) {
    Picture drawn(captured.width(), captured.height());
    const HICON icon = ::LoadIconA(nullptr, iconResource);
    if (!drawn.ok() || icon == nullptr)
        return -1;
    // The corner of an icon is transparent: it shows the background the icon was drawn on.
    const HBRUSH background = ::CreateSolidBrush(ToColorRef(captured.pixel(0, 0)));
    const RECT all{0, 0, captured.width(), captured.height()};
    ::FillRect(drawn.dc(), &all, background);
    ::DeleteObject(background);
    ::DrawIconEx(drawn.dc(), 0, 0, icon, captured.width(), captured.height(), 0, nullptr, DI_NORMAL);
    ::GdiFlush();
    long differences = 0;
    for (int y = 0; y < captured.height(); ++y) {
        for (int x = 0; x < captured.width(); ++x) {
            if (!SimilarColour(captured.pixel(x, y), drawn.pixel(x, y)))
                ++differences;
        }
    }
    return differences;
}

bool WriteBmp(const std::string& path, const Picture& picture) {
    const int width = picture.width();
    const int height = picture.height();
    const int rowBytes = (width * 3 + 3) & ~3;
    BITMAPFILEHEADER file{};
    BITMAPINFOHEADER header{};
    header.biSize = sizeof header;
    header.biWidth = width;
    header.biHeight = height; // bottom-up rows
    header.biPlanes = 1;
    header.biBitCount = 24;
    header.biCompression = BI_RGB;
    header.biSizeImage = static_cast<DWORD>(rowBytes * height);
    file.bfType = 0x4D42; // "BM"
    file.bfOffBits = sizeof file + sizeof header;
    file.bfSize = file.bfOffBits + header.biSizeImage;

    std::unique_ptr<FILE, int (*)(FILE*)> out(std::fopen(path.c_str(), "wb"), &std::fclose);
    if (!out)
        return false;
    std::fwrite(&file, sizeof file, 1, out.get());
    std::fwrite(&header, sizeof header, 1, out.get());
    std::vector<unsigned char> row(static_cast<size_t>(rowBytes), 0);
    for (int y = height - 1; y >= 0; --y) {
        for (int x = 0; x < width; ++x) {
            const DWORD pixel = picture.pixel(x, y);
            row[static_cast<size_t>(x) * 3 + 0] = static_cast<unsigned char>(pixel & 0xFF);
            row[static_cast<size_t>(x) * 3 + 1] = static_cast<unsigned char>((pixel >> 8) & 0xFF);
            row[static_cast<size_t>(x) * 3 + 2] = static_cast<unsigned char>((pixel >> 16) & 0xFF);
        }
        std::fwrite(row.data(), row.size(), 1, out.get());
    }
    return std::ferror(out.get()) == 0;
}

struct NamedButton {
    int id;
    const char* name;
};
const NamedButton kButtonNames[] = {
    {IDOK, "IDOK"},       {IDCANCEL, "IDCANCEL"},     {IDABORT, "IDABORT"},
    {IDRETRY, "IDRETRY"}, {IDIGNORE, "IDIGNORE"},     {IDYES, "IDYES"},
    {IDNO, "IDNO"},       {IDTRYAGAIN, "IDTRYAGAIN"}, {IDCONTINUE, "IDCONTINUE"}};

} // namespace

bool operator==(const DialogRect& a, const DialogRect& b) {
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

std::string ToString(const DialogRect& rect) {
    char text[64];
    std::snprintf(text, sizeof text, "%d,%d %dx%d", rect.x, rect.y, rect.width, rect.height);
    return text;
}

DialogBaseUnits MeasureBaseUnits(const wchar_t* fontFace, WORD pointSize) {
    // An extended template with no controls: version, signature, help ID, styles, item count, position,
    // size, no menu, the default class, no title, then the font.
    std::vector<WORD> words = {1,
                               0xFFFF,
                               0,
                               0,
                               0,
                               0,
                               LOWORD(DS_SETFONT | DS_FIXEDSYS | WS_POPUP),
                               HIWORD(DS_SETFONT | DS_FIXEDSYS | WS_POPUP),
                               0,
                               0,
                               0,
                               0,
                               10,
                               10,
                               0,
                               0,
                               0};
    words.push_back(pointSize);
    words.push_back(0);      // weight: the template's default
    words.push_back(0x0100); // not italic; character set 1 (the default set)
    for (const wchar_t* c = fontFace; *c != L'\0'; ++c)
        words.push_back(static_cast<WORD>(*c));
    words.push_back(0);

    DialogBaseUnits units;
    const HWND probe = ::CreateDialogIndirectParamW(
        ::GetModuleHandleW(nullptr), reinterpret_cast<LPCDLGTEMPLATEW>(words.data()), nullptr,
        [](HWND, UINT, WPARAM, LPARAM) -> INT_PTR { return FALSE; }, 0);
    if (probe == nullptr)
        return units;
    RECT rect{0, 0, 4, 8};
    if (::MapDialogRect(probe, &rect)) {
        units.x = rect.right;
        units.y = rect.bottom;
    }
    ::DestroyWindow(probe);
    return units;
}

int HorizontalUnits(int pixels, const DialogBaseUnits& units) {
    return PixelsToUnits(pixels, units.x, 4);
}
int VerticalUnits(int pixels, const DialogBaseUnits& units) {
    return PixelsToUnits(pixels, units.y, 8);
}

std::vector<HWND> FindTopLevelWindows(const WindowQuery& query) {
    std::vector<HWND> found;
    EnumState state{&query, &found};
    ::EnumWindows(CollectTopLevel, reinterpret_cast<LPARAM>(&state));
    return found;
}

HWND WaitForWindow(const WindowQuery& query, DWORD timeoutMs) {
    const ULONGLONG deadline = ::GetTickCount64() + timeoutMs;
    for (;;) {
        const std::vector<HWND> found = FindTopLevelWindows(query);
        if (!found.empty())
            return found.front();
        if (::GetTickCount64() >= deadline)
            return nullptr;
        ::Sleep(kPollIntervalMs);
    }
}

bool WaitUntilGone(HWND window, DWORD timeoutMs) {
    const ULONGLONG deadline = ::GetTickCount64() + timeoutMs;
    for (;;) {
        if (!::IsWindow(window) || !::IsWindowVisible(window))
            return true;
        if (::GetTickCount64() >= deadline)
            return false;
        ::Sleep(kPollIntervalMs);
    }
}

std::string ClassNameOf(HWND window) {
    char name[256] = "";
    ::GetClassNameA(window, name, sizeof name);
    return name;
}

bool ReadText(HWND window, std::string* text) {
    DWORD_PTR length = 0;
    if (!SendQuery(window, WM_GETTEXTLENGTH, 0, 0, &length))
        return false;
    std::vector<char> buffer(length + 1, '\0');
    DWORD_PTR copied = 0;
    if (!SendQuery(window, WM_GETTEXT, buffer.size(), reinterpret_cast<LPARAM>(buffer.data()), &copied))
        return false;
    text->assign(buffer.data(), std::min<size_t>(copied, length));
    return true;
}

std::string CaptionOf(HWND window) {
    char caption[512] = "";
    ::GetWindowTextA(window, caption, sizeof caption);
    return caption;
}

std::vector<ControlInfo> ListControls(HWND dialog, const DialogBaseUnits& units) {
    std::vector<ControlInfo> controls;
    for (HWND child = ::GetWindow(dialog, GW_CHILD); child != nullptr;
         child = ::GetWindow(child, GW_HWNDNEXT)) {
        ControlInfo info;
        info.window = child;
        info.className = ClassNameOf(child);
        info.id = ::GetDlgCtrlID(child);
        ReadText(child, &info.text);
        info.style = static_cast<DWORD>(::GetWindowLongPtrA(child, GWL_STYLE));
        info.exStyle = static_cast<DWORD>(::GetWindowLongPtrA(child, GWL_EXSTYLE));
        info.visible = ::IsWindowVisible(child) != FALSE;
        ::GetWindowRect(child, &info.pixels);
        ::MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&info.pixels), 2);
        info.units.x = HorizontalUnits(info.pixels.left, units);
        info.units.y = VerticalUnits(info.pixels.top, units);
        info.units.width = HorizontalUnits(info.pixels.right - info.pixels.left, units);
        info.units.height = VerticalUnits(info.pixels.bottom - info.pixels.top, units);
        controls.push_back(info);
    }
    return controls;
}

DialogRect ClientRectInUnits(HWND dialog, const DialogBaseUnits& units) {
    RECT client{};
    ::GetClientRect(dialog, &client);
    DialogRect rect;
    rect.width = HorizontalUnits(client.right, units);
    rect.height = VerticalUnits(client.bottom, units);
    return rect;
}

std::string Describe(const ControlInfo& control) {
    char pixels[64];
    std::snprintf(pixels, sizeof pixels, " (pixels %ld,%ld %ldx%ld)", control.pixels.left, control.pixels.top,
                  control.pixels.right - control.pixels.left, control.pixels.bottom - control.pixels.top);
    return control.className + " id=" + std::to_string(control.id) + " text=\"" + Printable(control.text) +
           "\" style=" + Hex(control.style) + " exstyle=" + Hex(control.exStyle) +
           (control.visible ? " visible" : " hidden") + " at " + ToString(control.units) + pixels;
}

std::string DescribeWindow(HWND dialog, const DialogBaseUnits& units) {
    DWORD processId = 0;
    ::GetWindowThreadProcessId(dialog, &processId);
    return ClassNameOf(dialog) + " caption=\"" + CaptionOf(dialog) + "\" pid=" + std::to_string(processId) +
           " style=" + Hex(static_cast<DWORD>(::GetWindowLongPtrA(dialog, GWL_STYLE))) +
           " exstyle=" + Hex(static_cast<DWORD>(::GetWindowLongPtrA(dialog, GWL_EXSTYLE))) +
           (::IsWindowVisible(dialog) ? " visible" : " hidden") +
           (::IsWindowEnabled(dialog) ? "" : " disabled") + " client " +
           ToString(ClientRectInUnits(dialog, units)) + " (base units " + std::to_string(units.x) + "x" +
           std::to_string(units.y) + ")";
}

bool PostClick(HWND dialog, int controlId) {
    const HWND control = ::GetDlgItem(dialog, controlId);
    return control != nullptr && ::PostMessageA(control, BM_CLICK, 0, 0) != FALSE;
}

bool PostCommand(HWND dialog, int commandId) {
    const HWND control = ::GetDlgItem(dialog, commandId);
    return ::PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(commandId, BN_CLICKED),
                          reinterpret_cast<LPARAM>(control)) != FALSE;
}

bool PostKey(HWND dialog, UINT virtualKey) {
    HWND target = dialog;
    GUITHREADINFO thread{};
    thread.cbSize = sizeof thread;
    if (::GetGUIThreadInfo(::GetWindowThreadProcessId(dialog, nullptr), &thread) &&
        thread.hwndFocus != nullptr && (thread.hwndFocus == dialog || ::IsChild(dialog, thread.hwndFocus)))
        target = thread.hwndFocus;
    const LPARAM scan = static_cast<LPARAM>(::MapVirtualKeyA(virtualKey, MAPVK_VK_TO_VSC)) << 16;
    const LPARAM down = 1 | scan;
    const LPARAM up = down | (LPARAM{1} << 30) | (LPARAM{1} << 31);
    return ::PostMessageA(target, WM_KEYDOWN, virtualKey, down) != FALSE &&
           ::PostMessageA(target, WM_KEYUP, virtualKey, up) != FALSE;
}

bool QueryCheck(HWND dialog, int controlId, int* state) {
    const HWND control = ::GetDlgItem(dialog, controlId);
    DWORD_PTR answer = 0;
    if (control == nullptr || !SendQuery(control, BM_GETCHECK, 0, 0, &answer))
        return false;
    *state = static_cast<int>(answer);
    return true;
}

bool WaitForCheck(HWND dialog, int controlId, int state, DWORD timeoutMs) {
    const ULONGLONG deadline = ::GetTickCount64() + timeoutMs;
    for (;;) {
        int current = -1;
        if (QueryCheck(dialog, controlId, &current) && current == state)
            return true;
        if (::GetTickCount64() >= deadline)
            return false;
        ::Sleep(kPollIntervalMs);
    }
}

bool QueryProgress(HWND progressBar, int* position) {
    DWORD_PTR answer = 0;
    if (progressBar == nullptr || !SendQuery(progressBar, PBM_GETPOS, 0, 0, &answer))
        return false;
    *position = static_cast<int>(answer);
    return true;
}

HWND FindProgressBar(HWND dialog) {
    for (HWND child = ::GetWindow(dialog, GW_CHILD); child != nullptr;
         child = ::GetWindow(child, GW_HWNDNEXT)) {
        if (ClassNameOf(child) == PROGRESS_CLASSA)
            return child;
    }
    return nullptr;
}

bool QueryDefaultButton(HWND dialog, int* controlId) {
    DWORD_PTR answer = 0;
    if (!SendQuery(dialog, DM_GETDEFID, 0, 0, &answer) || HIWORD(answer) != DC_HASDEFID)
        return false;
    *controlId = LOWORD(answer);
    return true;
}

bool SetText(HWND window, const std::string& text) {
    DWORD_PTR answer = 0;
    return SendQuery(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()), &answer) &&
           answer == TRUE;
}

const char* IconName(MessageBoxIcon icon) {
    switch (icon) {
    case MessageBoxIcon::None:
        return "none";
    case MessageBoxIcon::Exclamation:
        return "exclamation";
    case MessageBoxIcon::Question:
        return "question";
    case MessageBoxIcon::Information:
        return "information";
    case MessageBoxIcon::Error:
        return "error";
    case MessageBoxIcon::Unrecognised:
        break;
    }
    return "unrecognised";
}

bool IsMessageBox(HWND window) {
    if (ClassNameOf(window) != "#32770" || (::GetWindowLongPtrA(window, GWL_STYLE) & WS_CHILD) != 0)
        return false;
    const HWND text = ::GetDlgItem(window, kMessageBoxTextId);
    return text != nullptr && ClassNameOf(text) == "Static";
}

HWND WaitForMessageBox(DWORD processId, DWORD timeoutMs) {
    const ULONGLONG deadline = ::GetTickCount64() + timeoutMs;
    WindowQuery query;
    query.processId = processId;
    query.className = "#32770";
    for (;;) {
        for (HWND window : FindTopLevelWindows(query)) {
            if (IsMessageBox(window))
                return window;
        }
        if (::GetTickCount64() >= deadline)
            return nullptr;
        ::Sleep(kPollIntervalMs);
    }
}

bool ReadMessageBox(HWND box, MessageBoxInfo* info) {
    if (!IsMessageBox(box))
        return false;
    info->window = box;
    info->title = CaptionOf(box);
    if (!ReadText(::GetDlgItem(box, kMessageBoxTextId), &info->text))
        return false;
    std::vector<std::pair<LONG, int>> buttons;
    for (HWND child = ::GetWindow(box, GW_CHILD); child != nullptr; child = ::GetWindow(child, GW_HWNDNEXT)) {
        if (ClassNameOf(child) != "Button" || !::IsWindowVisible(child))
            continue;
        RECT rect{};
        ::GetWindowRect(child, &rect);
        buttons.emplace_back(rect.left, ::GetDlgCtrlID(child));
    }
    std::sort(buttons.begin(), buttons.end());
    info->buttons.clear();
    for (const auto& button : buttons)
        info->buttons.push_back(button.second);
    const HWND icon = ::GetDlgItem(box, kMessageBoxIconId);
    info->icon = icon != nullptr && ::IsWindowVisible(icon) ? RecogniseIcon(icon) : MessageBoxIcon::None;
    return true;
}

MessageBoxIcon RecogniseIcon(HWND iconControl, DWORD timeoutMs) {
    // A box without an icon keeps its icon control, empty.
    DWORD_PTR icon = 0;
    if (SendQuery(iconControl, STM_GETICON, 0, 0, &icon) && icon == 0)
        return MessageBoxIcon::None;
    const ULONGLONG deadline = ::GetTickCount64() + timeoutMs;
    for (;;) {
        RECT rect{};
        ::GetWindowRect(iconControl, &rect);
        const int width = rect.right - rect.left;
        const int height = rect.bottom - rect.top;
        if (width > 0 && height > 0) {
            Picture captured(width, height);
            if (captured.ok() && captured.CaptureScreen(rect.left, rect.top)) {
                MessageBoxIcon best = MessageBoxIcon::Unrecognised;
                long bestDifferences = -1;
                for (const StandardIcon& candidate : kStandardIcons) {
                    const long differences = CountDifferences(captured, candidate.resource);
                    if (differences >= 0 && (bestDifferences < 0 || differences < bestDifferences)) {
                        bestDifferences = differences;
                        best = candidate.kind;
                    }
                }
                // A few pixels may differ where the icon's soft edge meets a background that is not plain.
                if (bestDifferences >= 0 && bestDifferences * 50 <= static_cast<long>(width) * height)
                    return best;
            }
        }
        if (::GetTickCount64() >= deadline)
            return MessageBoxIcon::Unrecognised;
        ::Sleep(kPollIntervalMs);
    }
}

bool AnswerMessageBox(HWND box, int buttonId) {
    return IsMessageBox(box) && PostClick(box, buttonId);
}

int ParseButtonId(const std::string& name) {
    for (const NamedButton& button : kButtonNames) {
        if (name == button.name)
            return button.id;
    }
    return 0;
}

const char* ButtonName(int id) {
    for (const NamedButton& button : kButtonNames) {
        if (id == button.id)
            return button.name;
    }
    return "?";
}

bool SaveScreenshot(const std::string& path, HWND window) {
    RECT rect{0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
    if (window != nullptr && !::GetWindowRect(window, &rect))
        return false;
    Picture picture(rect.right - rect.left, rect.bottom - rect.top);
    return picture.ok() && picture.CaptureScreen(rect.left, rect.top) && WriteBmp(path, picture);
}

} // namespace uidriver
