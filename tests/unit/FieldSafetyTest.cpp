// What keeps a run safe on a real machine: one installation at a time, a staging folder made anew for the run
// and held by it, staged files written whole, a temporary folder that names the right place, and a spooler
// that answers.
#include "tests/unit/SequenceFixture.h"

namespace {

using Lines = std::vector<std::string>;

const char kInProgressMessage[] =
    "message Another installation is in progress. Please wait until it has finished.";
const char kLinkMessage[] =
    "message The folder Brovalin in the TEMP path is a link to another place. Delete it and try again.";
const char kSquattedMessage[] =
    "message Installation is blocked by a program of another user account. Restart "
    "the computer and try again.";
const char kCannotCreateFolderMessage[] =
    "message Cannot create temporary folder in the TEMP path for installation";
const char kTempNotUsableMessage[] = "message The TEMP path contains characters that cannot be used for "
                                     "installation. Set TEMP to another folder and try again.";
const char kSpoolerMessage[] = "message The Print Spooler service is not running. Start it and try again.";
const char kStagingFolder[] = "C:\\Temp\\Brovalin";

struct Action {
    const char* name;
    ActionResult (DriverSequences::*run)();
};
const Action kActions[] = {
    {"Install", &DriverSequences::OnInstall},
    {"Uninstall", &DriverSequences::OnUninstall},
    {"UninstallAll", &DriverSequences::OnUninstallAll},
};

class FieldSafety : public SequenceFixture {
protected:
    void SetUp() override {
        SequenceFixture::SetUp();
        ui.checkedHeadSize = 3;
        ui.portAnswers.assign(2, std::string("USB002"));
        system.ports = {"COM1:", "USB002"};
    }
    // Each action of the main window from the same start: 72 mm installed for the removals, not for Install.
    void Prepare(const Action& action) {
        if (action.run != &DriverSequences::OnInstall)
            InstallDriver("72");
        else
            system.DeleteFromDisk(SpoolerFile("72"));
        ui.portAnswers.assign(2, std::string("USB002"));
    }
    bool AnyBatchStarted() const { return !BatchStarts().empty(); }
};

TEST_F(FieldSafety, GuardHeldElsewhereKeepsEveryActionAtTheMainWindow) {
    const struct {
        const char* what;
        bool squatted;
        ActionStatus status;
        Lines lines;
    } holders[] = {
        {"another installation", false, ActionStatus::Busy, {"take guard", "guard busy", kInProgressMessage}},
        {"another account's program",
         true,
         ActionStatus::BlockedByOtherAccount,
         {"take guard", "guard squatted", kSquattedMessage}},
    };
    for (const auto& holder : holders) {
        system.guardHeldElsewhere = !holder.squatted;
        system.guardSquatted = holder.squatted;
        for (const Action& action : kActions) {
            SCOPED_TRACE(std::string(holder.what) + ", " + action.name);
            Prepare(action);
            transcript.lines.clear();
            EXPECT_EQ(Run(action.run), holder.status);
            EXPECT_EQ(transcript.lines, holder.lines);
            EXPECT_TRUE(ui.mainWindowVisible);
            EXPECT_FALSE(ui.progressWindowOpen);
        }
    }
}

TEST_F(FieldSafety, TheGuardIsHeldWhileTheBatchRunsAndLetGoAfterwards) {
    for (const Action& action : kActions) {
        SCOPED_TRACE(action.name);
        Prepare(action);
        bool heldWhileRunning = false;
        FakeBatch batch;
        batch.onStart = [&] { heldWhileRunning = system.guardHeld; };
        system.batches.assign(1, batch);
        EXPECT_EQ(Run(action.run), ActionStatus::Done);
        EXPECT_TRUE(heldWhileRunning);
        EXPECT_FALSE(system.guardHeld);
    }
}

TEST_F(FieldSafety, StagingFolderThatCannotBeMadeStopsBeforeAnythingIsWritten) {
    const std::string folder = kStagingFolder;
    const struct {
        StagingFolderStatus status;
        std::string message;
    } refusals[] = {
        {StagingFolderStatus::IsLink, kLinkMessage},
        {StagingFolderStatus::IsFile,
         "message " + folder + " is a file, not a folder. Delete it and try again."},
        {StagingFolderStatus::InUse,
         "message The folder " + folder +
             " is in use by another program and cannot be moved aside. Close that "
             "program and try again."},
        {StagingFolderStatus::Changed, "message The folder " + folder +
                                           " was changed by another program while it was being created. The "
                                           "installation was stopped."},
        {StagingFolderStatus::CannotCreate, kCannotCreateFolderMessage},
    };
    for (const auto& refusal : refusals) {
        for (const Action& action : kActions) {
            SCOPED_TRACE(refusal.message + ", " + action.name);
            Prepare(action);
            system.stagingFolderStatus[system.Key(folder)] = refusal.status;
            transcript.lines.clear();
            EXPECT_EQ(Run(action.run), ActionStatus::Failed);
            EXPECT_EQ(LinesFrom("make staging folder " + folder),
                      (Lines{"make staging folder " + folder, refusal.message, "release guard"}));
            EXPECT_TRUE(transcript.Only("create ").empty());
            EXPECT_FALSE(AnyBatchStarted());
        }
    }
}

TEST_F(FieldSafety, WhatLayAtTheStagingFolderIsSetAsideUntouchedAndNeverRun) {
    // A folder another user made: files of their own, a batch of their own, a subfolder.
    system.AddFolder(kStagingFolder);
    system.AddFile("C:\\Temp\\Brovalin\\install.bat", "planted batch");
    system.AddFile("C:\\Temp\\Brovalin\\Brovalin72mm.gpd", "planted description");
    system.AddFolder("C:\\Temp\\Brovalin\\X86");
    system.AddFile("C:\\Temp\\Brovalin\\X86\\Brovalin72mm.dll", "planted module");

    ASSERT_EQ(Run(&DriverSequences::OnInstall), ActionStatus::Done);
    EXPECT_EQ(LinesFrom("make staging folder C:\\Temp\\Brovalin", 2),
              (Lines{"make staging folder C:\\Temp\\Brovalin", "set aside as C:\\Temp\\Brovalin.old"}));
    EXPECT_EQ(system.Content("C:\\Temp\\Brovalin.old\\install.bat"), "planted batch");
    EXPECT_EQ(system.Content("C:\\Temp\\Brovalin.old\\Brovalin72mm.gpd"), "planted description");
    EXPECT_EQ(system.Content("C:\\Temp\\Brovalin.old\\X86\\Brovalin72mm.dll"), "planted module");
    // The batch started is the one this run wrote, in the folder this run made.
    EXPECT_EQ(system.Content("C:\\Temp\\Brovalin\\install.bat"), "install 72 576 on [USB002]\r\n");
    EXPECT_EQ(system.Content("C:\\Temp\\Brovalin\\X86\\Brovalin72mm.dll"), "Brovalin for X86");
    EXPECT_EQ(BatchStarts(), (Lines{StartOf("C:\\Temp\\\\Brovalin\\install.bat")}));
}

TEST_F(FieldSafety, OneStagingFolderServesTheWholeRunAndIsMadeBeforeAnythingIsWritten) {
    const struct {
        const char* what;
        ActionResult (DriverSequences::*run)();
        int batches;
    } runs[] = {
        {"reinstall: uninstall, then install", &DriverSequences::OnInstall, 2},
        {"Uninstall All: six passes", &DriverSequences::OnUninstallAll, 6},
    };
    for (const auto& run : runs) {
        SCOPED_TRACE(run.what);
        InstallDriver("72");
        ui.questionAnswers.assign(1, MessageAnswer::Yes);
        FakeBatch removesTheDriver;
        removesTheDriver.onStart = [&] { system.DeleteFromDisk(SpoolerFile("72")); };
        system.batches.assign(1, removesTheDriver);
        transcript.lines.clear();
        ASSERT_EQ(Run(run.run), ActionStatus::Done);
        EXPECT_EQ(transcript.Only("make staging folder "), (Lines{"make staging folder C:\\Temp\\Brovalin"}));
        EXPECT_EQ(transcript.Only("start ").size(), static_cast<size_t>(run.batches));
        EXPECT_LT(IndexOf("make staging folder C:\\Temp\\Brovalin"), IndexOf(transcript.Only("create ")[0]));
        // Let go with the action, after its last batch.
        EXPECT_GT(IndexOf("release C:\\Temp\\Brovalin"), IndexOf(transcript.Only("start ").back()));
        system.DeleteFromDisk(SpoolerFile("72"));
    }
}

TEST_F(FieldSafety, StagedFileNotWrittenWholeStopsTheRunBeforeItsBatch) {
    const struct {
        const char* what;
        ActionResult (DriverSequences::*run)();
        const char* stagedFile;
    } cases[] = {
        {"install batch", &DriverSequences::OnInstall, "C:\\Temp\\Brovalin\\install.bat"},
        {"setup file", &DriverSequences::OnInstall, "C:\\Temp\\Brovalin\\Brovalin72mm.inf"},
        {"uninstall batch", &DriverSequences::OnUninstall, "C:\\Temp\\Brovalin\\uninstall.bat"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Prepare(Action{c.what, c.run});
        system.writeLimit[system.Key(c.stagedFile)] = 5; // a disk that fills up after five bytes
        transcript.lines.clear();
        EXPECT_EQ(Run(c.run), ActionStatus::Failed);
        const std::vector<std::string> messages = transcript.Only("message ");
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].rfind("message Unable to write file C:\\Temp", 0), 0u) << messages[0];
        EXPECT_NE(messages[0].find(c.stagedFile + std::strlen("C:\\Temp\\")), std::string::npos)
            << messages[0];
        EXPECT_FALSE(AnyBatchStarted());
        system.writeLimit.clear();
    }
}

