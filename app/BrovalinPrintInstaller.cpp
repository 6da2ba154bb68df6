#include "app/BrovalinPrintInstaller.h"

#include "app/BrovalinPrintInstallerDlg.h"
#include "app/UnattendedMode.h"
#include "core/sequences/WindowExitCode.h"
#include "core/unattended/UnattendedExitCodes.h"
#include "dialogs/PrinterInstallProgress.h"
#include "dialogs/PrinterPortSelection.h"
#include "platform/FatalError.h"
#include "platform/SystemLibrary.h"
#include "platform/WideCommandLine.h"
#include "platform/Win32SystemServices.h"
#include "toolkit/MessageBox.h"

// The three global objects, defined in this one file so that they are constructed in this order. Only this
// file names the two dialogs: it hands them to the front end that runs, which alone shows them.
CBrovalinPrintInstallerApp theApp;
namespace {
CPrinterPortSelection g_dlgPortSelection;
CPrinterInstallProgress g_dlgProgress;

// A system library or function that cannot be had: the text in a message box; the run ends with exit code 1.
class FatalErrorBox : public FatalErrorReporter {
public:
    [[noreturn]] void Fail(const char* message) override {
        AfxMessageBox(message, MB_OK);
        throw RunStopped{kWindowFailure};
    }
};

} // namespace

BOOL CBrovalinPrintInstallerApp::InitInstance() {
    // The program keeps no settings: it reads and writes nothing in the registry on its own behalf.

    // Any switch makes an unattended run; words without one are ignored, as they always were. A refused line
    // has no action either, but whoever wrote switches is waiting for an exit code, not for the window.
    const UnattendedRequest request = ParseReadArguments(ReadCommandLineArguments());
    if (request.action != UnattendedAction::None || !request.valid) {
        try {
            m_nExitCode = RunUnattendedMode(request, g_dlgProgress);
        } catch (...) {
            // Before the run's log was there to tell it: the exit code alone says the run failed.
            m_nExitCode = kExitActionFailed;
        }
        return FALSE;
    }

    FatalErrorBox fatalError;
    try {
        // From the system folder, never from beside the program. It stays loaded as long as the windows that
        // use its classes (the progress bar).
        const SystemLibrary commonControls("comctl32.dll", fatalError);
        InitCommonControlsFrom(commonControls);

        Win32SystemServices system(fatalError);
        CBrovalinPrintInstallerDlg dlg(system, g_dlgPortSelection, g_dlgProgress);
        m_pMainWnd = &dlg;
        dlg.DoModal();
        m_nExitCode = dlg.ExitCode();
    } catch (const RunStopped& stopped) {
        m_nExitCode = stopped.exitCode;
    } catch (...) {
        // An allocation that failed, say: the window's failure code rather than std::terminate's.
        m_nExitCode = kWindowFailure;
    }
    m_pMainWnd = nullptr;
    // Ends the application without a message loop of its own.
    return FALSE;
}
