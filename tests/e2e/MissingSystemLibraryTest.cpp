// A system library the program loads itself (from the system folder, by full path) that Windows cannot give
// it: damaged, removed, or refused by policy. The program names it in a message box and ends with exit code
// 1, never with a crash, whether it needs the library at start-up (comctl32), for the port list (winspool)
// or for the OEM INF purge after an uninstall's batch (setupapi). Wine is told not to load that library for
// this program.
#include "tests/e2e/support/InstallSteps.h"
#include "tests/e2e/support/ProgramKind.h"
#include "tests/e2e/support/RemovalSteps.h"
#include "tests/e2e/support/SystemState.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace e2e {
namespace install {
namespace {

// Wine's load order for this program only; an empty setting means: never load it.
constexpr char kProgramDllOverridesKey[] =
    "Software\\Wine\\AppDefaults\\BrovalinPrintInstaller.exe\\DllOverrides";

enum class NeededFor { StartUp, PortList, InfPurge };

struct MissingLibrary {
    const char* name; // of the test case
    const char* fileName;
    const char* wineName; // how Wine's load order names it
    NeededFor neededFor;
};
void PrintTo(const MissingLibrary& library, std::ostream* out) {
    *out << library.fileName;
}
std::string NameOf(const ::testing::TestParamInfo<MissingLibrary>& info) {
    return info.param.name;
}

class ScopedRefusedLibrary {
public:
    explicit ScopedRefusedLibrary(std::string wineName) : m_wineName(std::move(wineName)) {
        ::RegSetKeyValueA(HKEY_CURRENT_USER, kProgramDllOverridesKey, m_wineName.c_str(), REG_SZ, "", 1);
    }
    ~ScopedRefusedLibrary() {
        ::RegDeleteKeyValueA(HKEY_CURRENT_USER, kProgramDllOverridesKey, m_wineName.c_str());
    }
    ScopedRefusedLibrary(const ScopedRefusedLibrary&) = delete;
    ScopedRefusedLibrary& operator=(const ScopedRefusedLibrary&) = delete;

private:
    std::string m_wineName;
};

class MissingSystemLibraryTest : public InstallFlowFixture,
                                 public ::testing::WithParamInterface<MissingLibrary> {
protected:
    // Goes as far as the program needs the library.
    void ReachTheLibrary() {
        if (GetParam().neededFor == NeededFor::StartUp) {
            // The message box is the first window the program shows.
            ASSERT_TRUE(Launch());
            return;
        }
        HWND main = nullptr;
        ASSERT_TRUE(StartProgram(&main));
        ASSERT_TRUE(ChooseHeadSize(main, kRadio72mm));
        const int button =
            GetParam().neededFor == NeededFor::PortList ? kInstallButtonId : removal::kUninstallButtonId;
        ASSERT_TRUE(uidriver::PostClick(main, button));
    }
};

TEST_P(MissingSystemLibraryTest, NamesTheLibraryAndEndsWithExitCodeOne) {
    ScopedRefusedLibrary refused(GetParam().wineName);
    if (GetParam().neededFor == NeededFor::InfPurge) {
        ASSERT_TRUE(PlaceInstalledGpd("x64", "72"));
    }
    ASSERT_NO_FATAL_FAILURE(ReachTheLibrary());

    uidriver::MessageBoxInfo box;
    ASSERT_TRUE(WaitForMessageBox(&box));
    // The 32-bit program on 64-bit Windows names its 32-bit system folder (SysWOW64).
    const std::string library = SystemLibraryFolderOf(programPath()) + "\\" + GetParam().fileName;
    EXPECT_EQ(box.text.rfind("The system library " + library + " could not be loaded (error ", 0), 0u)
        << box.text;
    EXPECT_EQ(box.title, kMessageBoxTitle);
    EXPECT_STREQ(uidriver::IconName(box.icon), uidriver::IconName(uidriver::MessageBoxIcon::Exclamation));
    EXPECT_EQ(box.buttons, std::vector<int>{IDOK});
    ASSERT_TRUE(AnswerMessageBox(box, IDOK));
    ASSERT_NO_FATAL_FAILURE(ExpectExitCode(1));

    // The purge comes after the uninstall's batch, which has run.
    const std::vector<std::string> batches = GetParam().neededFor == NeededFor::InfPurge
                                                 ? std::vector<std::string>{"uninstall 72 576 USB001"}
                                                 : std::vector<std::string>{};
    EXPECT_EQ(FixtureLogLines(), batches);
}

INSTANTIATE_TEST_SUITE_P(
    Libraries, MissingSystemLibraryTest,
    ::testing::Values(MissingLibrary{"CommonControls", "comctl32.dll", "comctl32", NeededFor::StartUp},
                      MissingLibrary{"Spooler", "winspool.drv", "winspool.drv", NeededFor::PortList},
                      MissingLibrary{"Setup", "setupapi.dll", "setupapi", NeededFor::InfPurge}),
    NameOf);

} // namespace
} // namespace install
} // namespace e2e
