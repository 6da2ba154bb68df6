// Starting a program hidden, by its full path, with no handle of ours inherited but an output pipe given on
// purpose. What it returns is waited for as platform/RunningProcess.h says.
#pragma once

#include "core/system/SystemServices.h"

#include <memory>

// nullptr when the program cannot be started (or the pipe for its output cannot be made).
std::unique_ptr<StartedProcess> StartHiddenProcess(const HiddenStart& start);
