#include "toolkit/Dialog.h"

#include "platform/AnsiText.h"
#include "platform/MessageLoop.h"
#include "toolkit/MessageBox.h"
#include "toolkit/WinApp.h"

#include <cstdlib>
#include <exception>

namespace {

struct DataExchangeFailed {};

} // namespace

// Data exchange

HWND CDataExchange::PrepareControl(int id) {
    m_hLastControl = m_dialog.GetDlgItem(id);
    return m_hLastControl;
}

void CDataExchange::Fail() {
    if (m_hLastControl != nullptr)
        ::SetFocus(m_hLastControl);
    throw DataExchangeFailed{};
}

void DDX_Control(CDataExchange* pDX, int id, CWnd& control) {
    const HWND window = pDX->PrepareControl(id);
    if (control.m_hWnd == nullptr)
        control.m_hWnd = window;
}

void DDX_CBString(CDataExchange* pDX, int id, std::string& value) {
    const HWND combo = pDX->PrepareControl(id);
    if (pDX->m_bSaveAndValidate) {
        // Read wide and converted without best fit: the ANSI read would turn a typed or pasted look-alike
        // ("ＬＰＴ１：") into another text ("LPT1:"); here what the code page cannot spell becomes '?'.
        const int length = ::GetWindowTextLengthW(combo);
        std::wstring text(static_cast<size_t>(length) + 1, L'\0');
        const int copied = ::GetWindowTextW(combo, &text[0], length + 1);
        text.resize(static_cast<size_t>(copied > 0 ? copied : 0));
        value = ToShownAnsi(text);
        return;
    }
    // Select the list entry that starts with the text; without one, show the text as it is.
    if (::SendMessageA(combo, CB_SELECTSTRING, static_cast<WPARAM>(-1),
                       reinterpret_cast<LPARAM>(value.c_str())) == CB_ERR)
        ::SetWindowTextA(combo, value.c_str());
}

void DDV_MaxChars(CDataExchange* pDX, const std::string& value, int maxChars) {
    if (!pDX->m_bSaveAndValidate || value.size() <= static_cast<size_t>(maxChars))
        return;
    const std::string message = "Enter no more than " + std::to_string(maxChars) + " characters.";
    AfxMessageBox(message.c_str(), MB_ICONEXCLAMATION);
    pDX->Fail();
}

// Dialog

CDialog::~CDialog() {
    if (m_hWnd != nullptr && ::IsWindow(m_hWnd))
        ::DestroyWindow(m_hWnd);
}

HWND CDialog::OwnerWindow(CWnd* parent) const {
    if (parent != nullptr)
        return parent->m_hWnd;
    // Without a parent of its own, a dialog is owned by the application's main window.
    const CWinApp* app = AfxGetApp();
    if (app != nullptr && app->m_pMainWnd != nullptr && app->m_pMainWnd != this)
        return app->m_pMainWnd->m_hWnd;
    return nullptr;
}

HWND CDialog::CreateFromTemplate(HWND owner) {
    const CWinApp* app = AfxGetApp();
    return ::CreateDialogParamA(app != nullptr ? app->m_hInstance : nullptr, MAKEINTRESOURCEA(m_nTemplateId),
                                owner, DialogProc, reinterpret_cast<LPARAM>(this));
}

BOOL CDialog::Create(UINT templateId, CWnd* parent) {
    m_nTemplateId = templateId;
    m_bModal = false;
    return CreateFromTemplate(OwnerWindow(parent)) != nullptr;
}

INT_PTR CDialog::DoModal() {
    m_bModal = true;
    m_bEndModal = false;
    m_nModalResult = IDCANCEL;
    const HWND owner = OwnerWindow(m_pParent);
    const HWND window = CreateFromTemplate(owner);
    if (window == nullptr)
        return -1;

    // The owner is disabled while the dialog is open, as in any modal dialog.
    const bool disabledOwner = owner != nullptr && ::IsWindowEnabled(owner) && !m_bEndModal;
    if (disabledOwner)
        ::EnableWindow(owner, FALSE);
    if (!m_bEndModal && !::IsWindowVisible(window))
        ::ShowWindow(window, SW_SHOWNORMAL);

    LoopUntil endOfDialog;
    endOfDialog.done = &m_bEndModal;
    RunMessageLoop(endOfDialog);

    // Re-enable the owner before the dialog goes, so that Windows hands the activation back to it.
    if (disabledOwner)
        ::EnableWindow(owner, TRUE);
    if (m_hWnd != nullptr)
        ::DestroyWindow(m_hWnd);
    m_bModal = false;
    return m_nModalResult;
}

void CDialog::EndDialog(int result) {
    m_nModalResult = result;
    if (m_bModal)
        m_bEndModal = true;
    else if (m_hWnd != nullptr)
        ::ShowWindow(m_hWnd, SW_HIDE);
}

BOOL CDialog::UpdateData(BOOL saveAndValidate) {
    CDataExchange exchange(*this, saveAndValidate != FALSE);
    try {
        DoDataExchange(&exchange);
    } catch (const DataExchangeFailed&) {
        return FALSE;
    }
    return TRUE;
}

BOOL CDialog::OnInitDialog() {
    UpdateData(FALSE);
    return TRUE;
}

void CDialog::OnOK() {
    if (!UpdateData(TRUE))
        return;
    EndDialog(IDOK);
}

bool CDialog::OnCommand(WORD id, WORD notification) {
    static const CommandBinding<CDialog> kBindings[] = {{IDOK, &CDialog::OnOK},
                                                        {IDCANCEL, &CDialog::OnCancel}};
    return DispatchCommand(*this, kBindings, id, notification);
}

INT_PTR CDialog::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_COMMAND:
        return OnCommand(LOWORD(wParam), HIWORD(wParam)) ? TRUE : FALSE;
    case WM_NCDESTROY:
        m_hWnd = nullptr;
        return FALSE;
    default: {
        INT_PTR result = 0;
        if (!OnMessage(message, wParam, lParam, result))
            return FALSE;
        // These messages return their answer directly; all others through DWLP_MSGRESULT.
        if (message == WM_QUERYDRAGICON || message == WM_CTLCOLORDLG || message == WM_CTLCOLORSTATIC ||
            message == WM_CTLCOLORBTN)
            return result;
        ::SetWindowLongPtrA(m_hWnd, DWLP_MSGRESULT, result);
        return TRUE;
    }
    }
}

INT_PTR CALLBACK CDialog::DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    CDialog* dialog = nullptr;
    if (message == WM_INITDIALOG) {
        dialog = reinterpret_cast<CDialog*>(lParam);
        ::SetWindowLongPtrA(window, DWLP_USER, reinterpret_cast<LONG_PTR>(dialog));
        dialog->m_hWnd = window;
    } else {
        dialog = reinterpret_cast<CDialog*>(::GetWindowLongPtrA(window, DWLP_USER));
        if (dialog == nullptr || dialog->m_hWnd != window)
            return FALSE;
    }
    // No exception may cross into Windows' code: one that reaches here cannot be handled sensibly.
    try {
        if (message == WM_INITDIALOG)
            return dialog->OnInitDialog();
        return dialog->HandleMessage(message, wParam, lParam);
    } catch (...) {
        std::_Exit(1);
    }
}
