/*
 * Answers who the process runs as, whether its window station is visible, the time zone and the
 * Windows version, each with a fallback where the system gives no answer. The account comes from
 * the process token: QueryTokenUser puts it in a buffer its caller owns, and QueryRunningAccount
 * turns the SID in it into a name and a SYSTEM flag. HasInteractiveDesktop judges that result, so
 * the account is queried first.
 */
#include "platform/RunningAccount.h"

#include "platform/UniqueHandle.h"

#include <windows.h>

#include <sddl.h>

#include <cstdio>

static_assert(sizeof(OSVERSIONINFOEXA) == 156, "OSVERSIONINFOEXA is 156 bytes");

void* QueryTokenUser(std::vector<unsigned char>& buffer) {
    HANDLE token = nullptr;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token))
        return nullptr;
    const UniqueHandle tokenHandle(token);
    // The first call has no buffer: it fails and leaves the bytes needed in `size`.
    DWORD size = 0;
    ::GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    if (size < sizeof(TOKEN_USER))
        return nullptr;
    buffer.assign(size, 0);
    if (!::GetTokenInformation(token, TokenUser, buffer.data(), size, &size))
        return nullptr;
    // The SID lies inside `buffer`, so the pointer holds only while the caller keeps the vector
    // alive and unchanged.
    return reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid;
}

bool IsAdministrationSid(void* sid) {
    return sid != nullptr && ::IsValidSid(sid) &&
           (::IsWellKnownSid(sid, WinBuiltinAdministratorsSid) || ::IsWellKnownSid(sid, WinLocalSystemSid));
}

std::string SidText(void* sid) {
    LocalMemory<char> text;
    if (sid == nullptr || !::IsValidSid(sid) || !::ConvertSidToStringSidA(sid, text.out()))
        return std::string();
    return text.get();
}

std::string AccountNameOf(void* sid) {
    // A name or domain too long for its buffer fails the lookup and gives "unknown".
    char name[256];
    char domain[256];
    DWORD nameSize = sizeof name;
    DWORD domainSize = sizeof domain;
    SID_NAME_USE use;
    if (!::LookupAccountSidA(nullptr, sid, name, &nameSize, domain, &domainSize, &use))
        return "unknown";
    return domain[0] == '\0' ? std::string(name) : std::string(domain) + "\\" + name;
}

namespace {

std::string Narrow(const WCHAR* text) {
    char narrow[128];
    const int length = ::WideCharToMultiByte(CP_ACP, 0, text, -1, narrow, sizeof narrow, nullptr, nullptr);
    return length > 0 ? std::string(narrow) : std::string();
}

} // namespace

RunningAccount QueryRunningAccount() {
    RunningAccount account;
    account.name = "unknown";
    std::vector<unsigned char> buffer;
    const PSID sid = QueryTokenUser(buffer);
    if (sid == nullptr)
        return account;
    account.localSystem = ::IsWellKnownSid(sid, WinLocalSystemSid) != FALSE;
    account.name = AccountNameOf(sid);
    return account;
}

bool HasInteractiveDesktop(const RunningAccount& account) {
    if (account.localSystem)
        return false;
    USEROBJECTFLAGS flags;
    DWORD needed = 0;
    const HWINSTA station = ::GetProcessWindowStation();
    return station != nullptr &&
           ::GetUserObjectInformationA(station, UOI_FLAGS, &flags, sizeof flags, &needed) &&
           (flags.dwFlags & WSF_VISIBLE) != 0;
}

std::string DescribeTimeZone() {
    TIME_ZONE_INFORMATION zone;
    const DWORD which = ::GetTimeZoneInformation(&zone);
    if (which == TIME_ZONE_ID_INVALID)
        return "unknown";
    // A zone without daylight saving counts as standard time here.
    const bool daylight = which == TIME_ZONE_ID_DAYLIGHT;
    // The bias is what is added to local time to give UTC.
    const long bias = zone.Bias + (daylight ? zone.DaylightBias : zone.StandardBias);
    // Bias -60 with DaylightBias -60 makes -120 in summer, so the offset is 120 and the text
    // UTC+02:00.
    const long offset = -bias;
    // The sign is printed apart, so that -210 gives UTC-03:30 and not a second minus in the
    // minutes.
    const long magnitude = offset < 0 ? -offset : offset;
    char text[32];
    std::snprintf(text, sizeof text, "UTC%c%02ld:%02ld", offset < 0 ? '-' : '+', magnitude / 60,
                  magnitude % 60);
    const std::string name = Narrow(daylight ? zone.DaylightName : zone.StandardName);
    return name.empty() ? std::string(text) : std::string(text) + " (" + name + ")";
}

WindowsVersion QueryWindowsVersion() {
    OSVERSIONINFOEXA info;
    ::ZeroMemory(&info, sizeof(info));
    // The size tells GetVersionExA that the extended structure is passed, the one with
    // wProductType; it must be set before the call.
    info.dwOSVersionInfoSize = sizeof(info);
    WindowsVersion version;
    // When the call fails, `queried` is false and the numbers stay the zeros set above.
    version.queried = ::GetVersionExA(reinterpret_cast<OSVERSIONINFOA*>(&info)) != FALSE;
    version.major = info.dwMajorVersion;
    version.minor = info.dwMinorVersion;
    version.productType = info.wProductType;
    return version;
}
