// The windows as the sequences see them: the main dialog, the port dialog and the progress window behind the
// InstallerUi port.
#pragma once

#include "dialogs/PrinterInstallProgress.h"
#include "dialogs/PrinterPortSelection.h"
#include "platform/InstallerUi.h"
#include "toolkit/Wnd.h"

class CMainWindowUi : public InstallerUi {
public:
    CMainWindowUi(CWnd& mainDialog, CPrinterPortSelection& portDialog,
                  CPrinterInstallProgress& progressWindow)
        : m_mainDialog(mainDialog), m_portDialog(portDialog), m_progressWindow(progressWindow) {}

    MessageAnswer ShowMessage(const char* text, MessageButtons buttons) override;
    void HideMainWindow() override;
    void RestoreMainWindow() override;
    bool IsHeadSizeChecked(int index) override;
    bool AskForPort(const std::vector<std::string>& ports, std::string& port) override;
    void OpenProgressWindow() override;
    void SetInstallProgress(int position) override;
    int GetInstallProgress() override;
    void DestroyProgressWindow() override;
    // The windows show what a sequence did through the bar and the messages alone.
    void Report(const SequenceEvent&) override {}
    ProcessOutput* BatchOutput() override { return nullptr; }
    [[noreturn]] void EndProcess(int exitCode) override;

private:
    CWnd& m_mainDialog;
    CPrinterPortSelection& m_portDialog;
    CPrinterInstallProgress& m_progressWindow;
};
