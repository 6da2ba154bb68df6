// What an unattended run answers on a bad day, and what its log's last lines say: a batch that asks for a
// restart with the driver's file still in use, an installed description file that another program holds, a
// run turned away by another installation and a failed upgrade.
#include "tests/e2e/support/ScratchFiles.h"
#include "tests/e2e/support/StagingAttackerProcess.h"
#include "tests/e2e/support/SystemState.h"
#include "tests/e2e/support/UnattendedSteps.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace e2e {
namespace unattended {
namespace {

// A driver placed by the fixture has version 1.0; the sample package is 1.0.0.1.
constexpr char kPlacedDriverAfter[] = "driver for 72 mm after: installed, version 1.0";

std::string InstalledGpd(const std::string& mm) {
    return JoinPath(SpoolerDriverFolder("x64"), "Brovalin" + mm + "mm.gpd");
}

// Whether the placed driver (version 1.0) is still the one installed.
bool PlacedDriverStillThere() {
    std::string text;
    return ReadWholeFile(InstalledGpd("72"), &text) && text == "*GPDFileVersion: \"1.0\"\r\n";
}

// The batches stop before their work with these codes: the file they would replace or remove is in use.
struct PendingCase {
    const char* name;
    const char* arguments;
    int uninstallExitCode;
    int installExitCode; // -1: the install batch is left as it is (it does not run)
    size_t batchRuns;
};
void PrintTo(const PendingCase& row, std::ostream* out) {
    *out << row.arguments;
}

const PendingCase kPendingCases[] = {
    {"Reinstall", "/install 72 /quiet", 0, 3010, 2},
    {"Uninstall", "/uninstall 72 /quiet", 3010, -1, 1},
};

class UnattendedPendingRestartTest : public UnattendedFixture,
                                     public ::testing::WithParamInterface<PendingCase> {};

// The restart the batch asked for completes the action: 3010, not a failure that a deployment tool retries
// at every cycle (uninstall, purge, install) while the old file waits for that restart.
TEST_P(UnattendedPendingRestartTest, EndsWithTheRestartCodeAndTheLogSaysWhatWaitsForIt) {
    const PendingCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(PlaceInstalledDriver("72"));
    ASSERT_NO_FATAL_FAILURE(MakeBatchFail("uninstall.bat", c.uninstallExitCode));
    if (c.installExitCode >= 0) {
        ASSERT_NO_FATAL_FAILURE(MakeBatchFail("install.bat", c.installExitCode));
    }

    ObservedRun run;
    ASSERT_TRUE(RunToEnd({c.arguments, logPath()}, &run));
    EXPECT_EQ(run.exitCode, kRestartRequired);
    EXPECT_EQ(FixtureLogLines().size(), c.batchRuns);
    EXPECT_TRUE(PlacedDriverStillThere());
    const std::vector<std::string> log = TextsOf(LogLines(logPath()));
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(log[log.size() - 2], std::string(kPlacedDriverAfter) + " (unchanged until the restart)");
    EXPECT_EQ(log.back(), "exit code 3010: success, a restart of the computer completes it");
    bool pendingLine = false;
    for (const std::string& line : log)
        pendingLine =
            pendingLine || (line.find("ended with exit code 3010: a restart of the computer completes "
                                      "it;") != std::string::npos &&
                            line.find("/status tells afterwards") != std::string::npos);
    EXPECT_TRUE(pendingLine) << ::testing::PrintToString(log);
}

INSTANTIATE_TEST_SUITE_P(Batches, UnattendedPendingRestartTest, ::testing::ValuesIn(kPendingCases),
                         CaseName<PendingCase>);

class UnattendedOutcomeTest : public UnattendedFixture {};

// Any user may read the spooler's driver folder, and so hold a driver's description file open: which version
// is installed cannot be told then, and neither /status nor /install may act as if it were another version.
TEST_F(UnattendedOutcomeTest, AHeldDescriptionFileIsCannotTellAndNothingRuns) {
    ASSERT_NO_FATAL_FAILURE(PlaceInstalledDriver("72"));
    StagingAttackerProcess holder;
    ASSERT_TRUE(holder.Start("hold-file-unshared", {InstalledGpd("72"), holder.events()}, scratchFolder()));

    const struct {
        std::string arguments;
        DWORD exitCode;
    } runs[] = {
        {"/status 72 /quiet", kSuccess}, // installed: the probe needs no bytes
        {"/status 72 /version 1.0 /quiet", kActionFailed},
        {"/status 72 /quiet /package \"" + JoinPath(workFolder(), "Brovalin") + "\"", kActionFailed},
        {"/install 72 /quiet", kActionFailed},
    };
    for (const auto& r : runs) {
        SCOPED_TRACE(r.arguments);
        ObservedRun run;
        ASSERT_TRUE(RunToEnd({r.arguments, logPath()}, &run));
        EXPECT_EQ(run.exitCode, r.exitCode);
    }
    // Nothing ran: no uninstall, no purge, no install.
    EXPECT_EQ(FixtureLogLines(), std::vector<std::string>{});
    ASSERT_TRUE(holder.Stop());
    EXPECT_TRUE(PlacedDriverStillThere());
    const std::vector<std::string> unread =
        LinesStartingWith(logPath(), "driver for 72 mm is installed; its description file ");
    ASSERT_EQ(unread.size(), 3u);
    for (size_t i = 0; i < unread.size(); ++i) {
        EXPECT_NE(
            unread[i].find("cannot be read: another program holds it open without sharing it: a sharing "
                           "violation (system error 32)"),
            std::string::npos)
            << unread[i];
        // Compared with a version or a package, it is "cannot tell", never "another version".
        EXPECT_EQ(unread[i].find("; which version is installed cannot be told") != std::string::npos, i > 0)
            << unread[i];
    }
    EXPECT_EQ(
        LinesStartingWith(logPath(), "which version of the driver for 72 mm is installed cannot be told"),
        std::vector<std::string>{"which version of the driver for 72 mm is installed cannot be told: nothing "
                                 "was done; /allowdowngrade installs the package's over it"});
}

// A run turned away and a failed upgrade: the log's last lines state what a fresh look finds, never that the
// driver was reinstalled.
TEST_F(UnattendedOutcomeTest, TheLogsLastLinesAreALookAfterTheRun) {
    ASSERT_NO_FATAL_FAILURE(PlaceInstalledDriver("72"));

    // Another installation holds the machine: 56 mm, whose batch runs a while.
    RunObserver firstObserver;
    std::unique_ptr<RunningProgram> first;
    const std::string firstLog = JoinPath(scratchFolder(), "first.log");
    // Long enough that the second run still meets it where a program takes many seconds to start (the 32-bit
    // program under emulation in the test guest).
    constexpr int kHoldingBatchSeconds = 40;
    ASSERT_TRUE(Start({"/install 56 /quiet", firstLog, kHoldingBatchSeconds}, &first));
    const ULONGLONG start = ::GetTickCount64();
    while (FixtureLogLines().empty() && ::GetTickCount64() - start < kWaitMs)
        ::Sleep(50);
    ASSERT_EQ(FixtureLogLines().size(), 1u);
    ObservedRun turnedAway;
    ASSERT_TRUE(RunToEnd({"/install 72 /quiet", logPath()}, &turnedAway));
    EXPECT_EQ(turnedAway.exitCode, kInstallInProgress);
    ObservedRun firstRun;
    ASSERT_TRUE(firstObserver.WatchUntilEnd(*first, kRunMs, &firstRun));
    EXPECT_EQ(firstRun.exitCode, kSuccess);
    std::vector<std::string> log = TextsOf(LogLines(logPath()));
    ASSERT_GE(log.size(), 3u);
    EXPECT_EQ(
        std::vector<std::string>(log.end() - 3, log.end()),
        (std::vector<std::string>{"nothing was done: another installation holds the machine; try again later",
                                  std::string(kPlacedDriverAfter) + " (unchanged)",
                                  "exit code 1618: another installation is in progress"}));

    // An upgrade whose batches leave the old driver in place (in use): 1603, and the old version named.
    ASSERT_NO_FATAL_FAILURE(MakeBatchFail("uninstall.bat", 0));
    ASSERT_NO_FATAL_FAILURE(MakeBatchFail("install.bat", 0));
    const std::string upgradeLog = JoinPath(scratchFolder(), "upgrade.log");
    ObservedRun upgrade;
    ASSERT_TRUE(RunToEnd({"/install 72 /quiet", upgradeLog}, &upgrade));
    EXPECT_EQ(upgrade.exitCode, kActionFailed);
    EXPECT_TRUE(PlacedDriverStillThere());
    log = TextsOf(LogLines(upgradeLog));
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(std::vector<std::string>(log.end() - 2, log.end()),
              (std::vector<std::string>{std::string(kPlacedDriverAfter) + " (unchanged)",
                                        "exit code 1603: the action failed"}));
}

} // namespace
} // namespace unattended
} // namespace e2e
