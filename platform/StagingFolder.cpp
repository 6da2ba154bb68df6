#include "platform/StagingFolder.h"

#include "platform/FixedText.h"
#include "platform/UniqueHandle.h"

#include <windows.h>

#include <aclapi.h>
#include <sddl.h>

#include <cstdio>
#include <string>

namespace {

constexpr size_t kPathBufferSize = MAX_PATH;
// Names of the form "<name>.<pid>-<tick>-<n>.old" tried before the move is given up: another program may
// have taken the first ones.
constexpr int kAsideNameAttempts = 8;
// Deeper than anything a run stages: an earlier run's folder deeper than this is left where it is.
constexpr int kDeepestRemoval = 8;
// Read, list and execute: what the account running the program keeps of what it staged.
constexpr DWORD kUserRights = FILE_GENERIC_READ | FILE_GENERIC_EXECUTE;
// Rights that would let a trustee change the folder or what is in it.
constexpr DWORD kChangingRights = FILE_WRITE_DATA | FILE_APPEND_DATA | FILE_WRITE_EA | FILE_DELETE_CHILD |
                                  FILE_WRITE_ATTRIBUTES | DELETE | WRITE_DAC | WRITE_OWNER | GENERIC_WRITE |
                                  GENERIC_ALL;

class HeldFolder : public HeldResource {
public:
    explicit HeldFolder(HANDLE handle) : m_handle(handle) {}

private:
    UniqueHandle m_handle;
};

// Memory the security functions allocate with LocalAlloc.
template <class T> class LocalMemory {
public:
    LocalMemory() = default;
    LocalMemory(const LocalMemory&) = delete;
    LocalMemory& operator=(const LocalMemory&) = delete;
    ~LocalMemory() {
        if (m_memory != nullptr)
            ::LocalFree(m_memory);
    }
    T* get() const { return m_memory; }
    T** out() { return &m_memory; }

private:
    T* m_memory = nullptr;
};

enum class FoundAtName { Nothing, Folder, Link, File };

// Opens the object itself, never what a reparse point leads to. Delete sharing is given, so that a look
// never stands in the way of the move that follows.
HANDLE OpenWithoutFollowing(const char* path, DWORD access, DWORD sharing) {
    return ::CreateFileA(path, access, sharing, nullptr, OPEN_EXISTING,
                         FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
}

// The handle's own attributes are the answer on Windows. The path's are asked too: a link that the file
// system follows even for a handle opened not to (a Unix symbolic link under Wine) still shows there.
bool IsReparsePoint(DWORD handleAttributes, const char* path) {
    const DWORD pathAttributes = ::GetFileAttributesA(path);
    return (handleAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 ||
           (pathAttributes != INVALID_FILE_ATTRIBUTES &&
            (pathAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0);
}

FoundAtName LookAt(const char* path) {
    const UniqueHandle object(OpenWithoutFollowing(path, FILE_READ_ATTRIBUTES,
                                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE));
    DWORD attributes = INVALID_FILE_ATTRIBUTES;
    BY_HANDLE_FILE_INFORMATION information;
    if (object.valid() && ::GetFileInformationByHandle(object.get(), &information))
        attributes = information.dwFileAttributes;
    else
        attributes = ::GetFileAttributesA(path); // something we may not open still has a kind
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = ::GetLastError();
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? FoundAtName::Nothing
                                                                              : FoundAtName::Folder;
    }
    if (IsReparsePoint(attributes, path))
        return FoundAtName::Link;
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? FoundAtName::Folder : FoundAtName::File;
}

// Renames what lies at `path` to a new name beside it. A rename never follows anything: whatever the folder
// holds, or wherever a link in it leads, stays as it is.
bool MoveAside(const char* path, std::string& aside) {
    for (int attempt = 0; attempt < kAsideNameAttempts; ++attempt) {
        char suffix[48];
        std::snprintf(suffix, sizeof suffix, ".%lx-%lx-%d.old", ::GetCurrentProcessId(), ::GetTickCount(),
                      attempt);
        char name[kPathBufferSize];
        if (!JoinText(name, {path, suffix}))
            return false;
        if (::MoveFileExA(path, name, 0)) {
            aside = name;
            return true;
        }
        if (::GetLastError() != ERROR_ALREADY_EXISTS && ::GetLastError() != ERROR_FILE_EXISTS)
            return false;
    }
    return false;
}

bool IsSid(PSID sid, WELL_KNOWN_SID_TYPE type) {
    return sid != nullptr && ::IsValidSid(sid) && ::IsWellKnownSid(sid, type);
}

// An earlier run's folder: owned by Administrators, with a protected DACL that lets nobody but
// Administrators and SYSTEM change it. Ordinary users can make neither, so nothing in it is theirs.
bool IsEarlierRunsFolder(HANDLE folder) {
    PSID owner = nullptr;
    PACL dacl = nullptr;
    LocalMemory<void> descriptor;
    if (::GetSecurityInfo(folder, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION,
                          &owner, nullptr, &dacl, nullptr, descriptor.out()) != ERROR_SUCCESS ||
        dacl == nullptr || !IsSid(owner, WinBuiltinAdministratorsSid))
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
        const bool administration =
            IsSid(trustee, WinBuiltinAdministratorsSid) || IsSid(trustee, WinLocalSystemSid);
        if (!administration && (allowed->Mask & kChangingRights) != 0)
            return false;
    }
    return true;
}

// Deletes an earlier run's folder, depth first. Links in it are removed, never followed.
bool RemoveTree(const char* folder, int depth) {
    if (depth > kDeepestRemoval)
        return false;
    char pattern[kPathBufferSize];
    if (!JoinText(pattern, {folder, "\\*"}))
        return false;
    WIN32_FIND_DATAA entry;
    const HANDLE search = ::FindFirstFileA(pattern, &entry);
    if (search == INVALID_HANDLE_VALUE)
        return false;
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
            removedAll = RemoveTree(path, depth + 1) && removedAll;
    } while (::FindNextFileA(search, &entry));
    ::FindClose(search);
    return removedAll && ::RemoveDirectoryA(folder);
}

// Deletes the moved-aside folder when an earlier run made it; anything else stays where it is.
bool RemoveIfEarlierRuns(const char* aside) {
    bool earlierRuns = false;
    {
        // Held without delete sharing while it is judged, so it cannot be swapped for another.
        const UniqueHandle folder(OpenWithoutFollowing(aside, READ_CONTROL | FILE_READ_ATTRIBUTES,
                                                       FILE_SHARE_READ | FILE_SHARE_WRITE));
        BY_HANDLE_FILE_INFORMATION information;
        earlierRuns = folder.valid() && ::GetFileInformationByHandle(folder.get(), &information) &&
                      (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
                      !IsReparsePoint(information.dwFileAttributes, aside) &&
                      IsEarlierRunsFolder(folder.get());
    }
    return earlierRuns && RemoveTree(aside, 0);
}

// The running account's SID as text, for the descriptor's read entry.
std::string CurrentUserSid() {
    HANDLE opened = nullptr;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &opened))
        return std::string();
    const UniqueHandle token(opened);
    DWORD size = 0;
    ::GetTokenInformation(token.get(), TokenUser, nullptr, 0, &size);
    if (size < sizeof(TOKEN_USER))
        return std::string();
    std::string record(size, '\0');
    if (!::GetTokenInformation(token.get(), TokenUser, &record[0], size, &size))
        return std::string();
    LocalMemory<char> text;
    if (!::ConvertSidToStringSidA(reinterpret_cast<TOKEN_USER*>(&record[0])->User.Sid, text.out()))
        return std::string();
    return text.get();
}

