// What an unattended action's exit code says: what is true on the machine afterwards, not only what the
// package's batches answered.
#pragma once

#include "platform/SystemServices.h"
#include "unattended/InstallLog.h"
#include "unattended/UnattendedInstallerUi.h"
#include "unattended/UnattendedRequest.h"

#include <vector>

// Judges an action whose sequence reached its end without a message, from its batches and a probe of the
// drivers as /status makes it:
// - a batch whose exit code cannot be told, or other than 0, 3010 (restart needed) or 1641 (the batch started
//   a restart), fails the action (1603);
// - after an install the width's driver must be installed, after an uninstall gone (after /uninstall all,
//   every width's); else 1603, and a line names the batch, its exit code and the state left;
// - otherwise the highest restart code of the batches, or 0. The program never restarts the computer itself,
//   and the log says so.
int JudgeActionOutcome(const UnattendedRequest& request, const std::vector<event::BatchEnded>& batches,
                       SystemServices& system, InstallLog& log);

// Whether the driver of that head-size index is installed, as /status tells.
bool IsWidthInstalled(SystemServices& system, int headSize);
