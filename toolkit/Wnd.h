// CWnd: a window handle with the few thin operations the dialogs use. Owns nothing.
#pragma once

#include <windows.h>

#include <commctrl.h>

class CWnd {
public:
    CWnd() = default;
    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;
    virtual ~CWnd() = default;

    HWND GetDlgItem(int id) const { return ::GetDlgItem(m_hWnd, id); }
    BOOL ShowWindow(int command) const { return ::ShowWindow(m_hWnd, command); }
    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const {
        return ::SendMessageA(m_hWnd, message, wParam, lParam);
    }
    // Controls attached to a dialog learn of their end here; the dialog itself clears its handle on
    // WM_NCDESTROY.
    BOOL DestroyWindow() {
        const BOOL destroyed = m_hWnd != nullptr && ::DestroyWindow(m_hWnd);
        m_hWnd = nullptr;
        return destroyed;
    }

    HWND m_hWnd = nullptr;
};

// A control inside a dialog, attached by data exchange.
class CProgressCtrl : public CWnd {
public:
    int SetPos(int position) const { return static_cast<int>(SendMessage(PBM_SETPOS, position, 0)); }
    int GetPos() const { return static_cast<int>(SendMessage(PBM_GETPOS, 0, 0)); }
};

class CComboBox : public CWnd {
public:
    int AddString(const char* text) const {
        return static_cast<int>(SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text)));
    }
    int SetCurSel(int index) const { return static_cast<int>(SendMessage(CB_SETCURSEL, index, 0)); }
    int GetCount() const { return static_cast<int>(SendMessage(CB_GETCOUNT, 0, 0)); }
};