TEST_F(FieldSafety, DriverModuleThePackageHasButThatCannotBeCopiedStopsTheInstall) {
    system.failingCopies.insert(system.Key("C:\\Temp\\Brovalin\\AMD64\\kovrel72mm.dll"));
    EXPECT_EQ(Run(&DriverSequences::OnInstall), ActionStatus::Failed);
    EXPECT_EQ(transcript.Only("message "),
              (Lines{"message Unable to copy file Brovalin\\win7\\AMD64\\kovrel.dll to "
                     "C:\\Temp\\\\Brovalin\\AMD64\\kovrel72mm.dll"}));
    EXPECT_FALSE(AnyBatchStarted());

    // A module the package does not have for this Windows is not needed: the install goes on.
    system.failingCopies.clear();
    system.DeleteFromDisk("Brovalin\\win7\\AMD64\\kovrel.dll");
    EXPECT_EQ(Run(&DriverSequences::OnInstall), ActionStatus::Done);
    EXPECT_TRUE(transcript.Only("message ").size() == 1u);
    EXPECT_EQ(transcript.Positions().back(), 100);
}

TEST_F(FieldSafety, StagedFileThatCannotBeRemovedIsNeverWrittenOver) {
    // The first pass of Uninstall All leaves its batch held by another program (a virus scanner): the second
    // pass cannot write its own anew and stops, rather than write into the held file.
    InstallDriver("48");
    FakeBatch holdsItsFile;
    holdsItsFile.onStart = [&] { system.SetReadOnly("C:\\Temp\\Brovalin\\uninstall.bat"); };
    system.batches.assign(1, holdsItsFile);
    EXPECT_EQ(Run(&DriverSequences::OnUninstallAll), ActionStatus::Failed);
    EXPECT_EQ(transcript.Only("message "), (Lines{"message Unable to create file"}));
    EXPECT_EQ(BatchStarts().size(), 1u);
    EXPECT_EQ(system.Content("C:\\Temp\\Brovalin\\uninstall.bat"), "uninstall 48 384 on [USB001]\r\n");
}

