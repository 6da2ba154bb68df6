#include "app/BrovalinPrintInstallerDlg.h"

#include "app/BrovalinPrintInstaller.h"
#include "app/resource.h"
#include "toolkit/MessageBox.h"

#include <shlobj.h>

#include <cstdlib>

const CommandBinding<CBrovalinPrintInstallerDlg> CBrovalinPrintInstallerDlg::kCommandBindings[4] = {
    {IDCANCEL, &CBrovalinPrintInstallerDlg::OnExit},
    {IDC_BUTTON_INSTALL, &CBrovalinPrintInstallerDlg::OnInstall},
    {IDC_BUTTON_UNINSTALL, &CBrovalinPrintInstallerDlg::OnUninstall},
    {IDC_BUTTON_UNINSTALL_ALL, &CBrovalinPrintInstallerDlg::OnUninstallAll},
};

CBrovalinPrintInstallerDlg::CBrovalinPrintInstallerDlg(SystemServices& system,
                                                       CPrinterPortSelection& portDialog,
                                                       CPrinterInstallProgress& progressWindow)
    : CDialog(IDD_BROVALINPRINTINSTALLER_DIALOG), m_hIcon(theApp.LoadIcon(IDR_MAINFRAME)),
      m_progressWindow(progressWindow), m_ui(*this, portDialog, progressWindow), m_sequences(system, m_ui) {}

void CBrovalinPrintInstallerDlg::RunSequence(ActionResult (DriverSequences::*action)()) {
    // The waits for a batch handle the main window's messages too: a click that reaches the hidden window
    // then must not start a second action inside the first.
    if (m_bSequenceRunning)
        return;
    m_bSequenceRunning = true;
    const ActionResult result = (m_sequences.*action)();
    m_bSequenceRunning = false;
    ShowResult(result);
}

void CBrovalinPrintInstallerDlg::ShowResult(const ActionResult& result) {
    if (result.status == ActionStatus::Done)
        m_progressWindow.ShowOutcome(result.check);
    else if (result.endsRun)
        std::exit(result.status == ActionStatus::Failed ? 1 : 0);
}

void CBrovalinPrintInstallerDlg::OnExit() {
    if (!m_bSequenceRunning)
        OnCancel();
}

BOOL CBrovalinPrintInstallerDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    SendMessage(WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_hIcon));
    SendMessage(WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(m_hIcon));

    if (!::IsUserAnAdmin()) {
        AfxMessageBox("Please run the printer installation setup using administrative rights", MB_OK);
        std::exit(1);
    }
    return TRUE;
}

bool CBrovalinPrintInstallerDlg::OnCommand(WORD id, WORD notification) {
    return DispatchCommand(*this, kCommandBindings, id, notification) || CDialog::OnCommand(id, notification);
}

bool CBrovalinPrintInstallerDlg::OnMessage(UINT message, WPARAM, LPARAM, INT_PTR& result) {
    switch (message) {
    case WM_PAINT:
        if (!::IsIconic(m_hWnd))
            return false; // the dialog's own painting
        OnPaint();
        result = 0;
        return true;
    case WM_QUERYDRAGICON:
        result = reinterpret_cast<INT_PTR>(m_hIcon);
        return true;
    default:
        return false;
    }
}

// Draws the application icon in the middle of the minimised window.
void CBrovalinPrintInstallerDlg::OnPaint() {
    PAINTSTRUCT paint;
    const HDC dc = ::BeginPaint(m_hWnd, &paint);
    SendMessage(WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
    const int iconWidth = ::GetSystemMetrics(SM_CXICON);
    const int iconHeight = ::GetSystemMetrics(SM_CYICON);
    RECT client;
    ::GetClientRect(m_hWnd, &client);
    const int x = (client.right - client.left - iconWidth + 1) / 2;
    const int y = (client.bottom - client.top - iconHeight + 1) / 2;
    ::DrawIcon(dc, x, y, m_hIcon);
    ::EndPaint(m_hWnd, &paint);
}
