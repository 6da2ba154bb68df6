/*
 * Carries out what a sequence asks of the user interface by calling the main dialog, the port
 * dialog or the progress window. Answers and the chosen port travel back to the caller; progress
 * positions pass straight through. No state is kept here, so each window holds its own.
 */
#include "app/MainWindowUi.h"

#include "app/resource.h"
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
    // The radio ids are consecutive: index 2 asks button 1002, the 56 mm one.
    return ::SendDlgItemMessageA(m_mainDialog.m_hWnd, IDC_RADIO_48MM + index, BM_GETCHECK, 0, 0) ==
           BST_CHECKED;
}

bool CMainWindowUi::AskForPort(const std::vector<std::string>& ports, std::string& port) {
    m_portDialog.m_ports = ports;
    if (m_portDialog.DoModal() != IDOK)
        return false;
    port = m_portDialog.m_strPort;
    return true;
}

void CMainWindowUi::OpenProgressWindow() {
    m_progressWindow.OpenProgressWindow(m_mainDialog);
}

void CMainWindowUi::SetInstallProgress(int position) {
    m_progressWindow.SetInstallProgress(position);
}

int CMainWindowUi::GetInstallProgress() {
    return m_progressWindow.GetInstallProgress();
}

void CMainWindowUi::DestroyProgressWindow() {
    m_progressWindow.DestroyWindow();
}

void CMainWindowUi::EndProcess(int exitCode) {
    // Static objects are still destroyed, but locals up the call stack are not.
    std::exit(exitCode);
}
