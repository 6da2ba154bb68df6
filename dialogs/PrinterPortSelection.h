// The port dialog: the local printer ports in an editable, sorted, upper-case drop-down list; the chosen or
// typed text (at most 20 characters) comes back in m_strPort, which keeps its value between showings.
#pragma once

#include "toolkit/Dialog.h"

#include <string>
#include <vector>

class CPrinterPortSelection : public CDialog {
public:
    CPrinterPortSelection();

    CComboBox m_cbPorts;
    std::string m_strPort;
    // The system's printer ports, offered in the list; set before each showing.
    std::vector<std::string> m_ports;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
};
