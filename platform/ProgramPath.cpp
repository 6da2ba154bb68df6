/*
 * Asks Windows for a module's path with a buffer that doubles until the answer fits.
 */
#include "platform/ProgramPath.h"

std::wstring ModuleFileName(HMODULE module) {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = ::GetModuleFileNameW(module, &path[0], static_cast<DWORD>(path.size()));
        if (length == 0)
            return std::wstring();
        // A cut path answers the full buffer size, 260 of 260, so only a smaller length is whole.
        if (length < path.size()) {
            path.resize(length);
            return path;
        }
        path.resize(path.size() * 2);
    }
}
