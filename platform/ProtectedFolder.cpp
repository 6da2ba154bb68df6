#include "platform/ProtectedFolder.h"

#include "platform/RunningAccount.h"
#include "platform/Unfollowed.h"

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

} // namespace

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
    UniqueHandle held(OpenWithoutFollowing(path, FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE));
    return IsPlainFolder(held.get(), path) ? std::move(held) : UniqueHandle();
}
