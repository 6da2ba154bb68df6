// The program's one message loop: the modal dialogs run in it, and so do the waits for a started batch, so
// that every window answers at once whatever the program is waiting for.
#pragma once

#include <windows.h>

enum class LoopEnd {
    Done,      // the caller's condition became true
    Signalled, // the handle was signalled
    TimedOut,  // the time was up
    Quit,      // WM_QUIT arrived; it is posted again for the loop further out
    Failed,    // the wait itself failed (for example an invalid handle)
};

// What a loop runs until. Any field may be left out: no condition, no handle, no time limit.
struct LoopUntil {
    const bool* done = nullptr; // the loop ends once this is true (checked after every message)
    HANDLE handle = nullptr;    // the loop ends once this is signalled
    DWORD timeoutMs = INFINITE; // the loop ends after this long
};

// Handles this thread's window messages as they arrive (keyboard input of our dialogs through the dialog
// manager) until one of the conditions holds.
LoopEnd RunMessageLoop(const LoopUntil& until);
