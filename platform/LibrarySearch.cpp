#include "platform/LibrarySearch.h"

#include "platform/SystemCallTables.h"
#include "platform/SystemLibrary.h"

#include <windows.h>

namespace {

// Not in the XP-level headers the program is built with.
constexpr DWORD kSearchSystemFolder = 0x00000800; // LOAD_LIBRARY_SEARCH_SYSTEM32

} // namespace

// Both calls are looked up at run time: importing either would stop the program from starting where it is
// missing.
void RestrictLibrarySearchToSystemFolder() {
    const KernelCalls kernel;
    if (kernel.SetDefaultDllDirectories != nullptr && kernel.SetDefaultDllDirectories(kSearchSystemFolder))
        return;
    // An empty string takes the current folder out of the search.
    if (kernel.SetDllDirectoryA != nullptr)
        kernel.SetDllDirectoryA("");
    // The program's own folder is still searched first: what the system loads by name for us is loaded now,
    // by full path.
    PreloadLibrariesTheSystemLoadsByName();
}
