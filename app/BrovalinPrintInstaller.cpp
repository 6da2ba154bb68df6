#include "app/BrovalinPrintInstaller.h"

#include "app/BrovalinPrintInstallerDlg.h"
#include "app/UnattendedMode.h"
#include "dialogs/PrinterInstallProgress.h"
#include "dialogs/PrinterPortSelection.h"
#include "platform/Win32SystemServices.h"
#include "unattended/CommandLineSplit.h"

#include <commctrl.h>

static_assert(sizeof(INITCOMMONCONTROLSEX) == 8, "INITCOMMONCONTROLSEX is 8 bytes");

// The three global objects, defined in this one file so that they are constructed in this order.
CBrovalinPrintInstallerApp theApp;
CPrinterPortSelection g_dlgPortSelection;
CPrinterInstallProgress g_dlgProgress;

CBrovalinPrintInstallerApp::CBrovalinPrintInstallerApp() : CWinAppEx(TRUE) {}

BOOL CBrovalinPrintInstallerApp::InitInstance() {
    INITCOMMONCONTROLSEX controls{};
    controls.dwSize = sizeof(controls);
    controls.dwICC = ICC_WIN95_CLASSES;
    ::InitCommonControlsEx(&controls);

    CWinAppEx::InitInstance();
    AfxEnableControlContainer();
    SetRegistryKey("Local AppWizard-Generated Applications");

    const UnattendedRequest request = ParseCommandLine(SplitCommandLine(
        ::GetCommandLineA(), true, [](unsigned char byte) { return ::IsDBCSLeadByte(byte) != FALSE; }));
    // A refused line has no action either, but whoever wrote switches is waiting for an exit code, not for
    // the window.
    if (request.action != UnattendedAction::None || !request.valid) {
        m_nExitCode = RunUnattendedMode(request);
        return FALSE;
    }

    Win32SystemServices system;
    CBrovalinPrintInstallerDlg dlg(system);
    m_pMainWnd = &dlg;
    dlg.DoModal();
    m_pMainWnd = nullptr;
    // Ends the application without a message loop of its own.
    return FALSE;
}