// Outside the code page, or with a % that the command processor would expand in the batch's path.
TEST_F(FieldSafety, TemporaryFolderThatCannotNameTheBatchStopsBeforeAnythingIsWritten) {
    for (const bool percent : {false, true}) {
        if (percent) {
            system.tempFolderAnswer = TempFolderResult::Found;
            system.tempFolder = "C:\\Users\\a%TEMP%b\\";
            system.AddFolder(system.tempFolder);
        } else {
            system.tempFolderAnswer = TempFolderResult::NotRepresentable;
        }
        for (const Action& action : kActions) {
            SCOPED_TRACE(std::string(percent ? "a %, " : "outside the code page, ") + action.name);
            Prepare(action);
            transcript.lines.clear();
            EXPECT_EQ(Run(action.run), ActionStatus::Failed);
            EXPECT_EQ(LinesFrom("temp folder?"),
                      (Lines{"temp folder?", kTempNotUsableMessage, "release guard"}));
            EXPECT_TRUE(transcript.Only("make staging folder ").empty());
            EXPECT_FALSE(AnyBatchStarted());
        }
    }
}

TEST_F(FieldSafety, StoppedSpoolerIsReportedAtTheMainWindowBeforeAnythingIsStaged) {
    system.portListStatus = PortListStatus::SpoolerNotRunning;
    EXPECT_EQ(Run(&DriverSequences::OnInstall), ActionStatus::Failed);
    EXPECT_FALSE(actionResult.endsRun);
    EXPECT_EQ(LinesFrom("ports?"), (Lines{"ports?", kSpoolerMessage, "release guard"}));
    EXPECT_TRUE(ui.mainWindowVisible);
    EXPECT_FALSE(ui.progressWindowOpen);
    EXPECT_FALSE(system.FolderExists(kStagingFolder));
}

TEST_F(FieldSafety, PortDialogOffersWhatTheSystemListsAndNothingWhenTheListingFails) {
    ASSERT_EQ(Run(&DriverSequences::OnInstall), ActionStatus::Done);
    EXPECT_EQ(ui.offeredPorts, (Lines{"COM1:", "USB002"}));

    // A listing that fails for another reason leaves the user to type the port.
    system.DeleteFromDisk(SpoolerFile("72"));
    system.portListStatus = PortListStatus::Failed;
    ASSERT_EQ(Run(&DriverSequences::OnInstall), ActionStatus::Done);
    EXPECT_TRUE(ui.offeredPorts.empty());
    EXPECT_EQ(transcript.Positions().back(), 100);
}

} // namespace
