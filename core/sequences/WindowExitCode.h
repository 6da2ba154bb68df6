// How the main window ends after an action, from the same fields of the result that the unattended mode
// judges (core/unattended/ActionOutcome.h): the window tells success or failure, 0 or 1.
#pragma once

#include "core/sequences/ActionResult.h"

#include <optional>

// The window's two exit codes.
constexpr int kWindowSuccess = 0;
constexpr int kWindowFailure = 1;

// Nothing where the action went back to the main window, which stays. Otherwise the program's exit code:
// - a completed action (ended by Finish): 0 when the drivers are as asked and every batch started and ended
//   with 0, 3010 or 1641; 1 when not;
// - an action that left the main window without completing: 1 after a failure, 0 after a declined reinstall.
std::optional<int> WindowExitCode(const ActionResult& result);
