#include "core/prep/DriverProbe.h"

#include "core/prep/DriverFileNames.h"
#include "core/system/FixedText.h"

namespace {

// The spooler's version-3 driver folders, one per processor environment, in the order they are asked.
const char* const kDriverSubfolders[] = {
    "\\spool\\drivers\\W32X86\\3\\",
    "\\spool\\drivers\\X64\\3\\",
    "\\spool\\drivers\\IA64\\3\\",
};

} // namespace

bool IsDriverInstalled(SystemServices& system, const char* probeName) {
    char path[kNameBufferSize];
    return FindInstalledDriver(system, probeName, path);
}

bool FindInstalledDriver(SystemServices& system, const char* probeName, char (&path)[kNameBufferSize]) {
    // A path that does not fit the path limit could not exist for the ANSI file calls, so a name that would
    // not fit counts as absent instead of being cut short and asked about.
    char systemFolder[kNameBufferSize];
    if (!system.GetSystemFolder(systemFolder, sizeof systemFolder))
        return false;
    for (const char* subfolder : kDriverSubfolders) {
        if (JoinText(path, {systemFolder, subfolder, probeName}) && system.Exists(path))
            return true;
    }
    return false;
}
