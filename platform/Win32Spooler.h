// The spooler's side of the port choice: the list of the printer ports, through winspool.drv's table of
// calls.
#pragma once

#include "core/system/SystemServices.h"
#include "platform/SystemCallTables.h"

namespace Win32Spooler {

// As SystemServices names it: the ports, or why there are none.
PortList EnumeratePorts(const SpoolerCalls& spooler);

} // namespace Win32Spooler
