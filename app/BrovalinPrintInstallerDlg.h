// The main window: six head widths as radio buttons and the Install, Uninstall, Uninstall All and Exit
// buttons. Each action button runs one of the portable DriverSequences, which reach the windows through the
// CMainWindowUi adapter.
#pragma once

#include "app/MainWindowUi.h"
#include "core/prep/DriverFileNames.h"
#include "core/sequences/DriverSequences.h"
#include "core/system/SystemServices.h"
#include "toolkit/Dialog.h"

class CBrovalinPrintInstallerDlg : public CDialog {
public:
    // The port dialog and the progress window are shown by this window's sequences alone.
    CBrovalinPrintInstallerDlg(SystemServices& system, CPrinterPortSelection& portDialog,
                               CPrinterInstallProgress& progressWindow);
    ~CBrovalinPrintInstallerDlg() override;

    // What the program ends with once the dialog's loop has ended: 0 unless the window said otherwise.
    int ExitCode() const { return m_nExitCode; }

    HICON m_hIcon;

protected:
    BOOL OnInitDialog() override;
    bool OnCommand(WORD id, WORD notification) override;
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, INT_PTR& result) override;

private:
    void OnPaint();
    void OnInstall() { RunSequence(&DriverSequences::OnInstall, RequestFor(CheckedHeadSize())); }
    void OnUninstall() { RunSequence(&DriverSequences::OnUninstall, RequestFor(CheckedHeadSize())); }
    void OnUninstallAll() { RunSequence(&DriverSequences::OnUninstallAll, RequestFor(std::nullopt)); }
    // What the window asks of an action: the package beside where the program was started, the port chosen
    // in the port dialog, no log.
    static ActionRequest RequestFor(std::optional<int> headSize) {
        ActionRequest request;
        request.headSize = headSize;
        request.packageFolder = kPackageFolderName;
        return request;
    }
    // The head-size index of the first checked radio button; none when no button is checked.
    std::optional<int> CheckedHeadSize() const;
    void OnExit();
    // While an action runs, the hidden main window must not end the program: Task Manager's End task and a
    // WM_CLOSE reach it as IDCANCEL, which would end the run half-way once the action returns.
    void RunSequence(DriverSequences::Action action, const ActionRequest& request);
    // An action's end as the window shows it (WindowExitCode): a completed action's window says whether the
    // drivers are as asked and Finish ends the loop; a failure after the main window was left ends it at once
    // with 1, a declined reinstall with 0; anything else leaves the main window as the action left it.
    void ShowResult(const ActionResult& result);
    // Ends the dialog's loop; the program then ends with `exitCode`.
    void EndWithExitCode(int exitCode);

    static const CommandBinding<CBrovalinPrintInstallerDlg> kCommandBindings[4];

    CPrinterInstallProgress& m_progressWindow;
    CMainWindowUi m_ui;
    DriverSequences m_sequences;
    bool m_bSequenceRunning = false;
    // Set when an action leaves the main window for good; Exit, Finish and every other ending return it.
    int m_nExitCode = 0;
};
