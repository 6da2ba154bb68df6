// A Print Spooler that is still starting, as at a startup script's run or soon after boot, is waited for: the
// install's port list and printer need it, and the next chance of a startup script is the next boot.
#pragma once

#include "core/system/SystemServices.h"
#include "core/unattended/InstallLog.h"

// The longest wait, and the pause between two looks.
constexpr unsigned kSpoolerWaitMilliseconds = 60000;
constexpr unsigned kSpoolerPollMilliseconds = 500;

// Waits up to kSpoolerWaitMilliseconds while the spooler is not running but is starting or set to start
// automatically, logging the wait and how it ended. A running spooler, or one that cannot be asked about, is
// not waited for and not logged; a disabled one, or a manual one that is stopped, is logged and not waited
// for (the action then meets it as it always did). True when the spooler runs afterwards.
bool WaitForStartingSpooler(SystemServices& system, InstallLog& log);
