// The spooler's side of the port choice: the list of the printer ports, through winspool.drv's table of
// calls.
#pragma once

#include "platform/SystemCallTables.h"
#include "platform/SystemServices.h"

namespace Win32Spooler {

// As SystemServices names it: the ports, or why there are none.
PortList EnumeratePorts(const SpoolerCalls& spooler);

} // namespace Win32Spooler
