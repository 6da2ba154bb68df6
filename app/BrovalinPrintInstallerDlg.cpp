#include "app/BrovalinPrintInstallerDlg.h"

#include "app/BrovalinPrintInstaller.h"
#include "app/resource.h"
#include "dialogs/PrinterInstallProgress.h"
#include "dialogs/PrinterPortSelection.h"
#include "toolkit/MessageBox.h"

#include <shlobj.h>

#include <cstdlib>

namespace {

const CommandBinding<CBrovalinPrintInstallerDlg> kCommandBindings[] = {
    {IDCANCEL, &CBrovalinPrintInstallerDlg::OnCancel},
    {IDC_BUTTON_INSTALL, &CBrovalinPrintInstallerDlg::OnInstall},
    {IDC_BUTTON_UNINSTALL, &CBrovalinPrintInstallerDlg::OnUninstall},
    {IDC_BUTTON_UNINSTALL_ALL, &CBrovalinPrintInstallerDlg::OnUninstallAll},
};

} // namespace

CBrovalinPrintInstallerDlg::CBrovalinPrintInstallerDlg(SystemServices& system)
    : CDialog(IDD_BROVALINPRINTINSTALLER_DIALOG), DriverSequences(system, static_cast<InstallerUi&>(*this)),
      m_hIcon(theApp.LoadIcon(IDR_MAINFRAME)) {
    m_nHeadSize = 0;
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

MessageAnswer CBrovalinPrintInstallerDlg::ShowMessage(const char* text, MessageButtons buttons) {
    if (buttons == MessageButtons::YesNo)
        return AfxMessageBox(text, MB_YESNO) == IDYES ? MessageAnswer::Yes : MessageAnswer::No;
    AfxMessageBox(text, MB_OK);
    return MessageAnswer::Ok;
}

void CBrovalinPrintInstallerDlg::HideMainWindow() {
    ShowWindow(SW_HIDE);
}

void CBrovalinPrintInstallerDlg::RestoreMainWindow() {
    ShowWindow(SW_RESTORE);
}

bool CBrovalinPrintInstallerDlg::IsHeadSizeChecked(int index) {
    return ::SendDlgItemMessageA(m_hWnd, IDC_RADIO_48MM + index, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

bool CBrovalinPrintInstallerDlg::AskForPort(std::string& port) {
    g_dlgPortSelection.m_pSystem = &m_system;
    if (g_dlgPortSelection.DoModal() != IDOK)
        return false;
    port = g_dlgPortSelection.m_strPort;
    return true;
}

void CBrovalinPrintInstallerDlg::OpenProgressWindow() {
    ::OpenProgressWindow(*this);
}

void CBrovalinPrintInstallerDlg::SetInstallProgress(int position) {
    ::SetInstallProgress(position);
}

int CBrovalinPrintInstallerDlg::GetInstallProgress() {
    return ::GetInstallProgress();
}

void CBrovalinPrintInstallerDlg::DestroyProgressWindow() {
    g_dlgProgress.DestroyWindow();
}

void CBrovalinPrintInstallerDlg::EndProcess(int exitCode) {
    std::exit(exitCode);
}
