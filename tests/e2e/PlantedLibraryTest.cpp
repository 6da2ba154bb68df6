// Libraries planted in the download folder. The program is started as an administrator from the folder that
// holds the package, where a browser can drop any file, and Windows looks for a library that is not one of
// its known DLLs beside the program first. Stand-ins named after every library the program or the system
// libraries it uses might look for lie beside a copy of the program, in the folder holding the package, and
// in the package itself; Wine is told to search like Windows for them (it would otherwise always take its
// own). Through a whole install, an uninstall and an uninstall of every width, none of them is ever loaded
// into any process.
#include "tests/e2e/support/InstallSteps.h"
#include "tests/e2e/support/RemovalSteps.h"
#include "tests/e2e/support/ScratchFiles.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace e2e {
namespace install {
namespace {

struct PlantedLibrary {
    const char* fileName;
    // Whether Wine is told to take the planted file first, as Windows would.
    bool searchedLikeWindows;
};
// What the program imports or loads, and what the system libraries it uses load in turn on some Windows
// (ntmarta.dll: advapi32's security calls, on Windows without SetDefaultDllDirectories; Wine's advapi32 never
// loads it, so here it only stands guard). version.dll stays Wine's own: Wine's user32 imports it, and Wine
// looks for that beside the program before the program's first instruction runs. Windows' user32 does not
// import it, and as a known DLL takes what it imports from the system folder.
const PlantedLibrary kPlantedLibraries[] = {
    {"comctl32.dll", true}, {"winspool.drv", true}, {"setupapi.dll", true}, {"version.dll", false},
    {"uxtheme.dll", true},  {"cfgmgr32.dll", true}, {"wintrust.dll", true}, {"ntmarta.dll", true}};
// Wine's load order per library, for every process of the prefix. WINEDLLOVERRIDES in the environment block
// of a program started by another Windows program has no effect: Wine reads it only from the Linux
// environment of a process started from Linux.
constexpr char kDllOverridesKey[] = "Software\\Wine\\DllOverrides";
// The file found in the search path (a planted one) before Wine's own: Windows' search order.
constexpr char kSearchLikeWindows[] = "native,builtin";
constexpr char kMarkerFolderVariable[] = "BROVALIN_PLANTED_MARKERS";
// Uninstall All runs six batches, each with its own wait.
constexpr DWORD kRunAllPassesMs = 120000;
constexpr DWORD kPollIntervalMs = 50;

std::string PlantedLibraryPath() {
    const std::string configured = EnvironmentVariable("BROVALIN_E2E_PLANTED_LIBRARY");
    return ToWindowsPath(configured.empty() ? BROVALIN_E2E_DEFAULT_PLANTED_LIBRARY : configured);
}

// Wine searches like Windows for each planted name while the object lives.
class ScopedNativeFirst {
public:
    ScopedNativeFirst() {
        for (const PlantedLibrary& library : kPlantedLibraries) {
            if (library.searchedLikeWindows)
                ::RegSetKeyValueA(HKEY_CURRENT_USER, kDllOverridesKey, OverrideName(library.fileName).c_str(),
                                  REG_SZ, kSearchLikeWindows, sizeof kSearchLikeWindows);
        }
    }
    ~ScopedNativeFirst() {
        for (const PlantedLibrary& library : kPlantedLibraries) {
            if (library.searchedLikeWindows)
                ::RegDeleteKeyValueA(HKEY_CURRENT_USER, kDllOverridesKey,
                                     OverrideName(library.fileName).c_str());
        }
    }
    ScopedNativeFirst(const ScopedNativeFirst&) = delete;
    ScopedNativeFirst& operator=(const ScopedNativeFirst&) = delete;

private:
    // Wine names a library by its file name without ".dll"; other extensions stay.
    static std::string OverrideName(const std::string& file) {
        const std::string dll = ".dll";
        if (file.size() > dll.size() && file.compare(file.size() - dll.size(), dll.size(), dll) == 0)
            return file.substr(0, file.size() - dll.size());
        return file;
    }
};

bool IsShown(HWND dialog, int controlId) {
    const HWND control = ::GetDlgItem(dialog, controlId);
    return control != nullptr && ::IsWindowVisible(control) != FALSE;
}

class PlantedLibraryTest : public InstallFlowFixture {
protected:
    void SetUp() override {
        InstallFlowFixture::SetUp();
        if (HasFatalFailure())
            return;
        // The download folder: the program beside its package, as the user unpacked it.
        const std::string program = JoinPath(workFolder(), "BrovalinPrintInstaller.exe");
        ASSERT_TRUE(::CopyFileA(BuiltProgram().c_str(), program.c_str(), FALSE)) << "cannot copy the program";
        UseProgram(program);
        for (const std::string& folder : {workFolder(), packageFile("")}) {
            for (const PlantedLibrary& library : kPlantedLibraries) {
                const std::string planted = JoinPath(folder, library.fileName);
                ASSERT_TRUE(::CopyFileA(PlantedLibraryPath().c_str(), planted.c_str(), FALSE))
                    << "cannot plant " << planted;
            }
        }
        ASSERT_TRUE(CreateFolders(markerFolder()));
    }

