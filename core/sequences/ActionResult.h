// What one action of the installer (Install, Uninstall, Uninstall All) did, handed back to the front end that
// asked for it: the windows show it, the unattended mode turns it into its exit code.
#pragma once

#include "core/sequences/DriverCheck.h"
#include "core/system/SequenceEvents.h"

#include <vector>

enum class ActionStatus {
    Done,                  // the action ran to its end; `check` tells whether the drivers are as asked
    NothingToDo,           // the width is not installed, or the user kept the installed driver
    Cancelled,             // no width selected, or the port dialog cancelled or left empty
    Busy,                  // another installation holds the machine-wide guard
    BlockedByOtherAccount, // a program of another account made the guard's name its own
    Failed,                // a step failed; the user was told which
};

struct ActionResult {
    ActionStatus status = ActionStatus::Done;
    // The main window is left for good: the progress window opened, or the reinstall was declined. The
    // front end then ends the program (after Finish, when the action is Done).
    bool endsRun = false;
    // Every batch that ran to its end, in order, with its exit code.
    std::vector<event::BatchEnded> batches;
    bool batchNotStarted = false;
    // The state of the drivers afterwards, as /status sees it; judged only when the action is Done.
    DriverCheck check;
};
