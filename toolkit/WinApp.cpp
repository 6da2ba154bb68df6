#include "toolkit/WinApp.h"

namespace {
// The single application object registers itself here at construction, before WinMain runs.
CWinApp* g_pApplication = nullptr;
} // namespace

CWinApp::CWinApp() {
    g_pApplication = this;
}

CWinApp::~CWinApp() {
    if (g_pApplication == this)
        g_pApplication = nullptr;
}

HICON CWinApp::LoadIcon(UINT resourceId) const {
    return ::LoadIconA(m_hInstance, MAKEINTRESOURCEA(resourceId));
}

CWinApp* AfxGetApp() {
    return g_pApplication;
}
