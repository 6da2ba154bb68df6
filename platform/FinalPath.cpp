#include "platform/FinalPath.h"

#include "platform/GrownText.h"
#include "platform/SystemCallTables.h"
#include "platform/UniqueHandle.h"

#include <string>

namespace {

constexpr DWORD kVolumeNameDos = 0;
constexpr int kCompareEqual = 2; // CSTR_EQUAL

std::wstring FinalPathOf(const KernelCalls& kernel, HANDLE handle) {
    const std::wstring path = GrownText(
        [&](wchar_t* buffer, DWORD size) {
            return kernel.GetFinalPathNameByHandleW(handle, buffer, size, kVolumeNameDos);
        },
        2);
    if (path.compare(0, 8, L"\\\\?\\UNC\\") == 0)
        return L"\\" + path.substr(7);
    if (path.compare(0, 4, L"\\\\?\\") == 0)
        return path.substr(4);
    return path;
}

// The full, long form of an existing path, in its wide form.
std::wstring LongFullPath(const char* path) {
    wchar_t wide[MAX_PATH];
    if (::MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, path, -1, wide, MAX_PATH) == 0)
        return std::wstring();
    const std::wstring full = FullPathOf(wide);
    return full.empty() ? std::wstring() : LongFormOf(full);
}

// The length of the drive ("C:\") or share ("\\server\share\") a full path starts with; 0 for anything else.
size_t RootLength(const std::wstring& path) {
    if (path.size() >= 3 && path[1] == L':' && path[2] == L'\\')
        return 3;
    if (path.compare(0, 2, L"\\\\") != 0)
        return 0;
    const size_t server = path.find(L'\\', 2);
    if (server == std::wstring::npos)
        return 0;
    const size_t share = path.find(L'\\', server + 1);
    return share == std::wstring::npos ? 0 : share + 1;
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

FinalPathCheck CompareFinalPath(HANDLE file, const char* path) {
    // Both Vista and later; Windows XP has neither.
    const KernelCalls kernel;
    if (kernel.GetFinalPathNameByHandleW == nullptr || kernel.CompareStringOrdinal == nullptr)
        return FinalPathCheck::CannotTell;
    const std::wstring given = LongFullPath(path);
    const size_t rootLength = RootLength(given);
    const std::wstring actual = FinalPathOf(kernel, file);
    if (rootLength == 0 || actual.empty())
        return FinalPathCheck::CannotTell;

    // The drive or share as the system resolves it (a mapped drive to its share, a substituted drive to its
    // folder), then the rest of the path as given.
    const std::wstring root = given.substr(0, rootLength);
    const UniqueHandle rootHandle(::CreateFileW(root.c_str(), FILE_READ_ATTRIBUTES,
                                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                                nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!rootHandle.valid())
        return FinalPathCheck::CannotTell;
    std::wstring expected = FinalPathOf(kernel, rootHandle.get());
    if (expected.empty())
        return FinalPathCheck::CannotTell;
    if (expected.back() != L'\\')
        expected += L'\\';
    expected += given.substr(rootLength);
    return kernel.CompareStringOrdinal(expected.c_str(), static_cast<int>(expected.size()), actual.c_str(),
                                       static_cast<int>(actual.size()), TRUE) == kCompareEqual
               ? FinalPathCheck::Same
               : FinalPathCheck::Differs;
}
