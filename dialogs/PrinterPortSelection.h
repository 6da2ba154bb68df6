// The port dialog: the local printer ports in an editable, sorted, upper-case drop-down list; the chosen or
// typed text (at most 20 characters) comes back in m_strPort, which keeps its value between showings.
#pragma once

#include "platform/SystemServices.h"
#include "toolkit/Dialog.h"

#include <string>

class CPrinterPortSelection : public CDialog {
public:
    CPrinterPortSelection();

    CComboBox m_cbPorts;
    std::string m_strPort;
    // Where the port list comes from; set before each showing.
    SystemServices* m_pSystem = nullptr;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
};

extern CPrinterPortSelection g_dlgPortSelection;
