#include "dialogs/PrinterPortSelection.h"

#include "app/resource.h"
#include "core/prep/PortName.h"
#include "toolkit/MessageBox.h"

namespace {

// The port text ends up inside install.bat, which is then run: refuse text the command processor would
// act on.
void DDV_SafePortName(CDataExchange* pDX, const std::string& value) {
    if (!pDX->m_bSaveAndValidate || IsSafePortName(value.c_str()))
        return;
    AfxMessageBox(kUnsafePortNameMessage, MB_OK);
    pDX->Fail();
}

} // namespace

CPrinterPortSelection::CPrinterPortSelection() : CDialog(IDD_PRINTER_PORT_SELECTION) {}

void CPrinterPortSelection::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_COMBO_PORTS, m_cbPorts);
    DDX_CBString(pDX, IDC_COMBO_PORTS, m_strPort);
    DDV_MaxChars(pDX, m_strPort, static_cast<int>(kMaxPortNameChars));
    DDV_SafePortName(pDX, m_strPort);
}

BOOL CPrinterPortSelection::OnInitDialog() {
    // Each showing makes a new window: attach the combo box anew.
    m_cbPorts.m_hWnd = nullptr;
    CDialog::OnInitDialog();
    for (const std::string& port : m_ports)
        m_cbPorts.AddString(port.c_str());
    // With no port listed there is nothing to select, and selecting would clear the text kept from the last
    // OK.
    if (m_cbPorts.GetCount() > 0)
        m_cbPorts.SetCurSel(0);
    return TRUE;
}
