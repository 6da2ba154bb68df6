#include "dialogs/PrinterInstallProgress.h"

#include "app/resource.h"

#include <cstdlib>

const CommandBinding<CPrinterInstallProgress> CPrinterInstallProgress::kCommandBindings[2] = {
    {IDCANCEL, &CPrinterInstallProgress::OnExit},
    {IDOK, &CPrinterInstallProgress::OnFinish},
};

namespace {

constexpr int kCompletedPosition = 100;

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

void OpenProgressWindow(CWnd& mainDialog) {
    mainDialog.ShowWindow(SW_HIDE);
    // A window made earlier and destroyed since left its bar handle behind; the new window attaches anew.
    g_dlgProgress.m_progress.m_hWnd = nullptr;
    g_dlgProgress.m_bCompleted = false;
    g_dlgProgress.Create(IDD_PRINTER_INSTALL_PROGRESS);
    g_dlgProgress.ShowWindow(SW_RESTORE);
}

void SetInstallProgress(int position) {
    g_dlgProgress.m_progress.SetPos(position);
    const bool completed = position == kCompletedPosition;
    g_dlgProgress.m_bCompleted = completed;
    ::ShowWindow(g_dlgProgress.GetDlgItem(IDC_STATIC_COMPLETED), completed ? SW_SHOW : SW_HIDE);
    ::ShowWindow(g_dlgProgress.GetDlgItem(IDCANCEL), SW_HIDE);
    ::ShowWindow(g_dlgProgress.GetDlgItem(IDOK), completed ? SW_SHOW : SW_HIDE);
    g_dlgProgress.ShowWindow(SW_RESTORE);
}

int GetInstallProgress() {
    return g_dlgProgress.m_progress.GetPos();
}
