// What an unattended action's exit code says: what is true on the machine afterwards, not only what the
// package's batches answered.
#pragma once

#include "core/sequences/ActionResult.h"
#include "core/unattended/InstallLog.h"

// The exit code of an action's result, with a log line for each width not in the state asked for:
// - another installation running gives 1618; nothing to do (the width is not installed, or the installed
//   driver is kept) gives 0, as the window's; any other action that did not reach its end, or whose batch
//   could not be started, fails (1603);
// - a batch whose exit code cannot be told, or other than 0, 3010 (restart needed) or 1641 (the batch started
//   a restart), fails the action, and so does a driver not in the state asked for afterwards, unless a batch
//   for its width ended with 3010 or 1641: that width waits for the restart (the file in use goes then);
// - otherwise the highest restart code of the batches, or 0. The program never restarts the computer itself,
//   and the log says so.
int JudgeActionOutcome(const ActionResult& result, InstallLog& log);
