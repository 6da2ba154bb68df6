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

// Opens the folder just created without delete sharing (and with READ_CONTROL, for its judgement), so that it
// cannot be renamed or replaced while the handle lives; an invalid handle when what lies at the name now is
// not a plain folder.
UniqueHandle HoldPlainFolder(const char* path);

// Whether the folder opened (with READ_CONTROL) carries the protection CreateProtectedFolder gives: owner
// Administrators and a protected DACL that lets nobody but Administrators and SYSTEM change it. Ordinary
// users can make neither, so nothing in such a folder is theirs.
bool HasProtection(HANDLE folder);

// The same judgement, on the handle held, for a folder at `path` that the program has just created with
// CreateProtectedFolder: the folder held must be that one, not another's that took its name between the
// creation and the hold. Its owner must be Administrators, or where the file system keeps no owner (it
// records another for a file created in the folder as Administrators'), the owner it records for everything.
bool IsOwnNewFolder(HANDLE held, const char* path);
