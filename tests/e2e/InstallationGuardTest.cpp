// One installation at a time on the machine. While one program runs an install batch, a second program's
// Install, Uninstall and Uninstall All each say that another installation is in progress and leave the
// second program at its main window, with nothing staged; once the first has finished, the second installs.
#include "tests/e2e/support/InstallSteps.h"
#include "tests/e2e/support/ScratchFiles.h"
#include "tests/e2e/support/SystemState.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace e2e {
namespace install {
namespace {

constexpr int kUninstallButtonId = 3;
constexpr int kUninstallAllButtonId = 4;
constexpr char kInstallationInProgress[] =
    "Another installation is in progress. Please wait until it has finished.";
// Long enough for the second program to start and be refused three times while the first one's batch runs,
// also under emulation on a loaded machine (10 s was not, in the test guest).
constexpr int kFirstBatchSeconds = 45;
constexpr DWORD kPollIntervalMs = 20;

struct Press {
    const char* name;
    int buttonId;
};
const Press kPresses[] = {{"Install", kInstallButtonId},
                          {"Uninstall", kUninstallButtonId},
                          {"Uninstall All", kUninstallAllButtonId}};

class InstallationGuardTest : public InstallFlowFixture {
protected:
    // The first program's visible dialog that holds the control, like WaitForDialogWith for the second.
    ::testing::AssertionResult WaitForFirstsDialogWith(int controlId, HWND* dialog) {
        uidriver::WindowQuery query;
        query.processId = m_first->processId();
        query.caption = kMainCaption;
        query.className = "#32770";
        const ULONGLONG start = ::GetTickCount64();
        while (::GetTickCount64() - start < kWaitMs) {
            for (HWND window : uidriver::FindTopLevelWindows(query)) {
                if (::GetDlgItem(window, controlId) != nullptr) {
                    *dialog = window;
                    return ::testing::AssertionSuccess();
                }
            }
            if (m_first->HasEnded())
                return ::testing::AssertionFailure() << "the first program ended";
            ::Sleep(kPollIntervalMs);
        }
        return ::testing::AssertionFailure()
               << "the first program showed no dialog with control " << controlId;
    }

    // The first program, started in a temporary folder of its own, runs a long install batch.
    void StartFirstInstall() {
        const std::string firstTemp = JoinPath(scratchFolder(), "temp-first");
        ASSERT_TRUE(CreateFolders(firstTemp));
        const std::string secondTemp = tempFolder();
        UseTempFolder(firstTemp);
        ASSERT_TRUE(
            LaunchAnother(&m_first, {{"BROVALIN_FIXTURE_LOG", fixtureLog()},
                                     {"BROVALIN_FIXTURE_SECONDS", std::to_string(kFirstBatchSeconds)}}));
        UseTempFolder(secondTemp);

        HWND main = nullptr;
        ASSERT_TRUE(WaitForFirstsDialogWith(kInstallButtonId, &main));
        ASSERT_TRUE(uidriver::PostClick(main, kRadio72mm));
        ASSERT_TRUE(uidriver::WaitForCheck(main, kRadio72mm, BST_CHECKED, kWaitMs));
        ASSERT_TRUE(uidriver::PostClick(main, kInstallButtonId));
        HWND portDialog = nullptr;
        ASSERT_TRUE(WaitForFirstsDialogWith(kPortComboId, &portDialog));
        ASSERT_TRUE(uidriver::ReadText(::GetDlgItem(portDialog, kPortComboId), &m_firstPort));
        ASSERT_TRUE(uidriver::PostClick(portDialog, IDOK));
        ASSERT_TRUE(WaitForFirstsDialogWith(kProgressBarId, &m_firstProgress));
        // 40 once the batch is started.
        int position = -1;
        const ULONGLONG start = ::GetTickCount64();
        while (position < 40 && ::GetTickCount64() - start < kWaitMs) {
            uidriver::QueryProgress(::GetDlgItem(m_firstProgress, kProgressBarId), &position);
            ::Sleep(kPollIntervalMs);
        }
        ASSERT_GE(position, 40) << "the first program's batch did not start";
    }

