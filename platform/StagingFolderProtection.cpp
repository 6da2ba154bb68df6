#include "platform/StagingFolderProtection.h"

#include "platform/UniqueHandle.h"
#include "prep/FixedText.h"

#include <windows.h>

#include <aclapi.h>

#include <vector>

namespace {

constexpr size_t kPathBufferSize = MAX_PATH;

class HeldHandle : public HeldResource {
public:
    explicit HeldHandle(HANDLE handle) : m_handle(handle) {}
    HANDLE get() const { return m_handle.get(); }

private:
    UniqueHandle m_handle;
};

// Opens a file or folder itself, never what a reparse point leads to, with the rights to change its owner and
// DACL. No delete sharing: while the handle is open nobody can rename or delete it.
HANDLE OpenWithoutFollowing(const char* path) {
    return ::CreateFileA(path, READ_CONTROL | WRITE_DAC | WRITE_OWNER | FILE_READ_ATTRIBUTES,
                         FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                         FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
}

bool VolumeKeepsAcls(const char* path) {
    char volume[kPathBufferSize];
    if (!::GetVolumePathNameA(path, volume, sizeof volume))
        return true; // assume it does: protecting then fails loudly rather than silently not at all
    DWORD flags = 0;
    if (!::GetVolumeInformationA(volume, nullptr, 0, nullptr, nullptr, &flags, nullptr, 0))
        return true;
    return (flags & FILE_PERSISTENT_ACLS) != 0;
}

// The owner and DACL given to the folder and all in it, built from the access asked for.
class StagingSecurity {
public:
    bool Build(const FolderAccess& access) {
        if (!MakeWellKnownSid(WinBuiltinAdministratorsSid, m_administrators) ||
            !MakeWellKnownSid(WinLocalSystemSid, m_system) || !ReadCurrentUser())
            return false;
        DWORD aclSize = sizeof(ACL);
        for (const AccessGrant& grant : access.grants)
            aclSize += sizeof(ACCESS_ALLOWED_ACE) + ::GetLengthSid(Sid(grant.trustee));
        m_acl.assign(aclSize, 0);
        if (!::InitializeAcl(Acl(), aclSize, ACL_REVISION))
            return false;
        // Inherited by every file and folder created in it later.
        const DWORD inherit = OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE;
        for (const AccessGrant& grant : access.grants) {
            const DWORD rights = grant.rights == AccessRights::FullControl
                                     ? FILE_ALL_ACCESS
                                     : FILE_GENERIC_READ | FILE_GENERIC_EXECUTE;
            if (!::AddAccessAllowedAceEx(Acl(), ACL_REVISION, inherit, rights, Sid(grant.trustee)))
                return false;
        }
        m_owner = Sid(access.owner);
        return true;
    }

    // A protected DACL: nothing inherited from the user's temporary folder, where the user has full control.
    bool ApplyTo(HANDLE object) {
        return ::SetSecurityInfo(object, SE_FILE_OBJECT,
                                 OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION |
                                     PROTECTED_DACL_SECURITY_INFORMATION,
                                 m_owner, nullptr, Acl(), nullptr) == ERROR_SUCCESS;
    }

private:
    static bool MakeWellKnownSid(WELL_KNOWN_SID_TYPE type, std::vector<BYTE>& sid) {
        DWORD size = SECURITY_MAX_SID_SIZE;
        sid.assign(size, 0);
        return ::CreateWellKnownSid(type, nullptr, sid.data(), &size) != FALSE;
    }

    // The account the program runs as: the user keeps reading what was staged in their temporary folder.
    bool ReadCurrentUser() {
        HANDLE opened = nullptr;
        if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &opened))
            return false;
        const UniqueHandle token(opened);
        DWORD size = 0;
        ::GetTokenInformation(token.get(), TokenUser, nullptr, 0, &size);
        bool read = false;
        if (size >= sizeof(TOKEN_USER)) {
            std::vector<BYTE> record(size);
            if (::GetTokenInformation(token.get(), TokenUser, record.data(), size, &size)) {
                const PSID sid = reinterpret_cast<TOKEN_USER*>(record.data())->User.Sid;
                const DWORD sidSize = ::GetLengthSid(sid);
                m_user.assign(sidSize, 0);
                read = ::CopySid(sidSize, m_user.data(), sid) != FALSE;
            }
        }
        return read;
    }

