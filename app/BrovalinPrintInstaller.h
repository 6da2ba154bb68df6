// The application object: start-up runs the main dialog modally, or with switches one unattended action; its
// end is the program's end.
#pragma once

#include "toolkit/WinApp.h"

class CBrovalinPrintInstallerApp : public CWinApp {
public:
    BOOL InitInstance() override;
    int ExitInstance() override { return m_nExitCode; }

private:
    // The exit code of the run: the unattended action's, or the one the main dialog ended with.
    int m_nExitCode = 0;
};

extern CBrovalinPrintInstallerApp theApp;
