// What keeps a run safe on a real machine: one installation at a time, a staging folder made anew for the run
// and held by it, batches that start in it, staged files written whole, a temporary folder that names the
// right place and can protect it, and a spooler that answers.
#include "tests/unit/SequenceFixture.h"

#include <functional>

namespace {

using Lines = std::vector<std::string>;

const char kInProgressMessage[] =
    "message Another installation is in progress. Please wait until it has finished.";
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
    DriverSequences::Action run;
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
        selectedHeadSize = 3;
        ui.portAnswers.assign(2, std::string("USB002"));
        system.ports = {"COM1:", "USB002"};
    }
    // Each action of the main window from the same start, in a program run of its own: 72 mm installed for
    // the removals, not for Install.
    void Prepare(const Action& action) {
        system.NewProgramRun();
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

// A command the batch names without a path is looked for in its current folder first, and what it writes to
// %TEMP% lands where TEMP points: both are the run's own folders, never the package's folder or the shared
// temporary folder.
TEST_F(FieldSafety, EveryBatchStartsInTheStagingFolderWithTheRunsTemporaryFolderAsTemp) {
    const struct {
        const char* what;
        DriverSequences::Action run;
        bool installedFirst;
        size_t batches;
    } runs[] = {
        {"install", &DriverSequences::OnInstall, false, 1},
        {"reinstall: uninstall, then install", &DriverSequences::OnInstall, true, 2},
        {"uninstall", &DriverSequences::OnUninstall, true, 1},
        {"Uninstall All", &DriverSequences::OnUninstallAll, false, 6},
    };
    for (const auto& run : runs) {
        SCOPED_TRACE(run.what);
        system.NewProgramRun();
        system.DeleteFromDisk(SpoolerFile("72"));
        if (run.installedFirst)
            InstallDriver("72");
        ui.questionAnswers.assign(1, MessageAnswer::Yes);
        FakeBatch removesTheDriver;
        removesTheDriver.onStart = [&] { system.DeleteFromDisk(SpoolerFile("72")); };
        system.batches.assign(1, removesTheDriver);
        system.startFolders.clear();
        ASSERT_EQ(Run(run.run), ActionStatus::Done);
        ASSERT_EQ(system.startFolders.size(), run.batches);
        for (const FakeSystem::StartFolders& folders : system.startFolders) {
            EXPECT_EQ(folders.working, kStagingFolder);
            EXPECT_EQ(folders.temp, "C:\\Temp");
        }
    }
}

TEST_F(FieldSafety, OneStagingFolderServesTheWholeRunAndIsMadeBeforeAnythingIsWritten) {
    const struct {
        const char* what;
        DriverSequences::Action run;
        int batches;
    } runs[] = {
        {"reinstall: uninstall, then install", &DriverSequences::OnInstall, 2},
        {"Uninstall All: six passes", &DriverSequences::OnUninstallAll, 6},
    };
    for (const auto& run : runs) {
        SCOPED_TRACE(run.what);
        system.NewProgramRun();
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

// An action that goes back to the main window leaves the staging folder it made (the reinstall's uninstall
// did) empty and still held, and the next action of the same program run stages into it and runs to its end:
// the folder is never deleted and made again, which a scanner holding it would stop.
TEST_F(FieldSafety, EveryWayBackToTheMainWindowEmptiesTheStagingFolderAndTheNextActionRuns) {
    FakeBatch removesTheDriver;
    removesTheDriver.onStart = [&] { system.DeleteFromDisk(SpoolerFile("72")); };
    FakeBatch spoolerStopsAfterIt = removesTheDriver;
    spoolerStopsAfterIt.onStart = [&] {
        system.DeleteFromDisk(SpoolerFile("72"));
        system.portListStatus = PortListStatus::SpoolerNotRunning;
    };
    const struct {
        const char* what;
        bool installedFirst;
        DriverSequences::Action run;
        std::function<void()> script;
        ActionStatus status;
    } ways[] = {
        {"no width selected", false, &DriverSequences::OnInstall, [&] { selectedHeadSize.reset(); },
         ActionStatus::Cancelled},
        {"width not installed", false, &DriverSequences::OnUninstall, [] {}, ActionStatus::NothingToDo},
        {"port dialog cancelled", false, &DriverSequences::OnInstall,
         [&] { ui.portAnswers.assign(1, std::nullopt); }, ActionStatus::Cancelled},
        {"another installation running", false, &DriverSequences::OnInstall,
         [&] { system.guardHeldElsewhere = true; }, ActionStatus::Busy},
        {"spooler stopped", false, &DriverSequences::OnInstall,
         [&] { system.portListStatus = PortListStatus::SpoolerNotRunning; }, ActionStatus::Failed},
        {"reinstall, its port dialog cancelled", true, &DriverSequences::OnInstall,
         [&] { ui.portAnswers.assign(1, std::nullopt); }, ActionStatus::Cancelled},
        {"reinstall, its port left empty", true, &DriverSequences::OnInstall,
         [&] { ui.portAnswers.assign(1, std::string()); }, ActionStatus::Cancelled},
        {"reinstall, the spooler stopped after its uninstall", true, &DriverSequences::OnInstall,
         [&] { system.batches.assign(1, spoolerStopsAfterIt); }, ActionStatus::Failed},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.what);
        system.NewProgramRun();
        ui.mainWindowVisible = true;
        transcript.lines.clear();
        system.DeleteFromDisk(SpoolerFile("72"));
        if (way.installedFirst)
            InstallDriver("72");
        ui.questionAnswers.assign(1, MessageAnswer::Yes);
        system.batches.assign(1, removesTheDriver);
        way.script();
        ASSERT_EQ(Run(way.run), way.status);
        EXPECT_FALSE(actionResult.endsRun);
        EXPECT_TRUE(ui.mainWindowVisible);
        EXPECT_EQ(system.FolderExists(kStagingFolder), way.installedFirst);
        EXPECT_TRUE(system.FilesUnder(kStagingFolder).empty());
        EXPECT_TRUE(transcript.Only("release C:\\Temp\\Brovalin").empty());
        if (way.installedFirst) {
            EXPECT_LT(IndexOf("empty staging folder C:\\Temp\\Brovalin"), IndexOf("release guard"));
        }

        // The next action of the same run.
        selectedHeadSize = 3;
        ui.portAnswers.assign(1, std::string("USB002"));
        system.guardHeldElsewhere = false;
        system.portListStatus = PortListStatus::Listed;
        system.DeleteFromDisk(SpoolerFile("72"));
        transcript.lines.clear();
        EXPECT_EQ(Run(&DriverSequences::OnInstall), ActionStatus::Done);
        EXPECT_EQ(transcript.Only("make staging folder "),
                  way.installedFirst ? Lines{} : Lines{"make staging folder C:\\Temp\\Brovalin"});
        EXPECT_EQ(BatchStarts(), (Lines{StartOf("C:\\Temp\\\\Brovalin\\install.bat")}));
    }
}

// A staging folder that another program holds (a scanner, the indexer), with delete sharing or without, or
// that holds a file another program keeps open or a batch made read-only, does not stop the next action of
// the run: the folder is emptied while held, what stays is told, and the next action stages into it. Deleted
// and made anew, the folder would be refused (its name stays while it is held) with a false "changed by
// another program".
TEST_F(FieldSafety, StagingFolderHeldByAnotherProgramServesTheNextAction) {
    const std::string batch = "C:\\Temp\\Brovalin\\uninstall.bat";
    const struct {
        const char* what;
        std::function<void()> keep;
        Lines left;
    } cases[] = {
        {"folder, delete sharing",
         [&] { system.HoldElsewhere(kStagingFolder, FakeSystem::Hold::DeleteSharing); },
         {}},
        {"folder, no delete sharing",
         [&] { system.HoldElsewhere(kStagingFolder, FakeSystem::Hold::NoDeleteSharing); },
         {}},
        {"uninstall batch, no delete sharing",
         [&] { system.HoldElsewhere(batch, FakeSystem::Hold::NoDeleteSharing); },
         {batch}},
        {"uninstall batch, read-only", [&] { system.SetReadOnly(batch); }, {batch}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        system.NewProgramRun();
        system.DeleteFromDisk(SpoolerFile("72"));
        InstallDriver("72");
        ui.questionAnswers.assign(1, MessageAnswer::Yes);
        ui.portAnswers.assign(1, std::nullopt);
        FakeBatch removesAndIsHeld;
        removesAndIsHeld.onStart = [&] {
            system.DeleteFromDisk(SpoolerFile("72"));
            c.keep();
        };
        system.batches.assign(1, removesAndIsHeld);
        transcript.lines.clear();
        ASSERT_EQ(Run(&DriverSequences::OnInstall), ActionStatus::Cancelled);
        EXPECT_EQ(system.FilesUnder(kStagingFolder), c.left);
        const std::string emptied = std::string("empty staging folder ") + kStagingFolder;
        EXPECT_EQ(transcript.Only(emptied), (Lines{c.left.empty() ? emptied : emptied + ": stays " + batch}));

        ui.portAnswers.assign(1, std::string("USB002"));
        transcript.lines.clear();
        EXPECT_EQ(Run(&DriverSequences::OnInstall), ActionStatus::Done);
        EXPECT_TRUE(transcript.Only("message ").empty()) << transcript.Only("message ")[0];
        EXPECT_TRUE(transcript.Only("make staging folder ").empty());
        EXPECT_EQ(BatchStarts(), (Lines{StartOf("C:\\Temp\\\\Brovalin\\install.bat")}));
        EXPECT_EQ(system.Content("C:\\Temp\\Brovalin\\install.bat"), "install 72 576 on [USB002]\r\n");
        system.LetGoElsewhere(kStagingFolder);
        system.LetGoElsewhere(batch);
        if (system.FileExists(batch))
            system.SetReadOnly(batch, false);
    }
}

TEST_F(FieldSafety, StagedFileNotWrittenWholeStopsTheRunBeforeItsBatch) {
    const struct {
        const char* what;
        DriverSequences::Action run;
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
    system.NewProgramRun();
    system.failingCopies.clear();
    system.DeleteFromDisk("Brovalin\\win7\\AMD64\\kovrel.dll");
    EXPECT_EQ(Run(&DriverSequences::OnInstall), ActionStatus::Done);
    EXPECT_TRUE(transcript.Only("message ").size() == 1u);
    EXPECT_EQ(transcript.Positions().back(), 100);
}

TEST_F(FieldSafety, StagedFileThatCannotBeRemovedIsNeverWrittenOver) {
    // The first pass of Uninstall All leaves its batch read-only, or held by another program (a virus
    // scanner) without delete sharing: the second pass cannot write its own anew and stops, rather than write
    // into the held file, and says which file another program holds. Held with delete sharing, the file is
    // renamed aside and the pass goes on.
    const std::string batch = "C:\\Temp\\Brovalin\\uninstall.bat";
    const struct {
        const char* what;
        std::function<void()> keep;
        ActionStatus status;
        Lines messages;
    } cases[] = {
        {"read-only",
         [&] { system.SetReadOnly(batch); },
         ActionStatus::Failed,
         {"message Unable to create file"}},
        {"held without delete sharing",
         [&] { system.HoldElsewhere(batch, FakeSystem::Hold::NoDeleteSharing); },
         ActionStatus::Failed,
         {"message The file C:\\Temp\\Brovalin\\uninstall.bat is in use by another program and cannot be "
          "replaced. Close that program and try again."}},
        {"held with delete sharing",
         [&] { system.HoldElsewhere(batch, FakeSystem::Hold::DeleteSharing); },
         ActionStatus::Done,
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        system.NewProgramRun();
        InstallDriver("48");
        FakeBatch keepsItsFile;
        keepsItsFile.onStart = c.keep;
        system.batches.assign(1, keepsItsFile);
        transcript.lines.clear();
        EXPECT_EQ(Run(&DriverSequences::OnUninstallAll), c.status);
        EXPECT_EQ(transcript.Only("message "), c.messages);
        if (c.status == ActionStatus::Failed) {
            EXPECT_EQ(BatchStarts().size(), 1u);
            EXPECT_EQ(system.Content(batch), "uninstall 48 384 on [USB001]\r\n");
        } else {
            EXPECT_EQ(BatchStarts().size(), 6u);
        }
        system.LetGoElsewhere(batch);
        system.DeleteFromDisk(batch);
        system.DeleteFromDisk(SpoolerFile("48"));
    }
}

// Outside the code page, with a % that the command processor would expand in the batch's path, on a drive
// that keeps no access control lists (the staging folder's protection would be dropped), or where the run's
// own folder cannot be made.
TEST_F(FieldSafety, TemporaryFolderThatCannotHoldTheRunStopsBeforeAnythingIsWritten) {
    const struct {
        const char* what;
        TempFolderResult answer;
        const char* folder;
        const char* message;
    } cases[] = {
        {"outside the code page", TempFolderResult::NotRepresentable, nullptr, kTempNotUsableMessage},
        {"a %", TempFolderResult::Found, "C:\\Users\\a%TEMP%b\\", kTempNotUsableMessage},
        {"no access control lists", TempFolderResult::NoAcls, nullptr,
         "message The TEMP folder is on a drive that cannot protect the installation's files. Set TEMP to a "
         "folder on an NTFS drive and try again."},
        {"run's folder not made", TempFolderResult::CannotCreate, nullptr, kCannotCreateFolderMessage},
    };
    for (const auto& c : cases) {
        system.tempFolderAnswer = c.answer;
        if (c.folder != nullptr) {
            system.tempFolder = c.folder;
            system.AddFolder(system.tempFolder);
        }
        for (const Action& action : kActions) {
            SCOPED_TRACE(std::string(c.what) + ", " + action.name);
            Prepare(action);
            transcript.lines.clear();
            EXPECT_EQ(Run(action.run), ActionStatus::Failed);
            EXPECT_EQ(LinesFrom("temp folder?"), (Lines{"temp folder?", c.message, "release guard"}));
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
    system.NewProgramRun();
    system.DeleteFromDisk(SpoolerFile("72"));
    system.portListStatus = PortListStatus::Failed;
    ASSERT_EQ(Run(&DriverSequences::OnInstall), ActionStatus::Done);
    EXPECT_TRUE(ui.offeredPorts.empty());
    EXPECT_EQ(transcript.Positions().back(), 100);
}

} // namespace
