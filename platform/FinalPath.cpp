/*
 * Asks Windows for three forms of a path, each through GrownText, so a result longer than the
 * first buffer gets a second call with the size named.
 */
#include "platform/FinalPath.h"

#include "platform/GrownText.h"
#include "platform/SystemCallTables.h"

#include <string>

namespace {

constexpr DWORD kVolumeNameDos = 0;

std::wstring FinalPathOf(const KernelCalls& kernel, HANDLE handle) {
    const std::wstring path = GrownText(
        [&](wchar_t* buffer, DWORD size) {
            return kernel.GetFinalPathNameByHandleW(handle, buffer, size, kVolumeNameDos);
        },
        2);
    // This test must come first, because the shorter prefix matches too and would leave
    // "UNC\server\share". Cutting at 7 keeps one backslash, and the one added makes
    // "\\server\share".
    if (path.compare(0, 8, L"\\\\?\\UNC\\") == 0)
        return L"\\" + path.substr(7);
    if (path.compare(0, 4, L"\\\\?\\") == 0)
        return path.substr(4);
    return path;
}

} // namespace

std::wstring FullPathOf(const std::wstring& path) {
    return GrownText(
        [&](wchar_t* buffer, DWORD size) { return ::GetFullPathNameW(path.c_str(), size, buffer, nullptr); },
        3);
}

std::wstring LongFormOf(const std::wstring& path) {
    return GrownText(
        [&](wchar_t* buffer, DWORD size) { return ::GetLongPathNameW(path.c_str(), buffer, size); }, 3);
}

std::wstring FinalPathOf(HANDLE handle) {
    const KernelCalls kernel;
    return kernel.GetFinalPathNameByHandleW == nullptr ? std::wstring() : FinalPathOf(kernel, handle);
}
