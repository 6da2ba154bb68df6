#include "platform/Win32Spooler.h"

#include "platform/AnsiText.h"

#include <windows.h>

#include <winspool.h>

#include <string>
#include <vector>

// Record sizes the installer was built around, checked where they hold: the 32-bit product.
#if defined(_WIN32) && !defined(_WIN64)
static_assert(sizeof(PORT_INFO_1W) == 4, "PORT_INFO_1W holds one pointer");
#endif

namespace {

// The port list can grow between the size query and the list call (a network port appears): ask again a few
// times with the newly needed size.
constexpr int kPortListAttempts = 4;
// A spooler answer larger than this is not a port list.
constexpr DWORD kLargestPortListSize = 16 * 1024 * 1024;

// The errors with which the spooler's client says that the Print Spooler service did not answer: stopped,
// not yet started, or gone during the call.
bool IsSpoolerUnreachable(DWORD error) {
    switch (error) {
    case RPC_S_SERVER_UNAVAILABLE:
    case RPC_S_CALL_FAILED:
    case RPC_S_CALL_FAILED_DNE:
    case RPC_S_UNKNOWN_IF:
    case EPT_S_NOT_REGISTERED:
    case ERROR_SERVICE_NOT_ACTIVE:
        return true;
    default:
        return false;
    }
}

} // namespace

PortList Win32Spooler::EnumeratePorts(const SpoolerCalls& spooler) {
    PortList ports;
    // First with no buffer, which only asks for the size; then with the size the spooler said it needs.
    std::vector<BYTE> buffer;
    for (int attempt = 0; attempt < kPortListAttempts; ++attempt) {
        DWORD needed = 0;
        DWORD returned = 0;
        // Listed wide: the ANSI list would hand over a best-fit look-alike of a name ("ＬＰＴ１：" as
        // "LPT1:"), which the batch would then be given as another port's. A name without an exact ANSI form
        // is passed over.
        if (spooler.EnumPortsW(nullptr, 1, buffer.empty() ? nullptr : buffer.data(),
                               static_cast<DWORD>(buffer.size()), &needed, &returned)) {
            ports.status = PortListStatus::Listed;
            const auto* records = reinterpret_cast<const PORT_INFO_1W*>(buffer.data());
            for (DWORD i = 0; i < returned; ++i) {
                std::string name;
                if (records[i].pName == nullptr)
                    ports.names.emplace_back();
                else if (ToExactAnsi(records[i].pName, name))
                    ports.names.push_back(name);
            }
            return ports;
        }
        const DWORD error = ::GetLastError();
        if (IsSpoolerUnreachable(error)) {
            ports.status = PortListStatus::SpoolerNotRunning;
            return ports;
        }
        // Only a bigger size is worth another call; anything else is a failure of the listing.
        if (error != ERROR_INSUFFICIENT_BUFFER || needed <= buffer.size() || needed > kLargestPortListSize)
            return ports;
        buffer.assign(needed, 0);
    }
    return ports; // the list grew at every call
}
