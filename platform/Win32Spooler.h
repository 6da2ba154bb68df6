// The spooler's side of the port choice: the list of the printer ports. winspool.drv is loaded by full path
// at the first call.
#pragma once

#include "platform/FatalError.h"
#include "platform/SystemCallTables.h"
#include "platform/SystemServices.h"

class Win32Spooler {
public:
    explicit Win32Spooler(FatalErrorReporter& reporter) : m_spooler("winspool.drv", reporter) {}

    // As SystemServices names it: the ports, or why there are none.
    PortList EnumeratePorts();

private:
    SystemLibraryCalls<SpoolerCalls> m_spooler;
};
