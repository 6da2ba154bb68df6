// A whole install of 72 mm on a port added to the system, and a second run on the installed driver: every
// staged file byte for byte, the batch's work in the Wine system, the completed progress window and Finish;
// then the reinstall question, declined (nothing changes) or accepted (uninstall, then the install again).
#include "tests/e2e/support/InstallSteps.h"
#include "tests/e2e/support/ScratchFiles.h"
#include "tests/e2e/support/SystemState.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace e2e {
namespace install {
namespace {

// A port that only the test adds to the system, in the middle of the sorted list.
constexpr char kPort[] = "USB002";
const char* const kModules[] = {"Brovalin", "kovrel", "pelvanto"};

class InstallTest : public InstallFlowFixture {
protected:
    InstallTest() : m_port(kPort) {}

    // From the main window to the completed progress window: 72 mm, Install, the test's port, OK.
    void InstallToCompletion(HWND main, HWND* progress) {
        ASSERT_TRUE(ChooseHeadSize(main, kRadio72mm));
        HWND portDialog = nullptr;
        ASSERT_TRUE(PressInstall(main, &portDialog));
        ASSERT_NO_FATAL_FAILURE(ChoosePortAndConfirm(portDialog, progress));
    }

    void ChoosePortAndConfirm(HWND portDialog, HWND* progress) {
        const HWND combo = ::GetDlgItem(portDialog, kPortComboId);
        ASSERT_TRUE(SelectPort(combo, kPort));
        std::string shown;
        ASSERT_TRUE(uidriver::ReadText(combo, &shown));
        ASSERT_EQ(shown, kPort);
        ASSERT_TRUE(uidriver::PostClick(portDialog, IDOK));

        ProgressWatch watch;
        ASSERT_TRUE(WatchRunToCompletion(&watch));
        *progress = watch.window;
        EXPECT_TRUE(std::is_sorted(watch.positions.begin(), watch.positions.end()))
            << "positions seen: " << PositionsText(watch.positions);
    }

    // The first run of a test: a whole install, ended with Finish.
    void InstallAndFinish() {
        HWND main = nullptr;
        ASSERT_TRUE(StartProgram(&main));
        HWND progress = nullptr;
        ASSERT_NO_FATAL_FAILURE(InstallToCompletion(main, &progress));
        DWORD exitCode = 1;
        ASSERT_TRUE(FinishAndExit(progress, &exitCode));
        ASSERT_EQ(exitCode, 0u);
    }

    // The second run: 72 mm and Install on the installed driver bring the reinstall question.
    void AskToReinstall(HWND* main, uidriver::MessageBoxInfo* question) {
        ASSERT_TRUE(StartProgram(main));
        ASSERT_TRUE(ChooseHeadSize(*main, kRadio72mm));
        ASSERT_TRUE(uidriver::PostClick(*main, kInstallButtonId));
        ASSERT_TRUE(WaitForMessageBox(question));
        EXPECT_EQ(question->title, kMessageBoxTitle);
        EXPECT_EQ(question->text, kReinstallQuestion);
        EXPECT_STREQ(uidriver::IconName(question->icon),
                     uidriver::IconName(uidriver::MessageBoxIcon::Question));
        EXPECT_EQ(question->buttons, (std::vector<int>{IDYES, IDNO}));
    }

    std::string InstalledGpd() const { return JoinPath(SpoolerDriverFolder("x64"), "Brovalin72mm.gpd"); }

