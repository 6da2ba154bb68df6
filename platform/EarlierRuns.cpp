#include "platform/EarlierRuns.h"

#include "platform/FixedText.h"
#include "platform/RunningAccount.h"
#include "platform/Unfollowed.h"
#include "platform/UniqueHandle.h"

#include <aclapi.h>

#include <cstring>

namespace {

constexpr size_t kPathBufferSize = MAX_PATH;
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

// Deletes what an earlier run's folder holds, depth first. Links in it are removed, never followed.
bool RemoveContents(const char* folder, int depth) {
    if (depth > kDeepestRemoval)
        return false;
    char pattern[kPathBufferSize];
    if (!JoinText(pattern, {folder, "\\*"}))
        return false;
    WIN32_FIND_DATAA entry;
    const HANDLE search = ::FindFirstFileA(pattern, &entry);
    if (search == INVALID_HANDLE_VALUE)
        return ::GetLastError() == ERROR_FILE_NOT_FOUND;
    bool removedAll = true;
    do {
        const char* name = entry.cFileName;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
            continue;
        char path[kPathBufferSize];
        if (!JoinText(path, {folder, "\\", name})) {
            removedAll = false;
            continue;
        }
        const DWORD attributes = entry.dwFileAttributes;
        if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
            removedAll = ::DeleteFileA(path) && removedAll;
        else if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0)
            removedAll = ::RemoveDirectoryA(path) && removedAll;
        else
            removedAll = RemoveContents(path, depth + 1) && ::RemoveDirectoryA(path) && removedAll;
    } while (::FindNextFileA(search, &entry));
    ::FindClose(search);
    return removedAll;
}

} // namespace

namespace {

// Deletes the folder when an earlier run made it; anything else stays where it is.
bool RemoveIfEarlierRunsFolder(const char* aside) {
    {
        // Held without delete sharing while it is judged and emptied, so that it cannot be swapped for a link
        // that the walk would follow.
        const UniqueHandle folder(OpenWithoutFollowing(aside, READ_CONTROL | FILE_READ_ATTRIBUTES,
                                                       FILE_SHARE_READ | FILE_SHARE_WRITE));
        if (!IsPlainFolder(folder.get(), aside) || !IsEarlierRunsFolder(folder.get()) ||
            !RemoveContents(aside, 0))
            return false;
    }
    // Removes an empty folder only; whatever lies at the name now, nothing in it or behind it is touched.
    return ::RemoveDirectoryA(aside) != FALSE;
}

} // namespace

void RemoveEarlierRunFolders(const char* tempFolder, const char* ownName) {
    char pattern[kPathBufferSize];
    if (!JoinText(pattern, {tempFolder, kRunFolderPrefix, "*"}))
        return;
    WIN32_FIND_DATAA entry;
    const HANDLE search = ::FindFirstFileA(pattern, &entry);
    if (search == INVALID_HANDLE_VALUE)
        return;
    do {
        char path[kPathBufferSize];
        // Only plain folders are judged further: a file or a link at such a name is not ours.
        const DWORD attributes = entry.dwFileAttributes;
        if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0 ||
            (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 || ::lstrcmpiA(entry.cFileName, ownName) == 0 ||
            !JoinText(path, {tempFolder, entry.cFileName}))
            continue;
        RemoveIfEarlierRunsFolder(path);
    } while (::FindNextFileA(search, &entry));
    ::FindClose(search);
}

bool RemoveRunFolderContents(const char* folder) {
    return RemoveContents(folder, 0);
}
