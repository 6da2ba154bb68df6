// What the program prepares before and around its batch files, seen from outside under Wine: the driver
// modules it stages for the Windows version it is shown, the installed-driver probe in the Wine system's
// spooler folders, and the two ways it starts a batch file from a temporary folder with blanks in its path.
#include "tests/e2e/support/PreparationSteps.h"
#include "tests/e2e/support/ReportedVersion.h"
#include "tests/e2e/support/RunFolders.h"
#include "tests/e2e/support/ScratchFiles.h"
#include "tests/e2e/support/SystemState.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace e2e {
namespace {

const char* const kModules[] = {"Brovalin", "kovrel", "pelvanto"};

std::vector<std::string> SubfoldersOf(const std::string& folder) {
    std::vector<std::string> names;
    for (const std::string& name : ListFolder(folder))
        if (IsFolder(JoinPath(folder, name)))
            names.push_back(name);
    return names;
}

// The lines the sample package's batch files appended to their log, without line ends or trailing blanks.
std::vector<std::string> LogLines(const std::string& path) {
    std::string content;
    std::vector<std::string> lines;
    if (!ReadWholeFile(path, &content))
        return lines;
    size_t start = 0;
    while (start < content.size()) {
        size_t end = content.find('\n', start);
        if (end == std::string::npos)
            end = content.size();
        std::string line = content.substr(start, end - start);
        line.erase(line.find_last_not_of("\r ") + 1);
        lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

// ---- Binaries staging by Windows version ----

struct VersionSetting {
    const char* name; // Wine's per-application setting
    unsigned major;   // what the setting must show the program
    unsigned minor;
};
void PrintTo(const VersionSetting& setting, std::ostream* out) {
    *out << setting.name;
}

struct PackageChoice {
    std::string osFolder;
    std::vector<std::string> architectures; // sorted, as ListFolder gives them
};

// The package folder and architectures for the version the program is shown. 6.2 is what Windows 8 and
// later (Wine's win10) report to a program without a compatibility manifest; it is taken like 6.1.
PackageChoice ExpectedChoice(const ReportedVersion& version) {
    const std::vector<std::string> allThree = {"AMD64", "IA64", "X86"};
    if (version.major == 5 && version.minor == 1)
        return {"winxp", {"X86", "i386"}};
    if (version.major == 5 && version.minor == 2)
        return {"winserver", allThree};
    if (version.major == 6 && version.minor == 0)
        return {"winvista", allThree};
    return {version.productType == 1 ? "win7" : "winvista", allThree};
}

class StagingByWindowsVersionTest : public PreparationTest,
                                    public ::testing::WithParamInterface<VersionSetting> {};

TEST_P(StagingByWindowsVersionTest, InstallStagesTheModulesOfTheVersionsPackageFolder) {
    const VersionSetting& setting = GetParam();
    ScopedWindowsVersion shown(setting.name);
    ReportedVersion version;
    ASSERT_TRUE(QueryVersionShownToProgram(JoinPath(scratchFolder(), "version"), &version));
    ASSERT_EQ(version.major, setting.major) << "Wine did not take the setting " << setting.name;
    ASSERT_EQ(version.minor, setting.minor) << "Wine did not take the setting " << setting.name;
    const PackageChoice expected = ExpectedChoice(version);
    std::printf("[ staging  ] %s shows %u.%u, product type %u: modules from %s\n", setting.name,
                version.major, version.minor, version.productType, expected.osFolder.c_str());

    ASSERT_TRUE(Launch());
    HWND main = nullptr;
    ASSERT_TRUE(WaitForMainWindow(&main));
    std::string port;
    ASSERT_TRUE(InstallToTheEnd(main, &port));

    // Each module of the sample package holds its own package path: equal bytes name the folder it came from.
    const std::string staging = StagingFolderIn(tempFolder());
    EXPECT_EQ(SubfoldersOf(staging), expected.architectures);
    for (const std::string& architecture : expected.architectures) {
        const std::string stagedFolder = JoinPath(staging, architecture);
        const std::string packageFolder =
            JoinPath(JoinPath(JoinPath(workFolder(), "Brovalin"), expected.osFolder), architecture);
        std::vector<std::string> stagedNames;
        for (const char* module : kModules) {
            const std::string stagedName = std::string(module) + "72mm.dll";
            stagedNames.push_back(stagedName);
            std::string staged;
            std::string source;
            ASSERT_TRUE(ReadWholeFile(JoinPath(packageFolder, std::string(module) + ".dll"), &source));
            EXPECT_TRUE(ReadWholeFile(JoinPath(stagedFolder, stagedName), &staged))
                << "not staged: " << JoinPath(stagedFolder, stagedName);
            EXPECT_EQ(staged, source) << JoinPath(stagedFolder, stagedName);
        }
        std::sort(stagedNames.begin(), stagedNames.end());
        EXPECT_EQ(ListFolder(stagedFolder), stagedNames) << stagedFolder;
    }
}

INSTANTIATE_TEST_SUITE_P(WindowsVersions, StagingByWindowsVersionTest,
                         ::testing::Values(VersionSetting{"winxp", 5, 1}, VersionSetting{"win2003", 5, 2},
                                           VersionSetting{"vista", 6, 0}, VersionSetting{"win2008", 6, 0},
                                           VersionSetting{"win7", 6, 1}, VersionSetting{"win2008r2", 6, 1},
                                           VersionSetting{"win10", 6, 2}),
                         [](const ::testing::TestParamInfo<VersionSetting>& setting) {
                             return setting.param.name;
                         });

// ---- The installed-driver probe ----

constexpr char kReinstallQuestion[] =
    "Driver for this printer is already installed.\nDo you want to reinstall the driver?";
constexpr char kNotInstalled[] = "The driver for this printhead size is not installed";

// Where a 72 mm driver's description file is found, as a file or as a folder of that name. The sample
// uninstall batch deletes the file in the x64 folder only: a driver it leaves is told in the completed
// window, and Finish ends with 1.
struct Placement {
    const char* name;
    const char* environment;
    bool asFolder;
    DWORD uninstallExitCode;
};
void PrintTo(const Placement& placement, std::ostream* out) {
    *out << placement.name;
}

bool Place(const Placement& placement, const std::string& mm) {
    if (!placement.asFolder)
        return PlaceInstalledGpd(placement.environment, mm);
    return CreateFolders(JoinPath(SpoolerDriverFolder(placement.environment), "Brovalin" + mm + "mm.gpd"));
}

class InstalledDriverProbeTest : public PreparationTest, public ::testing::WithParamInterface<Placement> {};

TEST_P(InstalledDriverProbeTest, InstallAsksWhetherToReinstallAndNoEndsTheProgram) {
    ASSERT_TRUE(Place(GetParam(), "72"));
    ASSERT_TRUE(Launch());
    HWND main = nullptr;
    ASSERT_TRUE(WaitForMainWindow(&main));
    ASSERT_TRUE(ChooseHeadSize(main, kRadio72mm));
    ASSERT_TRUE(uidriver::PostClick(main, kInstallButton));

    uidriver::MessageBoxInfo box;
    ASSERT_TRUE(WaitForMessageBox(&box));
    EXPECT_EQ(box.text, kReinstallQuestion);
    EXPECT_EQ(box.buttons, (std::vector<int>{IDYES, IDNO}));
    EXPECT_STREQ(uidriver::IconName(box.icon), uidriver::IconName(uidriver::MessageBoxIcon::Question));
    ASSERT_TRUE(AnswerMessageBox(box, IDNO));
    DWORD exitCode = 1;
    ASSERT_TRUE(WaitForExit(&exitCode));
    EXPECT_EQ(exitCode, 0u);
    EXPECT_EQ(ListFolder(tempFolder()), std::vector<std::string>{});
}

TEST_P(InstalledDriverProbeTest, UninstallRunsItsBatch) {
    ASSERT_TRUE(Place(GetParam(), "72"));
    const std::string log = JoinPath(scratchFolder(), "fixture.log");
    ASSERT_TRUE(Launch({{"BROVALIN_FIXTURE_LOG", log}}));
    HWND main = nullptr;
    ASSERT_TRUE(WaitForMainWindow(&main));
    ASSERT_TRUE(UninstallToTheEnd(main, GetParam().uninstallExitCode));
    EXPECT_EQ(LogLines(log), std::vector<std::string>{"uninstall 72 576 USB001"});
}

INSTANTIATE_TEST_SUITE_P(
    Placements, InstalledDriverProbeTest,
    ::testing::Values(Placement{"X64File", "x64", false, 0}, Placement{"W32X86File", "W32X86", false, 1},
                      Placement{"IA64File", "IA64", false, 1}, Placement{"X64Folder", "x64", true, 1}),
    [](const ::testing::TestParamInfo<Placement>& placement) { return placement.param.name; });

// Another width's driver in every spooler folder does not count for 72 mm.
class OtherWidthInstalledTest : public PreparationTest {
protected:
    void SetUp() override {
        PreparationTest::SetUp();
        for (const char* environment : {"W32X86", "x64", "IA64"})
            ASSERT_TRUE(PlaceInstalledGpd(environment, "80")) << environment;
        ASSERT_TRUE(Launch());
        ASSERT_TRUE(WaitForMainWindow(&m_main));
        ASSERT_TRUE(ChooseHeadSize(m_main, kRadio72mm));
    }

    HWND m_main = nullptr;
};

TEST_F(OtherWidthInstalledTest, UninstallSaysNotInstalledAndKeepsTheMainWindow) {
    ASSERT_TRUE(uidriver::PostClick(m_main, kUninstallButton));
    uidriver::MessageBoxInfo box;
    ASSERT_TRUE(WaitForMessageBox(&box));
    EXPECT_EQ(box.text, kNotInstalled);
    EXPECT_EQ(box.buttons, std::vector<int>{IDOK});
    EXPECT_STREQ(uidriver::IconName(box.icon), uidriver::IconName(uidriver::MessageBoxIcon::Exclamation));
    ASSERT_TRUE(AnswerMessageBox(box, IDOK));

    EXPECT_EQ(VisibleWindows(), std::vector<HWND>{m_main});
    EXPECT_TRUE(::IsWindowEnabled(m_main));
    EXPECT_EQ(ListFolder(tempFolder()), std::vector<std::string>{});
    EXPECT_TRUE(IsGpdInstalled("x64", "80"));
}

TEST_F(OtherWidthInstalledTest, InstallAsksNothingAndOpensThePortDialog) {
    ASSERT_TRUE(uidriver::PostClick(m_main, kInstallButton));
    HWND portDialog = nullptr;
    ASSERT_TRUE(WaitForDialogWith(kPortCombo, &portDialog));
    EXPECT_EQ(uidriver::WaitForMessageBox(processId(), 0), nullptr);

    ASSERT_TRUE(uidriver::PostClick(portDialog, IDCANCEL));
    ASSERT_TRUE(uidriver::WaitUntilGone(portDialog, kWaitMs));
    HWND main = nullptr;
    ASSERT_TRUE(WaitForMainWindow(&main));
    EXPECT_EQ(main, m_main);
}

// ---- Starting the batch files ----

class BatchStartTest : public PreparationTest {};

TEST_F(BatchStartTest, BothFormsRunTheirBatchFromATemporaryFolderWithBlanks) {
    // Both batches are started through the command processor (`cmd /d /v:off /c ""path""`), the uninstall
    // batch with the redirection off; a path with blanks must reach both whole.
    const std::string temp = JoinPath(scratchFolder(), "Documents and Settings\\Temp");
    // A temporary folder of at most 73 characters, the length every name was designed for.
    ASSERT_LE(temp.size() + 1, 73u) << temp << ": a shorter scratch folder is needed (BROVALIN_E2E_SCRATCH)";
    ASSERT_TRUE(CreateFolders(temp));
    UseTempFolder(temp);
    const std::string log = JoinPath(scratchFolder(), "fixture.log");

    ASSERT_TRUE(Launch({{"BROVALIN_FIXTURE_LOG", log}}));
    HWND main = nullptr;
    ASSERT_TRUE(WaitForMainWindow(&main));
    std::string port;
    ASSERT_TRUE(InstallToTheEnd(main, &port));
    EXPECT_TRUE(PathExists(JoinPath(StagingFolderIn(temp), "install.bat")));
    EXPECT_EQ(LogLines(log), std::vector<std::string>{"install 72 576 " + port});
    EXPECT_TRUE(IsGpdInstalled("x64", "72")) << "install.bat did not do its work";

    ASSERT_TRUE(Launch({{"BROVALIN_FIXTURE_LOG", log}}));
    ASSERT_TRUE(WaitForMainWindow(&main));
    ASSERT_TRUE(UninstallToTheEnd(main));
    EXPECT_TRUE(PathExists(JoinPath(StagingFolderIn(temp), "uninstall.bat")));
    // A new run: the port is the initial one again.
    EXPECT_EQ(LogLines(log), (std::vector<std::string>{"install 72 576 " + port, "uninstall 72 576 USB001"}));
    EXPECT_FALSE(IsGpdInstalled("x64", "72")) << "uninstall.bat did not do its work";
}

} // namespace
} // namespace e2e
