// The windows as the sequences see them: the main dialog, the port dialog and the progress window behind the
// InstallerUi port.
#pragma once

#include "app/resource.h"
#include "core/system/InstallerUi.h"
#include "dialogs/PrinterInstallProgress.h"
#include "dialogs/PrinterPortSelection.h"
#include "toolkit/MessageBox.h"

class CMainWindowUi : public InstallerUi {
public:
    // The main dialog passes itself while it is still being constructed, so this only binds
    // references and must not use the window yet.
    CMainWindowUi(CWnd& mainDialog, CPrinterPortSelection& portDialog,
                  CPrinterInstallProgress& progressWindow)
        : m_mainDialog(mainDialog), m_portDialog(portDialog), m_progressWindow(progressWindow) {}

    MessageAnswer ShowMessage(const char* text, MessageButtons buttons) override {
        // Any result but IDYES counts as No, so a yes/no question never answers Ok.
        if (buttons == MessageButtons::YesNo)
            return AfxMessageBox(text, MB_YESNO) == IDYES ? MessageAnswer::Yes : MessageAnswer::No;
        AfxMessageBox(text, MB_OK);
        return MessageAnswer::Ok;
    }
    void HideMainWindow() override { m_mainDialog.ShowWindow(SW_HIDE); }
    void RestoreMainWindow() override { m_mainDialog.ShowWindow(SW_RESTORE); }
    bool AskForPort(const std::vector<std::string>& ports, std::string& port) override {
        // Set before DoModal, which returns only once the dialog has closed; later would be too
        // late for this showing.
        m_portDialog.m_ports = ports;
        // Any result but IDOK leaves the caller's port unchanged.
        if (m_portDialog.DoModal() != IDOK)
            return false;
        port = m_portDialog.m_strPort;
        return true;
    }
    void OpenProgressWindow() override { m_progressWindow.OpenProgressWindow(m_mainDialog); }
    void SetInstallProgress(int position) override { m_progressWindow.SetInstallProgress(position); }
    void DestroyProgressWindow() override { m_progressWindow.DestroyWindow(); }

private:
    // None of the three is owned: the main dialog contains this adapter, and the other two are
    // globals that outlive it.
    CWnd& m_mainDialog;
    CPrinterPortSelection& m_portDialog;
    CPrinterInstallProgress& m_progressWindow;
};
