// The staging folder of one run, made once in the run's own temporary folder (platform/RunFolder.h), which
// only administrators can write to. It is protected and held all the same, to the run's end: the elevated
// program (or SYSTEM, under deployment tools) later runs what it stages there. Between two actions it is
// emptied while held, never deleted and made again.
#pragma once

#include "core/system/SystemServices.h"

// Creates `path` with the protected security descriptor (owner Administrators; Administrators and SYSTEM
// full control, the running user read; inherited by what is created in it) in the same call, and holds it
// open without delete sharing.
StagingFolder MakeOwnStagingFolder(const char* path);