// Creates the folder with its security in one step, so that it is never for a moment open to others.
// Owner Administrators; a protected DACL (nothing inherited from the temporary folder, where users may
// write): Administrators and SYSTEM full control, the running account read and execute; every entry
// inherited by the files and folders created in it.
bool CreateProtectedFolder(const char* path, DWORD& error) {
    const std::string user = CurrentUserSid();
    if (user.empty()) {
        error = ::GetLastError();
        return false;
    }
    char rights[16];
    std::snprintf(rights, sizeof rights, "0x%lx", kUserRights);
    const std::string sddl =
        "O:BAD:P(A;OICI;FA;;;BA)(A;OICI;FA;;;SY)(A;OICI;" + std::string(rights) + ";;;" + user + ")";
    LocalMemory<void> descriptor;
    if (!::ConvertStringSecurityDescriptorToSecurityDescriptorA(sddl.c_str(), SDDL_REVISION_1,
                                                                descriptor.out(), nullptr)) {
        error = ::GetLastError();
        return false;
    }
    SECURITY_ATTRIBUTES attributes{sizeof attributes, descriptor.get(), FALSE};
    if (::CreateDirectoryA(path, &attributes))
        return true;
    error = ::GetLastError();
    return false;
}

// Holds the folder just created without delete sharing, so that it cannot be renamed or replaced for the
// rest of the run; nullptr when what lies at the name now is not a plain folder.
std::unique_ptr<HeldResource> Hold(const char* path) {
    const HANDLE opened =
        OpenWithoutFollowing(path, FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE);
    auto held = std::make_unique<HeldFolder>(opened);
    BY_HANDLE_FILE_INFORMATION information;
    if (opened == INVALID_HANDLE_VALUE || !::GetFileInformationByHandle(opened, &information) ||
        (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 ||
        IsReparsePoint(information.dwFileAttributes, path))
        return nullptr;
    return held;
}

} // namespace

StagingFolder MakeOwnStagingFolder(const char* path) {
    StagingFolder result;
    switch (LookAt(path)) {
    case FoundAtName::Nothing:
        break;
    case FoundAtName::Link:
        result.status = StagingFolderStatus::IsLink;
        return result;
    case FoundAtName::File:
        result.status = StagingFolderStatus::IsFile;
        return result;
    case FoundAtName::Folder:
        if (!MoveAside(path, result.setAside)) {
            result.status = StagingFolderStatus::InUse;
            return result;
        }
        break;
    }

    DWORD error = ERROR_SUCCESS;
    if (!CreateProtectedFolder(path, error)) {
        result.status =
            error == ERROR_ALREADY_EXISTS ? StagingFolderStatus::Changed : StagingFolderStatus::CannotCreate;
        return result;
    }
    result.held = Hold(path);
    result.status = result.held ? StagingFolderStatus::Ready : StagingFolderStatus::Changed;
    // Only now: the run's folder is ours before time is spent on the old one.
    if (!result.setAside.empty())
        result.setAsideRemoved = RemoveIfEarlierRuns(result.setAside.c_str());
    return result;
}
