#include "toolkit/Wnd.h"

BOOL CWnd::DestroyWindow() {
    if (m_hWnd == nullptr)
        return FALSE;
    const HWND window = m_hWnd;
    const BOOL destroyed = ::DestroyWindow(window);
    // Controls attached to a dialog learn of their end here; the dialog itself clears its handle on
    // WM_NCDESTROY.
    m_hWnd = nullptr;
    return destroyed;
}
