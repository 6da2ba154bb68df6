// The Print Spooler service's state and start type, from the service manager through advapi32's table of
// calls.
#pragma once

#include "core/system/SystemServices.h"
#include "platform/SystemCallTables.h"

namespace Win32Spooler {

// Asks with query rights only, which every account has: /status runs without administrative rights.
SpoolerService QueryService(const ServiceCalls& services);

} // namespace Win32Spooler
