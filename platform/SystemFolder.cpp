#include "platform/SystemFolder.h"

#include "platform/AnsiText.h"
#include "platform/SystemCallTables.h"

#include <windows.h>

#include <string>

namespace {

using FolderQuery = UINT(WINAPI*)(LPWSTR buffer, UINT size);

// The folder a query answers, converted exactly; false when the query fails or the answer does not fit.
bool Query(FolderQuery query, char* buffer, size_t size) {
    wchar_t wide[MAX_PATH + 1];
    const UINT length = query(wide, MAX_PATH + 1);
    std::string ansi;
    if (length == 0 || length > MAX_PATH || !ToExactAnsi(std::wstring(wide, length), ansi) ||
        ansi.size() + 1 > size)
        return false;
    ansi.copy(buffer, ansi.size());
    buffer[ansi.size()] = '\0';
    return true;
}

} // namespace

bool QuerySystemFolder(char* buffer, size_t size) {
    return Query(&::GetSystemDirectoryW, buffer, size);
}

bool QueryLibraryFolder(char* buffer, size_t size) {
#if !defined(_WIN64)
    // Not every Windows XP has it. 32-bit Windows answers 0 (not implemented).
    const auto wow64Folder = KernelCalls().GetSystemWow64DirectoryW;
    if (wow64Folder != nullptr) {
        wchar_t probe[1];
        if (wow64Folder(probe, 0) != 0)
            return Query(wow64Folder, buffer, size);
    }
#endif
    return QuerySystemFolder(buffer, size);
}
