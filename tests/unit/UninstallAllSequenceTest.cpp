// The Uninstall All button: six passes, one per width, each built on the bar's current position, then one
// purge.
#include "tests/unit/SequenceFixture.h"

namespace {

using Lines = std::vector<std::string>;
using Positions = std::vector<int>;

// All passes write their batch to this one path, so its content changes from pass to pass and a
// test has to read it while the pass in question is running.
const char kStagedBatch[] = "C:\\Temp\\Brovalin\\uninstall.bat";

class UninstallAllSequence : public SequenceFixture {
protected:
    void SetUp() override {
        SequenceFixture::SetUp();
        // The purge needs one INF by the maker to remove; the test with a batch that fails to
        // start expects exactly this one to be uninstalled.
        system.infs = {{"oem3.inf", std::string("Brovalin System ApS")}};
    }

    // Six batches, pass by pass; `change` adjusts the one of a pass.
    void ScriptBatches(int pass, void (*change)(FakeBatch&)) {
        // The whole queue is replaced first, so the position in the vector equals the zero-based
        // pass. `pass` must stay below kHeadSizeCount, as the index is not checked. `change` is a
        // plain function pointer, so only lambdas without captures fit.
        system.batches.assign(kHeadSizeCount, FakeBatch{});
        change(system.batches[static_cast<size_t>(pass)]);
    }
};

TEST_F(UninstallAllSequence, QuickBatchesGiveEvenStepsToTheEnd) {
    EXPECT_EQ(Run(&DriverSequences::OnUninstallAll), ActionStatus::Done);
    // Each pass adds 5, 10 and 15 to the position it starts from: the pass at index 1 starts at 15
    // and shows 20, 25 and 30. Six passes reach 90, and the last step to 100 comes after the
    // purge.
    EXPECT_EQ(transcript.Positions(),
              (Positions{0, 5, 10, 15, 20, 25, 30, 35, 40, 45, 50, 55, 60, 65, 70, 75, 80, 85, 90, 100}));
    // No driver is probed before the purge, after which every width is looked for in the three driver
    // folders; every pass switches the redirection off anew.
    EXPECT_EQ(transcript.Only("exists? ").size(), 18u);
    EXPECT_LT(IndexOf("inf list 0"),
              IndexOf("exists? C:\\Windows\\system32\\spool\\drivers\\W32X86\\3\\Brovalin48mm.gpd"));
    EXPECT_TRUE(transcript.Only("message ").empty());
    EXPECT_EQ(transcript.Only("redirection off").size(), 6u);
    EXPECT_EQ(BatchStarts().size(), 6u);
    // The dialog's index follows the passes and stays on the last one, 5 of 0 to 5.
    EXPECT_EQ(dlg.m_nHeadSize, 5);
    EXPECT_TRUE(ui.progressWindowOpen);
}

TEST_F(UninstallAllSequence, PassOneInOrder) {
    EXPECT_EQ(Run(&DriverSequences::OnUninstallAll), ActionStatus::Done);
    // The window opens on the last step of pass 0 and closes on the first step of pass 2, so it
    // shows that nothing slips in between passes. The temp folder is asked for again, but no
    // staging folder is made, because pass 0 already did that.
    EXPECT_EQ(LinesFrom("progress 15", 16), (Lines{
                                                "progress 15",
                                                "temp folder?",
                                                "progress 20",
                                                "open read Brovalin\\uninstall.bat",
                                                "remove C:\\Temp\\Brovalin\\uninstall.bat",
                                                "create C:\\Temp\\Brovalin\\uninstall.bat",
                                                "open read C:\\Temp\\Brovalin\\uninstall.bat",
                                                "progress 25",
                                                "system folder?",
                                                "redirection off",
                                                StartOf("C:\\Temp\\Brovalin\\uninstall.bat"),
                                                "redirection restored",
                                                "wait",
                                                "progress 30",
                                                "temp folder?",
                                                "progress 35",
                                            }));
}

TEST_F(UninstallAllSequence, EachPassStagesTheBatchOfItsOwnWidth) {
    std::vector<std::string> startedBatches;
    system.batches.clear();
    for (int pass = 0; pass < kHeadSizeCount; ++pass) {
        FakeBatch batch;
        // Reading at the start is the only way to see each version, since the next pass overwrites
        // the file. The callback refers to the test's own vector and fixture, not to the loop's
        // local batch, so it stays valid after that batch is gone.
        batch.onStart = [&] { startedBatches.push_back(system.Content(kStagedBatch)); };
        system.batches.push_back(batch);
    }
    EXPECT_EQ(Run(&DriverSequences::OnUninstallAll), ActionStatus::Done);
    // The second number is eight times the width, for example 48 * 8 = 384 and 104 * 8 = 832.
    EXPECT_EQ(startedBatches,
              (Lines{"uninstall 48 384 on [USB001]\r\n", "uninstall 54 432 on [USB001]\r\n",
                     "uninstall 56 448 on [USB001]\r\n", "uninstall 72 576 on [USB001]\r\n",
                     "uninstall 80 640 on [USB001]\r\n", "uninstall 104 832 on [USB001]\r\n"}));
}

TEST_F(UninstallAllSequence, MinuteLongFirstBatchClimbsFromSixAboveAndStepsBack) {
    ScriptBatches(0, [](FakeBatch& batch) { batch.secondsRunning = 60; });
    EXPECT_EQ(Run(&DriverSequences::OnUninstallAll), ActionStatus::Done);
    const Positions positions = transcript.Positions();
    // An assertion that stops the test is needed here, because the range below would run past the
    // end of a shorter list.
    ASSERT_GE(positions.size(), 9u);
    // While the batch runs, the bar creeps one step per second beyond the pass's end at 15 and
    // stops at 20, so 60 seconds leave just five positions, 16 to 20. When the batch ends the bar
    // returns to 15, which keeps the start of the next pass independent of how long this one took.
    EXPECT_EQ(Positions(positions.begin(), positions.begin() + 9),
              (Positions{0, 5, 10, 16, 17, 18, 19, 20, 15}));
    // One slice per second of the long batch, one for each of the other five.
    EXPECT_EQ(transcript.Only("wait").size(), 61u + 5u);
}

TEST_F(UninstallAllSequence, LastBatchRunningStepsBackToNinetyBeforeThePurge) {
    ScriptBatches(5, [](FakeBatch& batch) { batch.secondsRunning = 2; });
    EXPECT_EQ(Run(&DriverSequences::OnUninstallAll), ActionStatus::Done);
    const Positions positions = transcript.Positions();
    // The last pass starts at 75 and would end at 90. Two running seconds show 91 and 92, then the
    // bar goes back to 90 before completing.
    EXPECT_EQ(Positions(positions.end() - 6, positions.end()), (Positions{80, 85, 91, 92, 90, 100}));
}

TEST_F(UninstallAllSequence, BatchThatCannotStartEndsOnlyItsPass) {
    ScriptBatches(2, [](FakeBatch& batch) { batch.failsToStart = true; });
    EXPECT_EQ(Run(&DriverSequences::OnUninstallAll), ActionStatus::Done);
    EXPECT_EQ(transcript.Only("message "), (Lines{"message Unable to remove driver using PNPUTIL. A copy of "
                                                  "driver will remain in driver storage"}));
    // The positions equal those of a run where all batches start: the failing pass at index 2
    // still takes its closing step to 45, so the later passes keep their places.
    EXPECT_EQ(transcript.Positions(),
              (Positions{0, 5, 10, 15, 20, 25, 30, 35, 40, 45, 50, 55, 60, 65, 70, 75, 80, 85, 90, 100}));
    // The failed attempt counts as a start too, hence six and not five.
    EXPECT_EQ(BatchStarts().size(), 6u);
    EXPECT_EQ(transcript.Only("inf uninstall "), (Lines{"inf uninstall oem3.inf"}));
}

TEST_F(UninstallAllSequence, StagedBatchMissingInPassFourEndsTheProgramWithoutAPurge) {
    int checks = 0;
    transcript.onLine = [&](const std::string& line) {
        // Each pass opens the staged batch once before starting it, so the fifth match belongs to
        // the pass at index 4. The count goes up only on matching lines, because the comparison
        // comes first. The file vanishes as the line is logged, and that very open then fails.
        if (line == std::string("open read ") + kStagedBatch && ++checks == 5)
            system.DeleteFromDisk(kStagedBatch);
    };
    EXPECT_EQ(Run(&DriverSequences::OnUninstallAll), ActionStatus::Failed);
    EXPECT_EQ(BatchStarts().size(), 4u);
    // This pass starts at 60 and gets to 65 only. The staging folder is released before the guard,
    // even though the run fails.
    EXPECT_EQ(LinesFrom("progress 60"),
              (Lines{"progress 60", "temp folder?", "progress 65", "open read Brovalin\\uninstall.bat",
                     "remove C:\\Temp\\Brovalin\\uninstall.bat", "create C:\\Temp\\Brovalin\\uninstall.bat",
                     "open read C:\\Temp\\Brovalin\\uninstall.bat",
                     "message Could not find uninstall.bat. Please contact vendor",
                     "release C:\\Temp\\Brovalin", "release guard"}));
    // One staging folder for all passes: made by the first.
    EXPECT_EQ(transcript.Only("make staging folder "), (Lines{"make staging folder C:\\Temp\\Brovalin"}));
    EXPECT_TRUE(transcript.Only("inf ").empty());
    // The index stays on the pass that failed, as nothing puts the earlier selection back.
    EXPECT_EQ(dlg.m_nHeadSize, 4);
}

TEST_F(UninstallAllSequence, RunsWithoutASelectionAndEndsOnTheLastWidth) {
    selectedHeadSize.reset();
    // A start value other than 5 makes the last check prove that the run itself moved the index.
    dlg.m_nHeadSize = 2;
    EXPECT_EQ(Run(&DriverSequences::OnUninstallAll), ActionStatus::Done);
    EXPECT_EQ(transcript.Positions().back(), 100);
    EXPECT_EQ(dlg.m_nHeadSize, 5);
}

TEST_F(UninstallAllSequence, TempFolderTooLongStopsTheFirstPassBeforeWriting) {
    const std::string temp = UseTempFolderOfLength(238);
    EXPECT_EQ(Run(&DriverSequences::OnUninstallAll), ActionStatus::Failed);
    // The length is checked before the staging folder is made, so there is no folder to release
    // and only the guard is given back.
    EXPECT_EQ(LinesFrom("progress 0"),
              (Lines{"progress 0", "temp folder?", "message The TEMP path is too long for installation",
                     "release guard"}));
    EXPECT_TRUE(system.FilesUnder(temp).empty());
}

} // namespace
