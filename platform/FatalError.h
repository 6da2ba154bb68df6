// FatalErrorReporter: how the Windows layer ends the program when the system lacks something it cannot do
// without, such as one of Windows' own libraries or a function in it. The application decides how the user
// learns of it (a message box when someone is watching, a log line otherwise).
#pragma once

class FatalErrorReporter {
public:
    virtual ~FatalErrorReporter() = default;
    // Reports `message` and ends the process with exit code 1.
    [[noreturn]] virtual void Fail(const char* message) = 0;
};
