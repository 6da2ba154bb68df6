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

    // Runs the program. FALSE means: end the application now (after ExitInstance).
    virtual BOOL InitInstance();
    // The process exit code when the application ends without a message loop of its own.
    virtual int ExitInstance();

    // This program keeps no settings: the key is only remembered.
    void SetRegistryKey(const char* key);
    HICON LoadIcon(UINT resourceId) const;

    HINSTANCE m_hInstance = nullptr;
    CWnd* m_pMainWnd = nullptr;
    // The executable's file name without its extension; the title of every message box.
    std::string m_strAppName;
    std::string m_strRegistryKey;
};

// The application class with the extended base's constructor flag; nothing more is needed here.
class CWinAppEx : public CWinApp {
public:
    explicit CWinAppEx(BOOL resourceSmartUpdate = FALSE) : m_bResourceSmartUpdate(resourceSmartUpdate) {}
    BOOL m_bResourceSmartUpdate;
};

CWinApp* AfxGetApp();
// Kept for the start-up order the program follows; this toolkit hosts no ActiveX controls.
void AfxEnableControlContainer();
