// The program's answer to a fatal error of the Windows layer: the text in a message box, then exit code 1.
#pragma once

#include "platform/FatalError.h"

class FatalErrorBox : public FatalErrorReporter {
public:
    [[noreturn]] void Fail(const char* message) override;
};