    void TearDown() override {
        // Markers of a run that stopped half way, not reported by a step.
        ExpectNoLibraryLoaded("the test");
        InstallFlowFixture::TearDown();
    }

    std::string markerFolder() const { return JoinPath(scratchFolder(), "markers"); }

    ::testing::AssertionResult StartInDownloadFolder(HWND* main) {
        const ::testing::AssertionResult launched =
            Launch({{"BROVALIN_FIXTURE_LOG", fixtureLog()}, {kMarkerFolderVariable, markerFolder()}});
        if (!launched)
            return launched;
        return WaitForMainWindow(main);
    }

    // Every planted library a process loaded during `step`, reported once: the markers are taken away.
    void ExpectNoLibraryLoaded(const std::string& step) {
        for (const std::string& name : ListFolder(markerFolder())) {
            const std::string marker = JoinPath(markerFolder(), name);
            std::string text;
            ReadWholeFile(marker, &text);
            ADD_FAILURE() << "during " << step << ", a planted library was loaded: " << text;
            DeleteTree(marker);
        }
    }

    // Presses Finish in the completed progress window; the program ends with 0.
    void FinishWithExitCodeZero(HWND progress) {
        DWORD exitCode = 1;
        ASSERT_TRUE(FinishAndExit(progress, &exitCode));
        EXPECT_EQ(exitCode, 0u);
    }

    ::testing::AssertionResult WaitForCompletion(HWND progress, DWORD timeoutMs) {
        const ULONGLONG start = ::GetTickCount64();
        for (;;) {
            if (IsShown(progress, IDOK) && IsShown(progress, kCompletionTextId))
                return ::testing::AssertionSuccess();
            if (!IsRunning())
                return ::testing::AssertionFailure() << "the program ended before its run completed";
            if (::GetTickCount64() - start >= timeoutMs)
                return ::testing::AssertionFailure()
                       << "the run did not complete within " << timeoutMs << " ms";
            ::Sleep(kPollIntervalMs);
        }
    }

    void Install72mm(std::string* port) {
        HWND main = nullptr;
        ASSERT_TRUE(StartInDownloadFolder(&main));
        ASSERT_NO_FATAL_FAILURE(InstallWithThePreselectedPort(main, kRadio72mm, port));
        HWND progress = nullptr;
        ASSERT_TRUE(WaitForDialogWith(kProgressBarId, &progress));
        ASSERT_TRUE(WaitForCompletion(progress, kWaitMs));
        ASSERT_NO_FATAL_FAILURE(FinishWithExitCodeZero(progress));
    }

    void Uninstall72mm() {
        HWND main = nullptr;
        ASSERT_TRUE(StartInDownloadFolder(&main));
        ASSERT_TRUE(ChooseHeadSize(main, kRadio72mm));
        ASSERT_TRUE(uidriver::PostClick(main, removal::kUninstallButtonId));
        HWND progress = nullptr;
        ASSERT_TRUE(WaitForDialogWith(kProgressBarId, &progress));
        ASSERT_TRUE(WaitForCompletion(progress, kWaitMs));
        ASSERT_NO_FATAL_FAILURE(FinishWithExitCodeZero(progress));
    }

    void UninstallAll() {
        HWND main = nullptr;
        ASSERT_TRUE(StartInDownloadFolder(&main));
        ASSERT_TRUE(uidriver::PostClick(main, removal::kUninstallAllButtonId));
        HWND progress = nullptr;
        ASSERT_TRUE(WaitForDialogWith(kProgressBarId, &progress));
        ASSERT_TRUE(WaitForCompletion(progress, kRunAllPassesMs));
        ASSERT_NO_FATAL_FAILURE(FinishWithExitCodeZero(progress));
    }

    ScopedNativeFirst m_nativeFirst;
};

TEST_F(PlantedLibraryTest, NoPlantedLibraryIsLoadedThroughInstallUninstallAndUninstallAll) {
    std::string port;
    ASSERT_NO_FATAL_FAILURE(Install72mm(&port));
    ExpectNoLibraryLoaded("the install");
    ASSERT_NO_FATAL_FAILURE(Uninstall72mm());
    ExpectNoLibraryLoaded("the uninstall");
    ASSERT_NO_FATAL_FAILURE(UninstallAll());
    ExpectNoLibraryLoaded("the uninstall of every width");

    // The runs did their work: the package's batches ran with the width and port they were given.
    std::vector<std::string> expected = {"install 72 576 " + port, "uninstall 72 576 USB001"};
    for (const removal::HeadSize& size : removal::kHeadSizes)
        expected.push_back(std::string("uninstall ") + size.mm + " " + size.dots + " USB001");
    EXPECT_EQ(FixtureLogLines(), expected);
}

} // namespace
} // namespace install
} // namespace e2e