    PSID Sid(Trustee trustee) {
        switch (trustee) {
        case Trustee::Administrators:
            return m_administrators.data();
        case Trustee::LocalSystem:
            return m_system.data();
        case Trustee::CurrentUser:
            break;
        }
        return m_user.data();
    }
    PACL Acl() { return reinterpret_cast<PACL>(m_acl.data()); }

    std::vector<BYTE> m_administrators;
    std::vector<BYTE> m_system;
    std::vector<BYTE> m_user;
    std::vector<BYTE> m_acl;
    PSID m_owner = nullptr;
};

// Applies the security to everything below `folder`, depth first. A reparse point below gets it on itself and
// is not followed.
bool ProtectContents(const char* folder, StagingSecurity& security, int depth) {
    if (depth > 16)
        return false; // deeper than anything staged; refuse rather than leave a part unprotected
    char pattern[kPathBufferSize];
    if (!JoinText(pattern, {folder, "\\*"}))
        return false;
    WIN32_FIND_DATAA entry;
    const HANDLE search = ::FindFirstFileA(pattern, &entry);
    if (search == INVALID_HANDLE_VALUE)
        return ::GetLastError() == ERROR_FILE_NOT_FOUND;
    bool protectedAll = true;
    do {
        const char* name = entry.cFileName;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
            continue;
        char path[kPathBufferSize];
        const UniqueHandle object(JoinText(path, {folder, "\\", name}) ? OpenWithoutFollowing(path)
                                                                       : INVALID_HANDLE_VALUE);
        if (!object.valid()) {
            protectedAll = false;
            break;
        }
        const bool applied = security.ApplyTo(object.get());
        const DWORD attributes = entry.dwFileAttributes;
        const bool realFolder =
            (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0;
        if (!applied || (realFolder && !ProtectContents(path, security, depth + 1))) {
            protectedAll = false;
            break;
        }
    } while (::FindNextFileA(search, &entry));
    ::FindClose(search);
    return protectedAll;
}

} // namespace

FolderProtection ProtectFolder(const char* path, const FolderAccess& access,
                               std::unique_ptr<HeldResource>& held) {
    held.reset();
    const HANDLE opened = OpenWithoutFollowing(path);
    if (opened == INVALID_HANDLE_VALUE) {
        const DWORD error = ::GetLastError();
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND
                   ? FolderProtection::NotAFolder
                   : FolderProtection::CannotProtect;
    }
    auto folder = std::make_unique<HeldHandle>(opened);
    BY_HANDLE_FILE_INFORMATION information;
    if (!::GetFileInformationByHandle(folder->get(), &information))
        return FolderProtection::CannotProtect;
    // The handle's own attributes are the answer on Windows. The path's are asked too: a link that the file
    // system follows even for a handle opened not to (a Unix symbolic link under Wine) still shows there.
    const DWORD pathAttributes = ::GetFileAttributesA(path);
    if ((information.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 ||
        (pathAttributes != INVALID_FILE_ATTRIBUTES && (pathAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0))
        return FolderProtection::ReparsePoint;
    if ((information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
        return FolderProtection::NotAFolder;
    if (VolumeKeepsAcls(path)) {
        StagingSecurity security;
        // The folder first: from then on nobody else can add to it or change what the walk has reached.
        if (!security.Build(access) || !security.ApplyTo(folder->get()) ||
            !ProtectContents(path, security, 0))
            return FolderProtection::CannotProtect;
    }
    held = std::move(folder);
    return FolderProtection::Protected;
}
