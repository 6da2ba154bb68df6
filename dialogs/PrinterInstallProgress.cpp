#include "dialogs/PrinterInstallProgress.h"

#include "app/resource.h"
#include "platform/SystemLibrary.h"

#include <commctrl.h>

const CommandBinding<CPrinterInstallProgress> CPrinterInstallProgress::kCommandBindings[2] = {
    {IDCANCEL, &CPrinterInstallProgress::OnExit},
    {IDOK, &CPrinterInstallProgress::OnFinish},
};

namespace {

constexpr int kCompletedPosition = 100;
// The template's completion text and more.
constexpr int kCompletionTextBufferSize = 256;
// Where an outcome's text goes, in dialog units: the completion text's place, taller.
constexpr RECT kOutcomeArea{113, 111, 313, 178};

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
    if (m_onFinished)
        m_onFinished();
}

void CPrinterInstallProgress::OnExit() {
    if (!m_bCompleted)
        return;
    OnCancel();
    if (m_onFinished)
        m_onFinished();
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

void CPrinterInstallProgress::ShowOutcome(const DriverCheck& check) {
    const HWND completion = GetDlgItem(IDC_STATIC_COMPLETED);
    char templateText[kCompletionTextBufferSize] = {};
    ::GetWindowTextA(completion, templateText, sizeof templateText);
    const std::string text = CompletionText(check, templateText);
    if (text.empty())
        return;
    // A finding reads from the left; its lines take the room down to the buttons.
    if (!check.Holds())
        ::SetWindowLongA(completion, GWL_STYLE,
                         (::GetWindowLongA(completion, GWL_STYLE) & ~SS_TYPEMASK) | SS_LEFT);
    ::SetWindowTextA(completion, text.c_str());
    RECT area = kOutcomeArea;
    ::MapDialogRect(m_hWnd, &area);
    ::MoveWindow(completion, area.left, area.top, area.right - area.left, area.bottom - area.top, TRUE);
}

void InitCommonControlsFrom(const SystemLibrary& commonControls) {
    INITCOMMONCONTROLSEX controls{};
    controls.dwSize = sizeof(controls);
    controls.dwICC = ICC_WIN95_CLASSES;
    SYSTEM_FUNCTION(commonControls, InitCommonControlsEx)(&controls);
}
