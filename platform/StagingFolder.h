// The staging folder of one run: made anew under the temporary folder, never taken over. The elevated
// program (or SYSTEM, under deployment tools) later runs what it stages there, and the temporary folder is
// one that ordinary users can write to; nothing that existed before the run is trusted, changed or followed.
#pragma once

#include "platform/SystemServices.h"

// Moves whatever folder lies at `path` aside to a unique name beside it, creates `path` with the protected
// security descriptor (owner Administrators; Administrators and SYSTEM full control, the running user read;
// inherited by what is created in it) in the same call, and holds it open without delete sharing.
StagingFolder MakeOwnStagingFolder(const char* path);
