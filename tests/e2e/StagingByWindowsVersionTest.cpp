// The driver modules an install stages for the Windows version the program is shown (Wine's per-program
// version setting): the package's folder for that version, and the architectures under it.
#include "tests/e2e/support/PreparationSteps.h"
#include "tests/e2e/support/ReportedVersion.h"
#include "tests/e2e/support/RunFolders.h"
#include "tests/e2e/support/ScratchFiles.h"
#include "tests/e2e/support/SystemState.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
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

class StagingByWindowsVersionTest : public PreparationFixture,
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

} // namespace
} // namespace e2e
