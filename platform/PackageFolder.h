// The driver package of an unattended run: found where the request says, opened once, judged at its final
// path and read from there, so that what is judged is what is staged.
#pragma once

#include "core/unattended/InstallLog.h"
#include "core/unattended/UnattendedRequest.h"
#include "platform/UniqueHandle.h"

#include <string>

struct HeldPackage {
    // The package folder itself (a link at its name is not followed), held without delete sharing from its
    // lookup to the end of the run, so that it cannot be renamed or replaced after it was judged.
    UniqueHandle folder;
    // Its final path in its exact ANSI form; empty when there is no package to use.
    std::string finalPath;
    // Every link on the way was followed to reach finalPath (Vista and later); else it is the path as given.
    bool linksResolved = false;
};

// Looks for the package that /package names, else the one beside the program; never in the current folder: a
// deployment tool or a scheduled task may start the program from a folder that any user can write to, and
// what the package holds runs as SYSTEM. Each place looked in is named in the log, the one used or all of
// them; a folder whose name the code page cannot spell exactly is refused with what to do.
HeldPackage OpenPackage(const UnattendedRequest& request, InstallLog& log);
