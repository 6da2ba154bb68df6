// The progress window that takes the main window's place while a sequence runs; at 100 it shows the
// completion text and Finish, which ends the program.
#pragma once

#include "core/sequences/DriverCheck.h"
#include "toolkit/Dialog.h"

#include <functional>

class CPrinterInstallProgress : public CDialog {
public:
    CPrinterInstallProgress();

    // Hides the main window, creates the progress window and shows it.
    void OpenProgressWindow(CWnd& mainDialog);
    // Moves the bar; 100 switches to the completed state, any other position to the running state.
    void SetInstallProgress(int position);
    // After the action's end, in the completed state: where the drivers are not as asked, the completion
    // text says so instead; a restart the package asked for adds a line.
    void ShowOutcome(const DriverCheck& check);

    CProgressCtrl m_progress;
    // Set by position 100. Until then the window cannot be closed in any way: a batch may still be running,
    // and ending the program then would abandon the run half-way with a success code.
    bool m_bCompleted = false;
    // What Finish (or Enter, or Escape) does once completed, after the window is hidden: the main window ends
    // its loop there. Nothing in an unattended run, which closes the window itself.
    std::function<void()> m_onFinished;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    bool OnCommand(WORD id, WORD notification) override;

private:
    void OnFinish();
    void OnExit();
    static const CommandBinding<CPrinterInstallProgress> kCommandBindings[2];
};

class SystemLibrary;

// Registers the common-control classes the progress window uses (the bar), from comctl32 loaded by full path.
void InitCommonControlsFrom(const SystemLibrary& commonControls);
