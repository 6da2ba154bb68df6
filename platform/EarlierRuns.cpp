#include "platform/EarlierRuns.h"

#include "core/system/RunFolderName.h"
#include "platform/AnsiText.h"
#include "platform/RunningAccount.h"
#include "platform/Unfollowed.h"
#include "platform/UniqueHandle.h"

#include <aclapi.h>

#include <string>

namespace {

// Deeper than anything a run stages: an earlier run's folder deeper than this is left where it is.
constexpr int kDeepestRemoval = 8;
// Rights that would let a trustee change the folder or what is in it.
constexpr DWORD kChangingRights = FILE_WRITE_DATA | FILE_APPEND_DATA | FILE_WRITE_EA | FILE_DELETE_CHILD |
                                  FILE_WRITE_ATTRIBUTES | DELETE | WRITE_DAC | WRITE_OWNER | GENERIC_WRITE |
                                  GENERIC_ALL;

// An earlier run's folder: owned by Administrators, with a protected DACL that lets nobody but
// Administrators and SYSTEM change it. Ordinary users can make neither, so nothing in it is theirs.
bool IsEarlierRunsFolder(HANDLE folder) {
    PSID owner = nullptr;
    PACL dacl = nullptr;
    LocalMemory<void> descriptor;
    if (::GetSecurityInfo(folder, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION,
                          &owner, nullptr, &dacl, nullptr, descriptor.out()) != ERROR_SUCCESS ||
        dacl == nullptr || owner == nullptr || !::IsValidSid(owner) ||
        !::IsWellKnownSid(owner, WinBuiltinAdministratorsSid))
        return false;
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    if (!::GetSecurityDescriptorControl(descriptor.get(), &control, &revision) ||
        (control & SE_DACL_PROTECTED) == 0)
        return false;
    for (DWORD index = 0; index < dacl->AceCount; ++index) {
        void* entry = nullptr;
        if (!::GetAce(dacl, index, &entry))
            return false;
        const auto* header = static_cast<const ACE_HEADER*>(entry);
        if (header->AceType != ACCESS_ALLOWED_ACE_TYPE)
            return false;
        const auto* allowed = static_cast<const ACCESS_ALLOWED_ACE*>(entry);
        const PSID trustee = const_cast<DWORD*>(&allowed->SidStart);
        if (!IsAdministrationSid(trustee) && (allowed->Mask & kChangingRights) != 0)
            return false;
    }
    return true;
}

// Deletes what an earlier run's folder holds, depth first, by the names the wide listing gives: each is the
// object itself, whatever the code page. Links in it are removed, never followed.
bool RemoveContents(const std::wstring& folder, int depth) {
    if (depth > kDeepestRemoval)
        return false;
    WIN32_FIND_DATAW entry;
    const HANDLE search = ::FindFirstFileW((folder + L"\\*").c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE)
        return ::GetLastError() == ERROR_FILE_NOT_FOUND;
    bool removedAll = true;
    do {
        const std::wstring name = entry.cFileName;
        if (name == L"." || name == L"..")
            continue;
        const std::wstring path = folder + L"\\" + name;
        const DWORD attributes = entry.dwFileAttributes;
        if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
            removedAll = ::DeleteFileW(path.c_str()) && removedAll;
        else if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0)
            removedAll = ::RemoveDirectoryW(path.c_str()) && removedAll;
        else
            removedAll = RemoveContents(path, depth + 1) && ::RemoveDirectoryW(path.c_str()) && removedAll;
    } while (::FindNextFileW(search, &entry));
    ::FindClose(search);
    return removedAll;
}

// Deletes the folder when an earlier run made it; anything else stays where it is.
bool RemoveIfEarlierRunsFolder(const std::wstring& folder) {
    {
        // Held without delete sharing while it is judged and emptied, so that it cannot be swapped for a link
        // that the walk would follow.
        const UniqueHandle held(OpenWithoutFollowing(folder.c_str(), READ_CONTROL | FILE_READ_ATTRIBUTES,
                                                     FILE_SHARE_READ | FILE_SHARE_WRITE));
        if (!IsPlainFolder(held.get(), folder.c_str()) || !IsEarlierRunsFolder(held.get()) ||
            !RemoveContents(folder, 0))
            return false;
    }
    // Removes an empty folder only; whatever lies at the name now, nothing in it or behind it is touched.
    return ::RemoveDirectoryW(folder.c_str()) != FALSE;
}

} // namespace

void RemoveEarlierRunFolders(const char* tempFolder, const char* ownName) {
    // The temporary folder's ANSI form names it exactly (or is its short form); its wide form is the same
    // folder.
    const std::wstring temp = FromAnsi(tempFolder);
    const std::wstring own = FromAnsi(ownName);
    if (temp.empty() || own.empty())
        return;
    WIN32_FIND_DATAW entry;
    const HANDLE search =
        ::FindFirstFileW((temp + FromAnsi(run_folder_name::kPrefix) + L"*").c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE)
        return;
    do {
        // Only the exact shape of a run's folder, which can name nothing but itself; and only a plain folder:
        // a file or a link at such a name is not ours. Anything else is left unopened.
        const DWORD attributes = entry.dwFileAttributes;
        if (!run_folder_name::IsRunFolderName(entry.cFileName) ||
            (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0 ||
            (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 ||
            ::lstrcmpiW(entry.cFileName, own.c_str()) == 0)
            continue;
        RemoveIfEarlierRunsFolder(temp + entry.cFileName);
    } while (::FindNextFileW(search, &entry));
    ::FindClose(search);
}

bool RemoveRunFolderContents(const char* folder) {
    const std::wstring wide = FromAnsi(folder);
    return !wide.empty() && RemoveContents(wide, 0);
}