    ScopedPort m_port;
};

TEST_F(InstallTest, StagesEveryFileForTheWidthAndPortAndTheBatchInstallsTheDriver) {
    HWND main = nullptr;
    ASSERT_TRUE(StartProgram(&main));
    HWND progress = nullptr;
    ASSERT_NO_FATAL_FAILURE(InstallToCompletion(main, &progress));
    EXPECT_EQ(VisibleWindows(), std::vector<HWND>{progress});

    EXPECT_TRUE(StagedTemplatesMatch("72", "576", kPort));
    const ModuleSource source = ModuleSourceForThisWindows();
    ASSERT_FALSE(source.osFolder.empty()) << "Wine shows a Windows version the program has no modules for";
    std::vector<std::string> staged = {"Brovalin72mm.gpd", "Brovalin72mm.inf", "Brovalin72mm.ini",
                                       "install.bat"};
    for (const std::string& architecture : source.architectures) {
        staged.push_back(architecture);
        const std::string from = JoinPath(packageFile(source.osFolder), architecture);
        const std::string to = JoinPath(stagingFolder(), architecture);
        std::vector<std::string> copies;
        for (const char* module : kModules) {
            SCOPED_TRACE(architecture + "\\" + module);
            copies.push_back(std::string(module) + "72mm.dll");
            std::string original;
            std::string copy;
            ASSERT_TRUE(ReadWholeFile(JoinPath(from, std::string(module) + ".dll"), &original));
            ASSERT_TRUE(ReadWholeFile(JoinPath(to, copies.back()), &copy));
            EXPECT_EQ(copy, original);
        }
        std::sort(copies.begin(), copies.end());
        EXPECT_EQ(ListFolder(to), copies);
    }
    std::sort(staged.begin(), staged.end());
    EXPECT_EQ(ListFolder(stagingFolder()), staged);

    // The batch ran: it copied the staged description file to the spooler and the setup file to the INF
    // folder, and logged the width and the port it was given.
    std::string stagedGpd;
    std::string installedGpd;
    ASSERT_TRUE(ReadWholeFile(JoinPath(stagingFolder(), "Brovalin72mm.gpd"), &stagedGpd));
    ASSERT_TRUE(ReadWholeFile(InstalledGpd(), &installedGpd));
    EXPECT_EQ(installedGpd, stagedGpd);
    EXPECT_EQ(OemInfNames(), std::vector<std::string>{"oem72.inf"});
    EXPECT_EQ(FixtureLogLines(), std::vector<std::string>{"install 72 576 USB002"});

    DWORD exitCode = 1;
    ASSERT_TRUE(FinishAndExit(progress, &exitCode));
    EXPECT_EQ(exitCode, 0u);
}

TEST_F(InstallTest, DecliningToReinstallEndsTheProgramAndChangesNothing) {
    ASSERT_NO_FATAL_FAILURE(InstallAndFinish());
    const auto stagedBefore = SnapshotTree(stagingFolder());
    std::string gpdBefore;
    ASSERT_TRUE(ReadWholeFile(InstalledGpd(), &gpdBefore));
    const std::vector<std::string> logBefore = FixtureLogLines();

    HWND main = nullptr;
    uidriver::MessageBoxInfo question;
    ASSERT_NO_FATAL_FAILURE(AskToReinstall(&main, &question));
    ASSERT_TRUE(AnswerMessageBox(question, IDNO));
    DWORD exitCode = 1;
    ASSERT_TRUE(WaitForExit(&exitCode));
    EXPECT_EQ(exitCode, 0u);

    EXPECT_EQ(SnapshotTree(stagingFolder()), stagedBefore);
    std::string gpdAfter;
    ASSERT_TRUE(ReadWholeFile(InstalledGpd(), &gpdAfter));
    EXPECT_EQ(gpdAfter, gpdBefore);
    EXPECT_EQ(OemInfNames(), std::vector<std::string>{"oem72.inf"});
    EXPECT_EQ(FixtureLogLines(), logBefore);
}

TEST_F(InstallTest, ReinstallingUninstallsThenInstallsAgainThroughThePortDialog) {
    ASSERT_NO_FATAL_FAILURE(InstallAndFinish());

    HWND main = nullptr;
    uidriver::MessageBoxInfo question;
    ASSERT_NO_FATAL_FAILURE(AskToReinstall(&main, &question));
    ASSERT_TRUE(AnswerMessageBox(question, IDYES));

    // The uninstall has run by the time the port dialog opens again: the driver and its INF are gone.
    HWND portDialog = nullptr;
    ASSERT_TRUE(WaitForDialogWith(kPortComboId, &portDialog));
    EXPECT_FALSE(PathExists(InstalledGpd()));
    EXPECT_EQ(OemInfNames(), std::vector<std::string>{});
    EXPECT_EQ(VisibleWindows(), std::vector<HWND>{portDialog});

    HWND progress = nullptr;
    ASSERT_NO_FATAL_FAILURE(ChoosePortAndConfirm(portDialog, &progress));
    EXPECT_TRUE(StagedTemplatesMatch("72", "576", kPort));
    EXPECT_TRUE(PathExists(InstalledGpd()));
    EXPECT_EQ(OemInfNames(), std::vector<std::string>{"oem72.inf"});
    // This run's uninstall came before any port was chosen in it: its batch got the initial port name.
    EXPECT_EQ(FixtureLogLines(), (std::vector<std::string>{"install 72 576 USB002", "uninstall 72 576 USB001",
                                                           "install 72 576 USB002"}));

    DWORD exitCode = 1;
    ASSERT_TRUE(FinishAndExit(progress, &exitCode));
    EXPECT_EQ(exitCode, 0u);
}

} // namespace
} // namespace install
} // namespace e2e
