#include "platform/TempFolder.h"

#include "platform/SystemCallTables.h"

#include <windows.h>

#include <string>

namespace {

// The wide temporary folder, grown until the whole path fits; empty when the query fails.
std::wstring WideTempFolder() {
    // GetTempPath2W (Windows 11, and Server 2022 and Windows 10 with updates) gives SYSTEM
    // C:\Windows\SystemTemp, which no ordinary user can write to, where GetTempPathW gives C:\Windows\Temp;
    // for every other account both give the same folder. Older systems have only GetTempPathW.
    const auto newer = KernelCalls().GetTempPath2W;
    const auto query = newer != nullptr ? newer : &::GetTempPathW;
    std::wstring folder(MAX_PATH + 1, L'\0');
    for (int attempt = 0; attempt < 4; ++attempt) {
        const DWORD length = query(static_cast<DWORD>(folder.size()), &folder[0]);
        if (length == 0)
            return std::wstring();
        if (length < folder.size()) {
            folder.resize(length);
            return folder;
        }
        folder.resize(length + 1); // the answer was the size it needs
    }
    return std::wstring();
}

std::wstring ShortForm(const std::wstring& path) {
    const DWORD needed = ::GetShortPathNameW(path.c_str(), nullptr, 0);
    if (needed == 0)
        return std::wstring();
    std::wstring shortPath(needed, L'\0');
    const DWORD length = ::GetShortPathNameW(path.c_str(), &shortPath[0], needed);
    if (length == 0 || length >= needed)
        return std::wstring();
    shortPath.resize(length);
    return shortPath;
}

// Converts to the ANSI code page only when every character has its own exact form there: no best-fit
// look-alike ('I' for 'İ') and no default character, either of which would name another file.
bool ToAnsiExactly(const std::wstring& wide, std::string& ansi) {
    if (wide.empty())
        return false;
    const UINT codePage = ::GetACP();
    // UTF-8 as the ANSI code page (a Windows 10 option) takes neither the flag nor the question.
    const bool utf8 = codePage == CP_UTF8;
    const DWORD flags = utf8 ? 0 : WC_NO_BEST_FIT_CHARS;
    const int length = static_cast<int>(wide.size());
    const int needed =
        ::WideCharToMultiByte(codePage, flags, wide.c_str(), length, nullptr, 0, nullptr, nullptr);
    if (needed <= 0)
        return false;
    ansi.assign(static_cast<size_t>(needed), '\0');
    BOOL usedDefault = FALSE;
    const int written = ::WideCharToMultiByte(codePage, flags, wide.c_str(), length, &ansi[0], needed,
                                              nullptr, utf8 ? nullptr : &usedDefault);
    return written == needed && !usedDefault;
}

} // namespace

TempFolderResult QueryAnsiTempFolder(char* buffer, size_t size) {
    const std::wstring wide = WideTempFolder();
    // A query that fails is a folder no name can be built on, as one too long for the buffer is. (Wine fails
    // it for a folder longer than the path limit.)
    if (wide.empty())
        return TempFolderResult::TooLong;
    std::string ansi;
    if (!ToAnsiExactly(wide, ansi) && !ToAnsiExactly(ShortForm(wide), ansi))
        return wide.size() + 1 > size ? TempFolderResult::TooLong : TempFolderResult::NotRepresentable;
    if (ansi.size() + 1 > size)
        return TempFolderResult::TooLong;
    ansi.copy(buffer, ansi.size());
    buffer[ansi.size()] = '\0';
    return TempFolderResult::Found;
}
