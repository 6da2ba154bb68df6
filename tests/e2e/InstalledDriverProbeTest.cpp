// The installed-driver probe in the spooler's folders: a 72 mm description file (or a folder of its name) in
// any architecture's folder makes Install ask whether to reinstall, and lets Uninstall run its batch.
#include "tests/e2e/support/PreparationSteps.h"
#include "tests/e2e/support/ScratchFiles.h"
#include "tests/e2e/support/SystemState.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace e2e {
namespace {

constexpr char kReinstallQuestion[] =
    "Driver for this printer is already installed.\nDo you want to reinstall the driver?";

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

class InstalledDriverProbeTest : public PreparationFixture,
                                 public ::testing::WithParamInterface<Placement> {};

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
    ASSERT_TRUE(Launch({{"BROVALIN_FIXTURE_LOG", fixtureLog()}}));
    HWND main = nullptr;
    ASSERT_TRUE(WaitForMainWindow(&main));
    ASSERT_TRUE(UninstallToTheEnd(main, GetParam().uninstallExitCode));
    EXPECT_EQ(FixtureLogLines(), std::vector<std::string>{"uninstall 72 576 USB001"});
}

INSTANTIATE_TEST_SUITE_P(
    Placements, InstalledDriverProbeTest,
    ::testing::Values(Placement{"X64File", "x64", false, 0}, Placement{"W32X86File", "W32X86", false, 1},
                      Placement{"IA64File", "IA64", false, 1}, Placement{"X64Folder", "x64", true, 1}),
    [](const ::testing::TestParamInfo<Placement>& placement) { return placement.param.name; });

} // namespace
} // namespace e2e
