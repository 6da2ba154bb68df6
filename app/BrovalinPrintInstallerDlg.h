// The main window: six head widths as radio buttons and the Install, Uninstall, Uninstall All and Exit
// buttons. The actions themselves are the portable DriverSequences; this class gives them their windows.
#pragma once

#include "platform/InstallerUi.h"
#include "platform/SystemServices.h"
#include "sequences/DriverSequences.h"
#include "toolkit/Dialog.h"

class CBrovalinPrintInstallerDlg : public CDialog, private InstallerUi, public DriverSequences {
public:
    explicit CBrovalinPrintInstallerDlg(SystemServices& system);

    HICON m_hIcon;

protected:
    BOOL OnInitDialog() override;
    bool OnCommand(WORD id, WORD notification) override;
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, INT_PTR& result) override;

private:
    void OnPaint();
    void OnExit() { OnCancel(); }

    // InstallerUi
    MessageAnswer ShowMessage(const char* text, MessageButtons buttons) override;
    void HideMainWindow() override;
    void RestoreMainWindow() override;
    bool IsHeadSizeChecked(int index) override;
    bool AskForPort(std::string& port) override;
    void OpenProgressWindow() override;
    void SetInstallProgress(int position) override;
    int GetInstallProgress() override;
    void DestroyProgressWindow() override;
    [[noreturn]] void EndProcess(int exitCode) override;
};
