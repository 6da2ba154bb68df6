#include "platform/ProtectedFolder.h"

#include "platform/RunningAccount.h"
#include "platform/Unfollowed.h"

#include <aclapi.h>
#include <sddl.h>

#include <string>
#include <vector>

namespace {

// The running account's entry: read, list and execute, what it keeps of what it staged.
static_assert((FILE_GENERIC_READ | FILE_GENERIC_EXECUTE) == 0x1200a9, "the descriptor's read rights");

// The running account's SID as text, for the descriptor's read entry.
std::string CurrentUserSid() {
    std::vector<unsigned char> record;
    return SidText(QueryTokenUser(record));
}

// Rights that would let a trustee change the folder or what is in it.
constexpr DWORD kChangingRights = FILE_WRITE_DATA | FILE_APPEND_DATA | FILE_WRITE_EA | FILE_DELETE_CHILD |
                                  FILE_WRITE_ATTRIBUTES | DELETE | WRITE_DAC | WRITE_OWNER | GENERIC_WRITE |
                                  GENERIC_ALL;
// A file made only to learn the owner this file system records for what the program creates as
// Administrators', and deleted at its close.
constexpr char kOwnerProbeName[] = "\\owner-probe.tmp";
constexpr char kOwnerProbeDescriptor[] = "O:BAD:P(A;;FA;;;BA)(A;;FA;;;SY)";

// An object's owner and DACL as the system reports them on its handle.
struct Security {
    PSID owner = nullptr;
    PACL dacl = nullptr;
    bool protectedDacl = false;
    LocalMemory<void> descriptor;
};

bool ReadSecurity(HANDLE object, Security& security) {
    if (::GetSecurityInfo(object, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION,
                          &security.owner, nullptr, &security.dacl, nullptr,
                          security.descriptor.out()) != ERROR_SUCCESS ||
        security.dacl == nullptr || security.owner == nullptr || !::IsValidSid(security.owner))
        return false;
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    if (!::GetSecurityDescriptorControl(security.descriptor.get(), &control, &revision))
        return false;
    security.protectedDacl = (control & SE_DACL_PROTECTED) != 0;
    return true;
}

// Whether the DACL lets nobody but Administrators, SYSTEM and `owner` change the object, and is protected
// where `protectedDacl` asks it: nothing inherited from the temporary folder, where users may write.
bool KeepsOthersOut(const Security& security, PSID owner, bool protectedDacl) {
    if (protectedDacl && !security.protectedDacl)
        return false;
    for (DWORD index = 0; index < security.dacl->AceCount; ++index) {
        void* entry = nullptr;
        if (!::GetAce(security.dacl, index, &entry))
            return false;
        const auto* header = static_cast<const ACE_HEADER*>(entry);
        if (header->AceType != ACCESS_ALLOWED_ACE_TYPE)
            return false;
        const auto* allowed = static_cast<const ACCESS_ALLOWED_ACE*>(entry);
        const PSID trustee = const_cast<DWORD*>(&allowed->SidStart);
        if (!IsAdministrationSid(trustee) && !::EqualSid(trustee, owner) &&
            (allowed->Mask & kChangingRights) != 0)
            return false;
    }
    return true;
}

} // namespace

bool HasProtection(HANDLE folder) {
    Security security;
    return ReadSecurity(folder, security) && ::IsWellKnownSid(security.owner, WinBuiltinAdministratorsSid) &&
           KeepsOthersOut(security, security.owner, true);
}

bool IsOwnNewFolder(HANDLE held, const char* path) {
    Security folder;
    if (!ReadSecurity(held, folder))
        return false;
    if (::IsWellKnownSid(folder.owner, WinBuiltinAdministratorsSid))
        return KeepsOthersOut(folder, folder.owner, true);
    // Not the owner it was created with: another's folder took its name between its creation and the hold, or
    // the file system keeps no owner (Wine records its own user for everything, and no protected flag). A
    // file created in it with the same owner tells which: Windows records Administrators for it.
    const std::string probePath = std::string(path) + kOwnerProbeName;
    LocalMemory<void> descriptor;
    if (!::ConvertStringSecurityDescriptorToSecurityDescriptorA(kOwnerProbeDescriptor, SDDL_REVISION_1,
                                                                descriptor.out(), nullptr))
        return false;
    SECURITY_ATTRIBUTES attributes{sizeof attributes, descriptor.get(), FALSE};
    const UniqueHandle probe(::CreateFileA(probePath.c_str(), READ_CONTROL | DELETE, 0, &attributes,
                                           CREATE_NEW, FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE,
                                           nullptr));
    Security recorded;
    return probe.valid() && ReadSecurity(probe.get(), recorded) &&
           !::IsWellKnownSid(recorded.owner, WinBuiltinAdministratorsSid) &&
           ::EqualSid(recorded.owner, folder.owner) &&
           KeepsOthersOut(folder, folder.owner, recorded.protectedDacl);
}

DWORD CreateProtectedFolder(const char* path) {
    const std::string user = CurrentUserSid();
    if (user.empty())
        return ::GetLastError();
    const std::string sddl = "O:BAD:P(A;OICI;FA;;;BA)(A;OICI;FA;;;SY)(A;OICI;0x1200a9;;;" + user + ")";
    LocalMemory<void> descriptor;
    if (!::ConvertStringSecurityDescriptorToSecurityDescriptorA(sddl.c_str(), SDDL_REVISION_1,
                                                                descriptor.out(), nullptr))
        return ::GetLastError();
    SECURITY_ATTRIBUTES attributes{sizeof attributes, descriptor.get(), FALSE};
    return ::CreateDirectoryA(path, &attributes) ? ERROR_SUCCESS : ::GetLastError();
}

UniqueHandle HoldPlainFolder(const char* path) {
    UniqueHandle held(
        OpenWithoutFollowing(path, FILE_READ_ATTRIBUTES | READ_CONTROL, FILE_SHARE_READ | FILE_SHARE_WRITE));
    return IsPlainFolder(held.get(), path) ? std::move(held) : UniqueHandle();
}
