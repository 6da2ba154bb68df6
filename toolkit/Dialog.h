// CDialog: a dialog window from a template, modal or modeless, with one dispatch procedure for all dialogs,
// per-control command bindings and data exchange between controls and members.
#pragma once

#include "toolkit/Wnd.h"

#include <string>

class CDialog;

// One direction of data exchange. Fail() abandons it: the dialog stays open with the focus on the control.
class CDataExchange {
public:
    CDataExchange(CDialog& dialog, bool saveAndValidate)
        : m_dialog(dialog), m_bSaveAndValidate(saveAndValidate) {}
    HWND PrepareControl(int id);
    [[noreturn]] void Fail();

    CDialog& m_dialog;
    const bool m_bSaveAndValidate; // true: controls to members (OK); false: members to controls (opening)
    HWND m_hLastControl = nullptr;
};

void DDX_Control(CDataExchange* pDX, int id, CWnd& control);
void DDX_CBString(CDataExchange* pDX, int id, std::string& value);
void DDV_MaxChars(CDataExchange* pDX, const std::string& value, int maxChars);

class CDialog : public CWnd {
public:
    explicit CDialog(UINT templateId, CWnd* parent = nullptr)
        : m_nTemplateId(templateId), m_pParent(parent) {}
    ~CDialog() override;

    // Runs the dialog in a modal loop of its own; IDOK, IDCANCEL, or -1 when the window cannot be made.
    INT_PTR DoModal();
    // Creates the window modelessly; the caller shows it.
    BOOL Create(UINT templateId, CWnd* parent = nullptr);
    void EndDialog(int result);
    BOOL UpdateData(BOOL saveAndValidate = TRUE);

    virtual BOOL OnInitDialog();
    virtual void OnOK();
    virtual void OnCancel() { EndDialog(IDCANCEL); }

protected:
    virtual void DoDataExchange(CDataExchange*) {}
    // WM_COMMAND; true when handled. IDOK and IDCANCEL reach OnOK and OnCancel unless a class binds them.
    virtual bool OnCommand(WORD id, WORD notification);
    // Any other message; true when handled, with the result the dialog procedure returns.
    virtual bool OnMessage(UINT /*message*/, WPARAM, LPARAM, INT_PTR& /*result*/) { return false; }

private:
    static INT_PTR CALLBACK DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    INT_PTR HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
    HWND OwnerWindow(CWnd* parent) const;
    HWND CreateFromTemplate(HWND owner);

    UINT m_nTemplateId;
    CWnd* m_pParent;
    bool m_bModal = false;
    bool m_bEndModal = false;
    int m_nModalResult = IDCANCEL;
};

// A table row binding a button's BN_CLICKED to a handler of dialog class D.
template <class D> struct CommandBinding {
    WORD id;
    void (D::*handler)();
};

template <class D, size_t N>
bool DispatchCommand(D& dialog, const CommandBinding<D> (&bindings)[N], WORD id, WORD notification) {
    if (notification != BN_CLICKED)
        return false;
    for (const CommandBinding<D>& binding : bindings) {
        if (binding.id == id) {
            (dialog.*binding.handler)();
            return true;
        }
    }
    return false;
}
