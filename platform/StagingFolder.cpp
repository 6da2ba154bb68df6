#include "platform/StagingFolder.h"

#include "platform/RunningAccount.h"
#include "platform/SetAsideFolder.h"
#include "platform/Unfollowed.h"
#include "platform/UniqueHandle.h"
#include "platform/Win32Files.h"

#include <windows.h>

#include <aclapi.h>
#include <sddl.h>

#include <string>
#include <vector>

namespace {

// The running account's entry: read, list and execute, what it keeps of what it staged.
static_assert((FILE_GENERIC_READ | FILE_GENERIC_EXECUTE) == 0x1200a9, "the descriptor's read rights");

class HeldFolder : public HeldResource {
public:
    explicit HeldFolder(HANDLE handle) : m_handle(handle) {}

private:
    UniqueHandle m_handle;
};

enum class FoundAtName { Nothing, Folder, Link, File };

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

// The running account's SID as text, for the descriptor's read entry.
std::string CurrentUserSid() {
    std::vector<unsigned char> record;
    LocalMemory<char> text;
    const PSID user = QueryTokenUser(record);
    if (user == nullptr || !::ConvertSidToStringSidA(user, text.out()))
        return std::string();
    return text.get();
}

// Creates the folder with its security in one step, so that it is never for a moment open to others.
// Owner Administrators; a protected DACL (nothing inherited from the temporary folder, where users may
// write): Administrators and SYSTEM full control, the running account read and execute; every entry
// inherited by the files and folders created in it. Answers the error; ERROR_SUCCESS when it was created.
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

// Holds the folder just created without delete sharing, so that it cannot be renamed or replaced for the
// rest of the run; nullptr when what lies at the name now is not a plain folder.
std::unique_ptr<HeldResource> Hold(const char* path) {
    const HANDLE opened =
        OpenWithoutFollowing(path, FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE);
    auto held = std::make_unique<HeldFolder>(opened);
    return IsPlainFolder(opened, path) ? std::move(held) : nullptr;
}

} // namespace

StagingFolder MakeOwnStagingFolder(const char* path) {
    StagingFolder result;
    const FoundAtName found = LookAt(path);
    if (found == FoundAtName::Link || found == FoundAtName::File) {
        result.status =
            found == FoundAtName::Link ? StagingFolderStatus::IsLink : StagingFolderStatus::IsFile;
        return result;
    }
    if (found == FoundAtName::Folder && !Win32Files::MoveAside(path, result.setAside)) {
        result.status = StagingFolderStatus::InUse;
        return result;
    }

    const DWORD error = CreateProtectedFolder(path);
    if (error != ERROR_SUCCESS) {
        result.status =
            error == ERROR_ALREADY_EXISTS ? StagingFolderStatus::Changed : StagingFolderStatus::CannotCreate;
        return result;
    }
    result.held = Hold(path);
    result.status = result.held ? StagingFolderStatus::Ready : StagingFolderStatus::Changed;
    // Only now: the run's folder is ours before time is spent on the old one.
    if (!result.setAside.empty())
        result.setAsideRemoved = RemoveIfEarlierRunsFolder(result.setAside.c_str());
    return result;
}
