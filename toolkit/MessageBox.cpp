#include "toolkit/MessageBox.h"

#include "toolkit/WinApp.h"

UINT AddDefaultMessageIcon(UINT type) {
    if ((type & MB_ICONMASK) != 0)
        return type;
    switch (type & MB_TYPEMASK) {
    case MB_OK:
    case MB_OKCANCEL:
        return type | MB_ICONEXCLAMATION;
    case MB_YESNO:
    case MB_YESNOCANCEL:
        return type | MB_ICONQUESTION;
    default:
        return type;
    }
}

int AfxMessageBox(const char* text, UINT type, UINT /*helpContext: this program ships no help file*/) {
    const CWinApp* app = AfxGetApp();
    const char* title = app != nullptr ? app->m_strAppName.c_str() : "";
    // The window the user is working with owns the box, so it comes back to the front afterwards; the
    // main window only when it is on screen.
    HWND owner = ::GetActiveWindow();
    if (owner == nullptr && app != nullptr && app->m_pMainWnd != nullptr &&
        app->m_pMainWnd->m_hWnd != nullptr && ::IsWindowVisible(app->m_pMainWnd->m_hWnd))
        owner = app->m_pMainWnd->m_hWnd;
    return ::MessageBoxA(owner, text, title, AddDefaultMessageIcon(type));
}
