// Who may change the staging folder: what the elevated program stages there, it then runs, and the spooler
// loads the staged modules as SYSTEM. So only Administrators and SYSTEM may write; the user may read.
#pragma once

#include "platform/SystemServices.h"

const FolderAccess& StagingFolderAccess();
