// An office PC's port list: besides the local ports, a few dozen network and WSD ports whose names together
// take several kilobytes in the spooler's answer. The port dialog lists every one of them, in upper case, and
// none under a name that is only a look-alike of its own.
#include "tests/e2e/support/InstallSteps.h"
#include "tests/e2e/support/SystemState.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace e2e {
namespace install {
namespace {

// Wine's local port monitor's own list.
const char* const kWinePorts[] = {"COM1:", "COM2:", "COM3:", "COM4:", "FILE:", "LPT1:", "LPT2:", "LPT3:"};
constexpr int kNetworkPorts = 40;
constexpr int kWsdPorts = 24;

// Standard TCP/IP ports as Windows names them, and WSD ports named by a GUID in lower case.
std::vector<std::string> OfficePortNames() {
    std::vector<std::string> names;
    for (int i = 0; i < kNetworkPorts; ++i)
        names.push_back("IP_192.168.100." + std::to_string(101 + i));
    for (int i = 0; i < kWsdPorts; ++i) {
        char name[48];
        std::snprintf(name, sizeof name, "WSD-5c1e9a7b-%04x-4d2e-9f3a-%012x", 0x1000 + i, 0xa0b1c2d3 + i);
        names.push_back(name);
    }
    return names;
}

std::string Upper(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

class ManyPortsTest : public InstallFlowFixture {
protected:
    // The ports the port dialog lists, sorted; the dialog is cancelled again.
    void ReadListedPorts(std::vector<std::string>* listed) {
        HWND main = nullptr;
        ASSERT_TRUE(StartProgram(&main));
        ASSERT_TRUE(ChooseHeadSize(main, kRadio72mm));
        HWND dialog = nullptr;
        ASSERT_TRUE(PressInstall(main, &dialog));
        ASSERT_TRUE(ReadPortList(::GetDlgItem(dialog, kPortComboId), listed));
        std::sort(listed->begin(), listed->end());
        ASSERT_TRUE(uidriver::PostClick(dialog, IDCANCEL));
        ASSERT_TRUE(WaitForMainWindowBack(main, dialog));
    }
};

TEST_F(ManyPortsTest, EveryPortOfALongListIsListedInUpperCase) {
    const std::vector<std::string> office = OfficePortNames();
    std::vector<std::unique_ptr<ScopedPort>> added;
    for (const std::string& name : office)
        added.push_back(std::make_unique<ScopedPort>(name));

    std::vector<std::string> listed;
    ASSERT_NO_FATAL_FAILURE(ReadListedPorts(&listed));

    // The order is the list control's (sorted as the port dialog's own test checks); here every name counts.
    std::vector<std::string> expected(std::begin(kWinePorts), std::end(kWinePorts));
    for (const std::string& name : office)
        expected.push_back(Upper(name));
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(listed, expected);
}

// A port named in fullwidth letters ("ＵＳＢ００９") reads through the ANSI list's best-fit table as
// "USB009", a name the batch would then be given for a port that is not that one. Such a name is not listed
// at all.
TEST_F(ManyPortsTest, APortNamedInLookAlikesIsNotListedAsAnother) {
    const wchar_t lookAlike[] = L"\uFF35\uFF33\uFF22\uFF10\uFF10\uFF19";
    const wchar_t* const portsKey = L"Software\\Microsoft\\Windows NT\\CurrentVersion\\Ports";
    ASSERT_EQ(::RegSetKeyValueW(HKEY_LOCAL_MACHINE, portsKey, lookAlike, REG_SZ, L"", sizeof(wchar_t)),
              ERROR_SUCCESS);
    struct Removal {
        const wchar_t* key;
        const wchar_t* name;
        ~Removal() { ::RegDeleteKeyValueW(HKEY_LOCAL_MACHINE, key, name); }
    } removal{portsKey, lookAlike};

    std::vector<std::string> listed;
    ASSERT_NO_FATAL_FAILURE(ReadListedPorts(&listed));
    EXPECT_EQ(listed, std::vector<std::string>(std::begin(kWinePorts), std::end(kWinePorts)));
}

} // namespace
} // namespace install
} // namespace e2e
