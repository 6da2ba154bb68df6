// CWinApp: the one application object. WinMain (toolkit/AppMain.cpp) hands control to its InitInstance.
#pragma once

#include "toolkit/Wnd.h"

#include <string>

class CWinApp {
public:
    CWinApp();
    CWinApp(const CWinApp&) = delete;
    CWinApp& operator=(const CWinApp&) = delete;
    virtual ~CWinApp();

    // Runs the program. The application ends after it (with ExitInstance) whatever it answers: this toolkit
    // has no message loop of its own.
    virtual BOOL InitInstance() = 0;
    // The process exit code when the application ends without a message loop of its own.
    virtual int ExitInstance() = 0;

    HICON LoadIcon(UINT resourceId) const;

    HINSTANCE m_hInstance = nullptr;
    CWnd* m_pMainWnd = nullptr;
    // The executable's file name without its extension; the title of every message box.
    std::string m_strAppName;
};

CWinApp* AfxGetApp();
