/*
 * Blocks on a message box, then exits without unwinding the caller's stack.
 */
#include "app/FatalErrorBox.h"

#include "toolkit/MessageBox.h"

#include <cstdlib>

void FatalErrorBox::Fail(const char* message) {
    AfxMessageBox(message, MB_OK);
    std::exit(1);
}
