// The application object: start-up runs the main dialog modally; its end is the program's end.
#pragma once

#include "toolkit/WinApp.h"

class CBrovalinPrintInstallerApp : public CWinApp {
public:
    BOOL InitInstance() override;
};

extern CBrovalinPrintInstallerApp theApp;
