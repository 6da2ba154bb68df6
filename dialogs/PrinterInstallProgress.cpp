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

// Both end the program whatever delivered the command: a button, Enter or Escape.
void CPrinterInstallProgress::OnFinish() {
    OnOK();
    std::exit(0);
}

void CPrinterInstallProgress::OnExit() {
    OnCancel();
    std::exit(0);
}

void OpenProgressWindow(CWnd& mainDialog) {
    mainDialog.ShowWindow(SW_HIDE);
    // A window made earlier and destroyed since left its bar handle behind; the new window attaches anew.
    g_dlgProgress.m_progress.m_hWnd = nullptr;
    g_dlgProgress.Create(IDD_PRINTER_INSTALL_PROGRESS);
    g_dlgProgress.ShowWindow(SW_RESTORE);
}

void SetInstallProgress(int position) {
    g_dlgProgress.m_progress.SetPos(position);
    const bool completed = position == kCompletedPosition;
    ::ShowWindow(g_dlgProgress.GetDlgItem(IDC_STATIC_COMPLETED), completed ? SW_SHOW : SW_HIDE);
    ::ShowWindow(g_dlgProgress.GetDlgItem(IDCANCEL), SW_HIDE);
    ::ShowWindow(g_dlgProgress.GetDlgItem(IDOK), completed ? SW_SHOW : SW_HIDE);
    g_dlgProgress.ShowWindow(SW_RESTORE);
}

int GetInstallProgress() {
    return g_dlgProgress.m_progress.GetPos();
}
