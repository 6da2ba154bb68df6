// The application object: start-up runs the main dialog modally, or with switches one unattended action; its
// end is the program's end.
#pragma once

#include "toolkit/WinApp.h"

class CBrovalinPrintInstallerApp : public CWinApp {
public:
    BOOL InitInstance() override;
    int ExitInstance() override { return m_nExitCode; }

private:
    // The exit code of a run started with switches; the interactive program ends with 0 here.
    int m_nExitCode = 0;
};

extern CBrovalinPrintInstallerApp theApp;