    // The first program is still inside its batch: the guard it holds is what the second one meets.
    void ExpectFirstStillRunning() {
        int position = -1;
        ASSERT_TRUE(uidriver::QueryProgress(::GetDlgItem(m_firstProgress, kProgressBarId), &position));
        ASSERT_LT(position, 100) << "the first program finished too soon for this test; lengthen its batch";
    }

    void FinishFirst() {
        const HWND bar = ::GetDlgItem(m_firstProgress, kProgressBarId);
        const ULONGLONG start = ::GetTickCount64();
        int position = -1;
        // The first batch runs kFirstBatchSeconds, plus the wait's bound.
        while (!(position == 100 && ::IsWindowVisible(::GetDlgItem(m_firstProgress, IDOK))) &&
               ::GetTickCount64() - start < kWaitMs + kFirstBatchSeconds * 1000) {
            uidriver::QueryProgress(bar, &position);
            ::Sleep(kPollIntervalMs);
        }
        ASSERT_EQ(position, 100) << "the first program did not complete";
        ASSERT_TRUE(uidriver::PostClick(m_firstProgress, IDOK));
        DWORD exitCode = 1;
        ASSERT_TRUE(m_first->WaitForExit(kWaitMs, &exitCode));
        EXPECT_EQ(exitCode, 0u);
    }

    // No window of the second program but its main window, shown and enabled.
    void ExpectSecondAtItsMainWindow(HWND main) {
        ASSERT_TRUE(WaitForMainWindowBack(main, nullptr));
        for (HWND window : VisibleWindows())
            EXPECT_EQ(window, main) << uidriver::DescribeWindow(window, units());
    }

    std::unique_ptr<RunningProgram> m_first;
    HWND m_firstProgress = nullptr;
    std::string m_firstPort;
};

TEST_F(InstallationGuardTest, SecondProgramIsRefusedEveryActionWhileTheFirstInstallsAndInstallsAfterIt) {
    ASSERT_NO_FATAL_FAILURE(StartFirstInstall());

    HWND main = nullptr;
    ASSERT_TRUE(StartProgram(&main));
    ASSERT_TRUE(ChooseHeadSize(main, kRadio72mm));
    for (const Press& press : kPresses) {
        SCOPED_TRACE(press.name);
        ASSERT_NO_FATAL_FAILURE(ExpectFirstStillRunning());
        ASSERT_TRUE(uidriver::PostClick(main, press.buttonId));
        ASSERT_NO_FATAL_FAILURE(ExpectFailureMessage(kInstallationInProgress));
        ASSERT_NO_FATAL_FAILURE(ExpectSecondAtItsMainWindow(main));
    }
    ASSERT_NO_FATAL_FAILURE(ExpectFirstStillRunning());
    // The refused actions staged nothing.
    EXPECT_EQ(ListFolder(tempFolder()), std::vector<std::string>{});
    EXPECT_EQ(FixtureLogLines(), std::vector<std::string>{"install 72 576 " + m_firstPort});

    ASSERT_NO_FATAL_FAILURE(FinishFirst());

    // Another width: the first program's is installed now, and would be offered for reinstalling.
    std::string port;
    ASSERT_NO_FATAL_FAILURE(InstallWithThePreselectedPort(main, kRadio104mm, &port));
    ProgressWatch watch;
    ASSERT_TRUE(WatchRunToCompletion(&watch));
    const HWND progress = watch.window;
    DWORD exitCode = 1;
    ASSERT_TRUE(FinishAndExit(progress, &exitCode));
    EXPECT_EQ(exitCode, 0u);
    EXPECT_TRUE(StagedTemplatesMatch("104", "832", port));
    EXPECT_EQ(FixtureLogLines(),
              (std::vector<std::string>{"install 72 576 " + m_firstPort, "install 104 832 " + port}));
    EXPECT_TRUE(IsGpdInstalled("x64", "72"));
    EXPECT_TRUE(IsGpdInstalled("x64", "104"));
}

} // namespace
} // namespace install
} // namespace e2e
