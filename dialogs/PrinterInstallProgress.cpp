#include "dialogs/PrinterInstallProgress.h"

#include "app/resource.h"
#include "platform/SystemLibrary.h"

#include <commctrl.h>

#include <cstdlib>

const CommandBinding<CPrinterInstallProgress> CPrinterInstallProgress::kCommandBindings[2] = {
    {IDCANCEL, &CPrinterInstallProgress::OnExit},
    {IDOK, &CPrinterInstallProgress::OnFinish},
};

namespace {

constexpr int kCompletedPosition = 100;

static_assert(sizeof(INITCOMMONCONTROLSEX) == 8, "INITCOMMONCONTROLSEX is 8 bytes");

} // namespace

CPrinterInstallProgress::CPrinterInstallProgress() : CDialog(IDD_PRINTER_INSTALL_PROGRESS) {}

void CPrinterInstallProgress::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_PROGRESS_BAR, m_progress);
}

bool CPrinterInstallProgress::OnCommand(WORD id, WORD notification) {
    return DispatchCommand(*this, kCommandBindings, id, notification);
}

// Once completed, both end the program whatever delivered the command: a button, Enter or Escape. Before,
// the dialog manager turns Alt+F4, the task bar's Close and Task Manager's End task into IDCANCEL too, and
// they must not end a run that is still going.
void CPrinterInstallProgress::OnFinish() {
    if (!m_bCompleted)
        return;
    OnOK();
    std::exit(0);
}

void CPrinterInstallProgress::OnExit() {
    if (!m_bCompleted)
        return;
    OnCancel();
    std::exit(0);
}

void CPrinterInstallProgress::OpenProgressWindow(CWnd& mainDialog) {
    mainDialog.ShowWindow(SW_HIDE);
    // A window made earlier and destroyed since left its bar handle behind; the new window attaches anew.
    m_progress.m_hWnd = nullptr;
    m_bCompleted = false;
    Create(IDD_PRINTER_INSTALL_PROGRESS);
    ShowWindow(SW_RESTORE);
}

void CPrinterInstallProgress::SetInstallProgress(int position) {
    m_progress.SetPos(position);
    const bool completed = position == kCompletedPosition;
    m_bCompleted = completed;
    ::ShowWindow(GetDlgItem(IDC_STATIC_COMPLETED), completed ? SW_SHOW : SW_HIDE);
    ::ShowWindow(GetDlgItem(IDCANCEL), SW_HIDE);
    ::ShowWindow(GetDlgItem(IDOK), completed ? SW_SHOW : SW_HIDE);
    ShowWindow(SW_RESTORE);
}

int CPrinterInstallProgress::GetInstallProgress() {
    return m_progress.GetPos();
}

void InitCommonControlsFrom(const SystemLibrary& commonControls) {
    INITCOMMONCONTROLSEX controls{};
    controls.dwSize = sizeof(controls);
    controls.dwICC = ICC_WIN95_CLASSES;
    SYSTEM_FUNCTION(commonControls, InitCommonControlsEx)(&controls);
}
