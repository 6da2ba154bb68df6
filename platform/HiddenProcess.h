// Starting a program hidden, by its full path, with no handle of ours inherited but an output pipe given on
// purpose, and waiting for it in one-second slices that keep the windows answering.
#pragma once

#include "platform/SystemServices.h"

#include <memory>

// nullptr when the program cannot be started (or the pipe for its output cannot be made).
std::unique_ptr<StartedProcess> StartHiddenProcess(const HiddenStart& start);
