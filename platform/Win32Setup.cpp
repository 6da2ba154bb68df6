#include "platform/Win32Setup.h"

#include <windows.h>

#include <setupapi.h>

namespace {

constexpr DWORD kInfStyles = INF_STYLE_OLDNT | INF_STYLE_WIN4;

// A buffer size as the Windows calls take it: a larger buffer is simply not used beyond what they can name.
DWORD ClampToDword(size_t size) {
    return size > MAXDWORD ? MAXDWORD : static_cast<DWORD>(size);
}

class Win32InfFile : public InfFile {
public:
    Win32InfFile(const SetupCalls& setup, HINF inf) : m_setup(setup), m_inf(inf) {}
    ~Win32InfFile() override { m_setup.SetupCloseInfFile(m_inf); }
    bool ReadLineText(const char* section, const char* key, char* buffer, size_t size) override {
        DWORD required = 0;
        return m_setup.SetupGetLineTextA(nullptr, m_inf, section, key, buffer, ClampToDword(size),
                                         &required) != FALSE;
    }

private:
    const SetupCalls& m_setup;
    HINF m_inf;
};

} // namespace

namespace Win32Setup {

bool GetInfFileList(const SetupCalls& setup, char* buffer, size_t size, size_t* required) {
    const DWORD capacity = ClampToDword(size);
    DWORD needed = 0;
    // Cleared right before the call, and read right after it: an error code left by an earlier call must
    // never speak for this one.
    ::SetLastError(ERROR_SUCCESS);
    const BOOL listed = setup.SetupGetInfFileListA(nullptr, kInfStyles, buffer, capacity, &needed);
    const DWORD error = ::GetLastError();
    if (required != nullptr)
        *required = needed;
    if (!listed)
        return false;
    if (buffer == nullptr)
        return true; // the size query
    // As Windows documents it: the list was written whole, in the size it reports.
    if (needed != 0)
        return needed <= capacity;
    // Wine's ANSI form reports no size at all; of a list it had to cut it says so only through the error
    // code, having filled the buffer with the names that fit and closed the list.
    return error != ERROR_INSUFFICIENT_BUFFER;
}

std::unique_ptr<InfFile> OpenInf(const SetupCalls& setup, const char* name) {
    const HINF inf = setup.SetupOpenInfFileA(name, nullptr, kInfStyles, nullptr);
    if (inf == INVALID_HANDLE_VALUE)
        return nullptr;
    return std::make_unique<Win32InfFile>(setup, inf);
}

bool UninstallOemInf(const SetupCalls& setup, const char* name) {
    return setup.SetupUninstallOEMInfA(name, SUOI_FORCEDELETE, nullptr) != FALSE;
}

} // namespace Win32Setup
