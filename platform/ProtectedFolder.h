// A folder of the run's own, created with its protection in the same call and held open: what the elevated
// program (or SYSTEM, under deployment tools) later runs from it is then what the program put there.
#pragma once

#include "platform/UniqueHandle.h"

#include <windows.h>

// Creates the folder with its security in one step, so that it is never for a moment open to others. Owner
// Administrators; a protected DACL (nothing inherited from the temporary folder, where users may write):
// Administrators and SYSTEM full control, the running account read and execute; every entry inherited by the
// files and folders created in it. Answers the error; ERROR_SUCCESS when it was created.
DWORD CreateProtectedFolder(const char* path);

// Opens the folder just created without delete sharing, so that it cannot be renamed or replaced while the
// handle lives; an invalid handle when what lies at the name now is not a plain folder.
UniqueHandle HoldPlainFolder(const char* path);
