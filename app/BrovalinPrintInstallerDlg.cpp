#include "app/BrovalinPrintInstallerDlg.h"

#include "app/BrovalinPrintInstaller.h"
#include "app/resource.h"
#include "core/sequences/WindowExitCode.h"
#include "platform/FatalError.h"
#include "toolkit/MessageBox.h"

#include <shlobj.h>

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
      m_progressWindow(progressWindow), m_ui(*this, portDialog, progressWindow), m_sequences(system, m_ui) {
    // Finish (or Enter, or Escape) in the completed window ends this dialog's loop, and with it the run.
    m_progressWindow.m_onFinished = [this] { EndDialog(IDOK); };
}

CBrovalinPrintInstallerDlg::~CBrovalinPrintInstallerDlg() {
    m_progressWindow.m_onFinished = nullptr;
}

std::optional<int> CBrovalinPrintInstallerDlg::CheckedHeadSize() const {
    for (int index = 0; index < kHeadSizeCount; ++index) {
        if (::IsDlgButtonChecked(m_hWnd, IDC_RADIO_48MM + index) == BST_CHECKED)
            return index;
    }
    return std::nullopt;
}

void CBrovalinPrintInstallerDlg::RunSequence(DriverSequences::Action action, const ActionRequest& request) {
    // The waits for a batch handle the main window's messages too: a click that reaches the hidden window
    // then must not start a second action inside the first.
    if (m_bSequenceRunning)
        return;
    m_bSequenceRunning = true;
    try {
        const ActionResult result = (m_sequences.*action)(request);
        m_bSequenceRunning = false;
        ShowResult(result);
    } catch (const RunStopped& stopped) {
        // A system library the action needed cannot be had (the user has been told): caught here, before it
        // would cross the dialog procedure into Windows' code.
        m_bSequenceRunning = false;
        EndWithExitCode(stopped.exitCode);
    }
}

void CBrovalinPrintInstallerDlg::ShowResult(const ActionResult& result) {
    const std::optional<int> exitCode = WindowExitCode(result);
    if (!exitCode)
        return;
    m_nExitCode = *exitCode;
    // A completed action's window waits for Finish; any other end leaves at once.
    if (result.status == ActionStatus::Done)
        m_progressWindow.ShowOutcome(result.check);
    else
        EndDialog(IDCANCEL);
}

void CBrovalinPrintInstallerDlg::EndWithExitCode(int exitCode) {
    m_nExitCode = exitCode;
    EndDialog(IDCANCEL);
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
        AfxMessageBox(kAdministratorRightsMessage, MB_OK);
        EndWithExitCode(kWindowFailure);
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
