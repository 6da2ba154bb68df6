#include "app/MainWindowUi.h"

#include "app/resource.h"
#include "dialogs/PrinterInstallProgress.h"
#include "dialogs/PrinterPortSelection.h"
#include "toolkit/MessageBox.h"

#include <cstdlib>

MessageAnswer CMainWindowUi::ShowMessage(const char* text, MessageButtons buttons) {
    if (buttons == MessageButtons::YesNo)
        return AfxMessageBox(text, MB_YESNO) == IDYES ? MessageAnswer::Yes : MessageAnswer::No;
    AfxMessageBox(text, MB_OK);
    return MessageAnswer::Ok;
}

void CMainWindowUi::HideMainWindow() {
    m_mainDialog.ShowWindow(SW_HIDE);
}

void CMainWindowUi::RestoreMainWindow() {
    m_mainDialog.ShowWindow(SW_RESTORE);
}

bool CMainWindowUi::IsHeadSizeChecked(int index) {
    return ::SendDlgItemMessageA(m_mainDialog.m_hWnd, IDC_RADIO_48MM + index, BM_GETCHECK, 0, 0) ==
           BST_CHECKED;
}

bool CMainWindowUi::AskForPort(const std::vector<std::string>& ports, std::string& port) {
    g_dlgPortSelection.m_ports = ports;
    if (g_dlgPortSelection.DoModal() != IDOK)
        return false;
    port = g_dlgPortSelection.m_strPort;
    return true;
}

void CMainWindowUi::OpenProgressWindow() {
    ::OpenProgressWindow(m_mainDialog);
}

void CMainWindowUi::SetInstallProgress(int position) {
    ::SetInstallProgress(position);
}

int CMainWindowUi::GetInstallProgress() {
    return ::GetInstallProgress();
}

void CMainWindowUi::DestroyProgressWindow() {
    g_dlgProgress.DestroyWindow();
}

void CMainWindowUi::EndProcess(int exitCode) {
    std::exit(exitCode);
}
