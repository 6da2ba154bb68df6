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

std::wstring ModuleFileName(HINSTANCE module) {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = ::GetModuleFileNameW(module, &path[0], static_cast<DWORD>(path.size()));
        if (length == 0)
            return std::wstring();
        if (length < path.size()) {
            path.resize(length);
            return path;
        }
        path.resize(path.size() * 2);
    }
}

CWinApp* AfxGetApp() {
    return g_pApplication;
}
