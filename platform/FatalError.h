// FatalErrorReporter: how the Windows layer stops the run when the system lacks something it cannot do
// without, such as one of Windows' own libraries or a function in it. The application decides how the user
// learns of it (a message box when someone is watching, a log line otherwise) and with which exit code its
// run ends.
#pragma once

// Thrown once the failure has been told; the front end that catches it ends its run with `exitCode`. It never
// crosses a Win32 callback: the window catches it around its start-up and where an action returns to the
// button that started it, the unattended mode around its whole run.
struct RunStopped {
    int exitCode;
};

class FatalErrorReporter {
public:
    virtual ~FatalErrorReporter() = default;
    // Reports `message`, then throws RunStopped with the front end's exit code for it.
    [[noreturn]] virtual void Fail(const char* message) = 0;
};
