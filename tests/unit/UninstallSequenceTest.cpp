// The Uninstall button: one width's uninstall batch, its progress, the purge.
#include "tests/unit/SequenceFixture.h"

namespace {

using Lines = std::vector<std::string>;
using Positions = std::vector<int>;

// Tests use this path both to read the staged content and to recognise the line that opens it in
// the transcript.
const char kStagedBatch[] = "C:\\Temp\\Brovalin\\uninstall.bat";

class UninstallSequence : public SequenceFixture {
protected:
    void SetUp() override {
        SequenceFixture::SetUp();
        // Selection 3 stands for width 72, so the index and the installed driver have to be
        // changed together. Without that driver the run would end as NothingToDo before reaching
        // the batch.
        selectedHeadSize = 3;
        InstallDriver("72");
        system.infs = {{"oem7.inf", std::string("Brovalin System ApS")}};
    }
};

TEST_F(UninstallSequence, GuardIsTakenFirstAndReleasedLast) {
    ASSERT_EQ(Run(&DriverSequences::OnUninstall), ActionStatus::Done);
    EXPECT_TRUE(GuardSpansTheRun());
    // The transcript shows the order of taking and releasing, while this flag shows the state left
    // behind.
    EXPECT_FALSE(system.guardHeld);
}

// The batch is written afresh and looked for before it starts. The redirection is off for the start alone:
// staging, the purge and the check see the system as it set itself.
TEST_F(UninstallSequence, BatchStartsStagedWithTheRedirectionOffAroundTheStartAlone) {
    ASSERT_EQ(Run(&DriverSequences::OnUninstall), ActionStatus::Done);
    const std::string start = StartOf(kStagedBatch);
    ASSERT_EQ(BatchStarts(), (Lines{start}));
    ExpectStagedAfreshBefore(start);
    EXPECT_EQ(Writes().size(), 1u);
    // The template is filled in with the selected width and eight times that number, 72 * 8 = 576.
    EXPECT_EQ(system.Content(kStagedBatch), "uninstall 72 576 on [USB001]\r\n");
    // Opening the staged file for reading is the check that it exists, so it has to come before
    // the start.
    EXPECT_TRUE(AllBefore(std::string("open read ") + kStagedBatch, "start "));
    EXPECT_EQ(transcript.Only("redirection "), (Lines{"redirection off", "redirection restored"}));
    // Three adjacent lines prove that no other system call happens while the redirection is off.
    EXPECT_EQ(LinesFrom("redirection off", 3), (Lines{"redirection off", start, "redirection restored"}));
    EXPECT_FALSE(system.redirectionOff);
}

// The purge removes what the ended batch left in the driver store, and the check looks at what both left
// before the bar completes; the completed window is the run's last word.
TEST_F(UninstallSequence, PurgeFollowsTheBatchAndTheCheckFollowsThePurge) {
    ASSERT_EQ(Run(&DriverSequences::OnUninstall), ActionStatus::Done);
    // INFs are listed only after the last wait, so the purge never works alongside a running
    // batch.
    EXPECT_TRUE(AllBefore("wait", "inf "));
    EXPECT_EQ(transcript.Only("inf uninstall "), (Lines{"inf uninstall oem7.inf"}));
    // Comparing the last line of each kind matters, because the driver is also probed at the
    // beginning of the run to see whether it is installed.
    EXPECT_LT(transcript.Last("inf "), transcript.Last("exists? "));
    EXPECT_TRUE(AllBefore("exists? ", "progress 100"));
    EXPECT_TRUE(BarClimbsToCompletion());
    EXPECT_TRUE(NothingFollowsTheCompletion());
    EXPECT_FALSE(ui.mainWindowVisible);
    EXPECT_TRUE(ui.progressWindowOpen);
}

// One row of the duration test: `secondsRunning` is the number of one-second waits after which the
// batch is still running, and `positions` is the whole course of the bar expected for it.
struct BatchDuration {
    const char* name;
    int secondsRunning;
    Positions positions;
};

// GoogleTest prints a parameter through this operator when a case fails; without it the row would
// appear as raw bytes.
std::ostream& operator<<(std::ostream& out, const BatchDuration& row) {
    return out << row.name;
}

class UninstallBatchDuration : public UninstallSequence,
                               public ::testing::WithParamInterface<BatchDuration> {};

// Each wait that finds the batch still running adds ten to the 30 reached before it. Three seconds
// give 40, 50 and 60. A minute reaches 90 after six waits and stays there, so 100 is left for the
// completed run.
TEST_P(UninstallBatchDuration, BarClimbsByTenPerSecondUpToNinety) {
    const BatchDuration& duration = GetParam();
    FakeBatch batch;
    batch.secondsRunning = duration.secondsRunning;
    system.batches.push_back(batch);

    EXPECT_EQ(Run(&DriverSequences::OnUninstall), ActionStatus::Done);
    EXPECT_EQ(transcript.Positions(), duration.positions);
    // One wait more than the running seconds, since the last wait is the one that sees the batch
    // end: 0 gives 1 and 60 gives 61.
    EXPECT_EQ(transcript.Only("wait").size(), static_cast<size_t>(duration.secondsRunning + 1));
    // The purge runs once the batch has ended, before the bar completes.
    EXPECT_LT(IndexOf("inf uninstall oem7.inf"), IndexOf("progress 100"));
}

// The row names become part of the test names, so they must be unique and contain only letters and
// digits. A batch of three and a half seconds has the value 3, as its remaining half falls within
// the fourth wait.
INSTANTIATE_TEST_SUITE_P(
    Durations, UninstallBatchDuration,
    ::testing::Values(BatchDuration{"WithinTheFirstSecond", 0, {10, 20, 30, 100}},
                      BatchDuration{"ThreeAndAHalfSeconds", 3, {10, 20, 30, 40, 50, 60, 100}},
                      BatchDuration{"AMinute", 60, {10, 20, 30, 40, 50, 60, 70, 80, 90, 100}}),
    [](const ::testing::TestParamInfo<BatchDuration>& row) { return std::string(row.param.name); });

TEST_F(UninstallSequence, BatchThatCannotStartIsReportedAndThePurgeStillRuns) {
    FakeBatch batch;
    batch.failsToStart = true;
    system.batches.push_back(batch);
    EXPECT_EQ(Run(&DriverSequences::OnUninstall), ActionStatus::Done);
    // The redirection is restored before the message appears, so a failed start does not leave it
    // off while the user reads. There is no wait, as no process exists to wait for. The INF is
    // open from reading its provider until after its uninstall.
    EXPECT_EQ(
        LinesFrom("progress 30"),
        (Lines{
            "progress 30", "system folder?", "redirection off", StartOf("C:\\Temp\\Brovalin\\uninstall.bat"),
            "start failed", "redirection restored",
            "message Unable to remove driver using PNPUTIL. A copy of driver will remain in driver storage",
            "inf list 0", "inf list 65536", "inf open oem7.inf", "inf read oem7.inf Version provider",
            "inf uninstall oem7.inf", "inf close oem7.inf", "system folder?",
            "exists? C:\\Windows\\system32\\spool\\drivers\\W32X86\\3\\Brovalin72mm.gpd",
            "exists? C:\\Windows\\system32\\spool\\drivers\\X64\\3\\Brovalin72mm.gpd", "progress 100",
            "release C:\\Temp\\Brovalin", "release guard"}));
    EXPECT_EQ(transcript.Positions(), (Positions{10, 20, 30, 100}));
    // The run still counts as Done, so the failure is visible only in these fields. The check does
    // not hold because no batch removed the driver file that SetUp installed.
    EXPECT_TRUE(actionResult.batchNotStarted);
    EXPECT_FALSE(actionResult.check.Holds());
}

TEST_F(UninstallSequence, StagedBatchThatCannotBeOpenedEndsTheProgramWithoutAPurge) {
    transcript.onLine = [&](const std::string& line) {
        // The hook removes the file between its creation and the check. A single batch is staged
        // here, so no count of matches is needed.
        if (line == std::string("open read ") + kStagedBatch)
            system.DeleteFromDisk(kStagedBatch);
    };
    EXPECT_EQ(Run(&DriverSequences::OnUninstall), ActionStatus::Failed);
    EXPECT_EQ(
        LinesFrom("progress 20"),
        (Lines{"progress 20", "open read Brovalin\\uninstall.bat", "remove C:\\Temp\\Brovalin\\uninstall.bat",
               "create C:\\Temp\\Brovalin\\uninstall.bat", "open read C:\\Temp\\Brovalin\\uninstall.bat",
               "message Could not find uninstall.bat. Please contact vendor", "release C:\\Temp\\Brovalin",
               "release guard"}));
    // The INF from SetUp is still registered, which confirms from the state that no purge ran.
    EXPECT_EQ(system.infs.size(), 1u);
}

TEST_F(UninstallSequence, MissingTemplateEndsTheProgram) {
    system.DeleteFromDisk("Brovalin\\uninstall.bat");
    EXPECT_EQ(Run(&DriverSequences::OnUninstall), ActionStatus::Failed);
    // The template is opened before the old staged file is removed, so a missing template leaves
    // the staging folder's content untouched.
    EXPECT_EQ(LinesFrom("progress 20"),
              (Lines{"progress 20", "open read Brovalin\\uninstall.bat", "message Unable to open file",
                     "release C:\\Temp\\Brovalin", "release guard"}));
}

TEST_F(UninstallSequence, MissingTempFolderIsReportedAndEndsTheProgram) {
    // Nothing on the fake disk lies under this folder, so making the staging folder fails. It was
    // never acquired, and the guard is therefore the only thing released.
    system.tempFolder = "C:\\Gone\\";
    EXPECT_EQ(Run(&DriverSequences::OnUninstall), ActionStatus::Failed);
    EXPECT_EQ(
        LinesFrom("make staging folder C:\\Gone\\Brovalin"),
        (Lines{"make staging folder C:\\Gone\\Brovalin",
               "message Cannot create temporary folder in the TEMP path for installation", "release guard"}));
}

TEST_F(UninstallSequence, DriverNotInstalledSaysSoAndOpensNothing) {
    // The driver file in the spooler folder is what counts as installed; the INF is still listed,
    // but that does not matter to this check.
    system.DeleteFromDisk(SpoolerFile("72"));
    EXPECT_EQ(Run(&DriverSequences::OnUninstall), ActionStatus::NothingToDo);
    EXPECT_EQ(transcript.Only("message "),
              (Lines{"message The driver for this printhead size is not installed"}));
    EXPECT_EQ(LinesFrom("message The driver for this printhead size is not installed"),
              (Lines{"message The driver for this printhead size is not installed", "release guard"}));
    EXPECT_TRUE(ui.mainWindowVisible);
    EXPECT_FALSE(ui.progressWindowOpen);
    // The run stops before asking for the temp folder, so nothing is staged and the main window
    // has not been hidden.
    EXPECT_TRUE(transcript.Only("temp folder?").empty());
}

TEST_F(UninstallSequence, NoSelectionOnlySaysSo) {
    selectedHeadSize.reset();
    EXPECT_EQ(Run(&DriverSequences::OnUninstall), ActionStatus::Cancelled);
    // Comparing the whole transcript shows that the guard is taken even before the selection is
    // looked at, and that no file is probed without one.
    EXPECT_EQ(transcript.lines,
              (Lines{"take guard", "message Please select a printer from the list", "release guard"}));
}

TEST_F(UninstallSequence, RedirectionIsOffWhenTheBatchStartsAndBackOnAfterwards) {
    bool offAtStart = false;
    FakeBatch batch;
    // The flag has to be sampled inside the callback, as it is back to its old state by the end of
    // the run. It begins as false, so the test also fails if the batch never starts.
    batch.onStart = [&] { offAtStart = system.redirectionOff; };
    system.batches.push_back(batch);
    EXPECT_EQ(Run(&DriverSequences::OnUninstall), ActionStatus::Done);
    EXPECT_TRUE(offAtStart);
    // The purge, and anything after the run, sees the redirection as the system set it.
    EXPECT_LT(IndexOf("redirection restored"), IndexOf("inf list 0"));
    EXPECT_FALSE(system.redirectionOff);
}

TEST_F(UninstallSequence, PurgeAlsoRemovesTheMakersInfsOfOtherWidths) {
    // The provider decides, not the width, and case is ignored: oem3.inf matches in capitals,
    // while oem2.inf by another maker stays.
    system.infs = {{"oem1.inf", std::string("Brovalin System ApS")},
                   {"oem2.inf", std::string("Another Maker")},
                   {"oem3.inf", std::string("BROVALIN SYSTEM APS")}};
    EXPECT_EQ(Run(&DriverSequences::OnUninstall), ActionStatus::Done);
    EXPECT_EQ(transcript.Only("inf uninstall "), (Lines{"inf uninstall oem1.inf", "inf uninstall oem3.inf"}));
}

} // namespace
