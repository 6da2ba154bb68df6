#include "toolkit/LibrarySearch.h"

#include "platform/SystemLibrary.h"

#include <windows.h>

namespace {

// Not in the XP-level headers the program is built with.
constexpr DWORD kSearchSystemFolder = 0x00000800; // LOAD_LIBRARY_SEARCH_SYSTEM32

// Looked up at run time: importing either would stop the program from starting where it is missing.
template <class Function> Function* KernelFunction(HMODULE kernel, const char* name) {
    return reinterpret_cast<Function*>(reinterpret_cast<void*>(::GetProcAddress(kernel, name)));
}

} // namespace

void RestrictLibrarySearchToSystemFolder() {
    const HMODULE kernel = ::GetModuleHandleA("kernel32.dll");
    if (kernel == nullptr)
        return;
    using SetDefaultDllDirectoriesCall = BOOL WINAPI(DWORD);
    if (auto* setDefault = KernelFunction<SetDefaultDllDirectoriesCall>(kernel, "SetDefaultDllDirectories")) {
        if (setDefault(kSearchSystemFolder))
            return;
    }
    // An empty string takes the current folder out of the search.
    using SetDllDirectoryCall = BOOL WINAPI(LPCSTR);
    if (auto* setDirectory = KernelFunction<SetDllDirectoryCall>(kernel, "SetDllDirectoryA"))
        setDirectory("");
    // The program's own folder is still searched first: what the system loads by name for us is loaded now,
    // by full path.
    PreloadLibrariesTheSystemLoadsByName();
}
