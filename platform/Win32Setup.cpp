#include "platform/Win32Setup.h"

#include "platform/AnsiText.h"

#include <windows.h>

#include <setupapi.h>

#include <string>

namespace {

constexpr DWORD kInfStyles = INF_STYLE_OLDNT | INF_STYLE_WIN4;
// The INF folder can grow between the size query and the list call: asked again a few times.
constexpr int kListAttempts = 4;
// A list larger than this (in characters) is not the INF folder's.
constexpr DWORD kLargestListChars = 16 * 1024 * 1024;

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
    // Listed wide: the ANSI list would hand over best-fit look-alikes of the names. A name without an exact
    // ANSI form is passed over; no OEM INF the system names (oem<N>.inf) has one.
    std::wstring wide;
    DWORD needed = 0;
    for (int attempt = 0; attempt < kListAttempts; ++attempt) {
        if (setup.SetupGetInfFileListW(nullptr, kInfStyles, wide.empty() ? nullptr : &wide[0],
                                       ClampToDword(wide.size()), &needed) &&
            !wide.empty() && needed <= wide.size())
            break;
        if (needed == 0 || needed > kLargestListChars)
            return false;
        wide.assign(needed, L'\0'); // a first call, or the folder grew: the size it needs now
        if (attempt + 1 == kListAttempts)
            return false;
    }
    std::string list;
    for (size_t start = 0; start < needed && wide[start] != L'\0';) {
        const size_t end = wide.find(L'\0', start);
        if (end == std::wstring::npos)
            return false;
        std::string name;
        if (ToExactAnsi(wide.substr(start, end - start), name))
            list.append(name).push_back('\0');
        start = end + 1;
    }
    list.push_back('\0');
    if (required != nullptr)
        *required = list.size();
    if (buffer == nullptr)
        return true; // the size query
    if (list.size() > size)
        return false;
    list.copy(buffer, list.size());
    return true;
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
