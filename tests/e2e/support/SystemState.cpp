/*
 * Sets up, inspects and clears the system state that a printer driver installation touches:
 * description files in the spooler's driver folders, INF files, the port list and a version
 * setting. The folder functions build their paths from what the system answers, and the functions
 * that place, find and delete files go through them, so they agree on where a file lies. The
 * scoped classes change the registry in their constructors and undo the change in their
 * destructors, so a setting lasts as long as its object.
 */
#include "tests/e2e/support/SystemState.h"

#include "tests/e2e/support/ScratchFiles.h"

#include <windows.h>

#include <algorithm>
#include <cctype>

namespace e2e {
namespace {

const char kAppDefaultsKey[] = "Software\\Wine\\AppDefaults\\BrovalinPrintInstaller.exe";
const char kPortsKey[] = "Software\\Microsoft\\Windows NT\\CurrentVersion\\Ports";
const char* const kEnvironments[] = {"W32X86", "x64", "IA64"};

std::string Lower(std::string text) {
    // std::tolower is defined only for unsigned char values and EOF, so a negative char must be
    // converted first.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

bool StartsWith(const std::string& text, const std::string& prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

bool EndsWith(const std::string& text, const std::string& suffix) {
    // The size check comes first: with a shorter text the subtraction would wrap around and
    // compare would throw.
    return text.size() >= suffix.size() &&
           text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

} // namespace

std::string WindowsFolder() {
    char buffer[MAX_PATH];
    const UINT length = ::GetWindowsDirectoryA(buffer, MAX_PATH);
    // The call returns 0 on failure and the needed size when the buffer is too small; both give an
    // empty string instead of unset characters.
    return std::string(buffer, length < MAX_PATH ? length : 0);
}

std::string SystemFolder() {
    char buffer[MAX_PATH];
    const UINT length = ::GetSystemDirectoryA(buffer, MAX_PATH);
    return std::string(buffer, length < MAX_PATH ? length : 0);
}

std::string SpoolerDriverFolder(const std::string& environment) {
    return SystemFolder() + "\\spool\\drivers\\" + environment + "\\3";
}

std::string InfFolder() {
    return WindowsFolder() + "\\inf";
}

void ResetDriverState() {
    for (const char* environment : kEnvironments) {
        const std::string folder = SpoolerDriverFolder(environment);
        for (const std::string& name : ListFolder(folder))
            if (StartsWith(Lower(name), "brovalin"))
                DeleteTree(JoinPath(folder, name));
    }
    for (const std::string& name : ListFolder(InfFolder())) {
        const std::string lower = Lower(name);
        // "OEM3.INF" matches as "oem3.inf", while the deletion uses the name as it was listed.
        if (StartsWith(lower, "oem") && (EndsWith(lower, ".inf") || EndsWith(lower, ".pnf")))
            DeleteTree(JoinPath(InfFolder(), name));
    }
}

bool PlaceInstalledGpd(const std::string& environment, const std::string& mm) {
    const std::string folder = SpoolerDriverFolder(environment);
    // Width "72" gives Brovalin72mm.gpd, the same name that IsGpdInstalled looks for.
    return CreateFolders(folder) &&
           WriteWholeFile(JoinPath(folder, "Brovalin" + mm + "mm.gpd"), "*GPDFileVersion: \"1.0\"\r\n");
}

bool IsGpdInstalled(const std::string& environment, const std::string& mm) {
    return PathExists(JoinPath(SpoolerDriverFolder(environment), "Brovalin" + mm + "mm.gpd"));
}

bool WriteInf(const std::string& name, const std::string& provider) {
    std::string content = "[Version]\r\nSignature=\"$Windows NT$\"\r\nClass=Printer\r\n";
    // An INF key belongs to the section above it, so this line has to come before [Manufacturer].
    if (!provider.empty())
        content += "Provider=\"" + provider + "\"\r\n";
    content += "\r\n[Manufacturer]\r\n";
    return WriteWholeFile(JoinPath(InfFolder(), name), content);
}

std::vector<std::string> OemInfNames() {
    std::vector<std::string> names;
    for (const std::string& name : ListFolder(InfFolder())) {
        const std::string lower = Lower(name);
        if (StartsWith(lower, "oem") && EndsWith(lower, ".inf"))
            names.push_back(name);
    }
    return names;
}

// The size handed over counts the terminating zero: "win7" is stored as 5 bytes.
ScopedWindowsVersion::ScopedWindowsVersion(const std::string& version) {
    ::RegSetKeyValueA(HKEY_CURRENT_USER, kAppDefaultsKey, "Version", REG_SZ, version.c_str(),
                      static_cast<DWORD>(version.size() + 1));
}

ScopedWindowsVersion::~ScopedWindowsVersion() {
    ::RegDeleteKeyValueA(HKEY_CURRENT_USER, kAppDefaultsKey, "Version");
}

// The port is the name of the registry value, not its data, so the destructor needs only the name.
ScopedPort::ScopedPort(std::string name) : m_name(std::move(name)) {
    ::RegSetKeyValueA(HKEY_LOCAL_MACHINE, kPortsKey, m_name.c_str(), REG_SZ, "", 1);
}

ScopedPort::~ScopedPort() {
    ::RegDeleteKeyValueA(HKEY_LOCAL_MACHINE, kPortsKey, m_name.c_str());
}

ScopedEmptyPortList::ScopedEmptyPortList() {
    HKEY ports = nullptr;
    if (::RegOpenKeyExA(HKEY_LOCAL_MACHINE, kPortsKey, 0, KEY_QUERY_VALUE | KEY_SET_VALUE, &ports) !=
        ERROR_SUCCESS)
        return;
    // Values are only collected here. Deleting one during the enumeration would shift the later
    // indexes, and the loop would skip ports.
    for (DWORD index = 0;; ++index) {
        char name[MAX_PATH];
        DWORD nameSize = sizeof name;
        char value[MAX_PATH] = "";
        // One byte less than the zero-filled buffer, so the text stays terminated even when the
        // stored data has no terminator.
        DWORD valueSize = sizeof value - 1;
        if (::RegEnumValueA(ports, index, name, &nameSize, nullptr, nullptr, reinterpret_cast<BYTE*>(value),
                            &valueSize) != ERROR_SUCCESS)
            break;
        m_removed.emplace_back(name, value);
    }
    for (const auto& port : m_removed)
        ::RegDeleteValueA(ports, port.first.c_str());
    ::RegCloseKey(ports);
}

ScopedEmptyPortList::~ScopedEmptyPortList() {
    for (const auto& port : m_removed)
        ::RegSetKeyValueA(HKEY_LOCAL_MACHINE, kPortsKey, port.first.c_str(), REG_SZ, port.second.c_str(),
                          static_cast<DWORD>(port.second.size() + 1));
}

} // namespace e2e
