#include "platform/TempFolder.h"

#include "platform/AnsiText.h"
#include "platform/GrownText.h"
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
    return GrownText([query](wchar_t* buffer, DWORD size) { return query(size, buffer); }, 4);
}

std::wstring ShortForm(const std::wstring& path) {
    return GrownText(
        [&](wchar_t* buffer, DWORD size) { return ::GetShortPathNameW(path.c_str(), buffer, size); }, 2);
}

} // namespace

TempFolderResult QueryAnsiTempFolder(char* buffer, size_t size) {
    const std::wstring wide = WideTempFolder();
    // A query that fails is a folder no name can be built on, as one too long for the buffer is. (Wine fails
    // it for a folder longer than the path limit.)
    if (wide.empty())
        return TempFolderResult::TooLong;
    // Its exact ANSI form, else its short form's (ASCII where the volume keeps short names).
    std::string ansi;
    const auto exactly = [&ansi](const std::wstring& form) {
        return !form.empty() && ToExactAnsi(form, ansi);
    };
    if (!exactly(wide) && !exactly(ShortForm(wide)))
        return wide.size() + 1 > size ? TempFolderResult::TooLong : TempFolderResult::NotRepresentable;
    if (ansi.size() + 1 > size)
        return TempFolderResult::TooLong;
    ansi.copy(buffer, ansi.size());
    buffer[ansi.size()] = '\0';
    return TempFolderResult::Found;
}
