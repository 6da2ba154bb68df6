// What keeps a run safe on a real machine: one installation at a time, a staging folder that is ours and
// stays ours, a temporary folder that names the right place, and a spooler that answers.
#include "tests/unit/SequenceFixture.h"

namespace {

using Lines = std::vector<std::string>;

const char kInProgressMessage[] =
    "message Another installation is in progress. Please wait until it has finished.";
const char kLinkMessage[] =
    "message The folder Brovalin in the TEMP path is a link to another place. Delete it and try again.";
const char kCannotProtectMessage[] =
    "message Unable to protect the folder Brovalin in the TEMP path from changes "
    "by other programs. Delete it and try again.";
const char kTempNotUsableMessage[] = "message The TEMP path contains characters that cannot be used for "
                                     "installation. Set TEMP to another folder and try again.";
const char kSpoolerMessage[] = "message The Print Spooler service is not running. Start it and try again.";
const char kStagingFolder[] = "C:\\Temp\\Brovalin";

struct Action {
    const char* name;
    void (DriverSequences::*run)();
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
    }
    bool AnyBatchStarted() const { return !BatchStarts().empty(); }
};

TEST_F(FieldSafety, AnotherProgramsInstallationHoldsEveryActionAtTheMainWindow) {
    system.guardHeldElsewhere = true;
    for (const Action& action : kActions) {
        SCOPED_TRACE(action.name);
        Prepare(action);
        transcript.lines.clear();
        EXPECT_EQ(Run(action.run), std::nullopt);
        EXPECT_EQ(transcript.lines, (Lines{"take guard", "guard busy", kInProgressMessage}));
        EXPECT_TRUE(ui.mainWindowVisible);
        EXPECT_FALSE(ui.progressWindowOpen);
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
        EXPECT_EQ(Run(action.run), std::nullopt);
        EXPECT_TRUE(heldWhileRunning);
        EXPECT_FALSE(system.guardHeld);
    }
}

TEST_F(FieldSafety, StagingFolderThatIsNotOursStopsBeforeAnythingIsWritten) {
    const struct {
        FolderProtection protection;
        const char* message;
    } refusals[] = {
        {FolderProtection::ReparsePoint, kLinkMessage},
        {FolderProtection::CannotProtect, kCannotProtectMessage},
    };
    for (const auto& refusal : refusals) {
        for (const Action& action : kActions) {
            SCOPED_TRACE(action.name);
            Prepare(action);
            system.AddFolder(kStagingFolder);
            system.folderProtection[system.Key(kStagingFolder)] = refusal.protection;
            transcript.lines.clear();
            EXPECT_EQ(Run(action.run), 1);
            EXPECT_EQ(LinesFrom(std::string("protect ") + kStagingFolder),
                      (Lines{std::string("protect ") + kStagingFolder, refusal.message, "exit 1"}));
            EXPECT_TRUE(system.FilesUnder(kStagingFolder).empty());
            EXPECT_FALSE(AnyBatchStarted());
        }
    }
}

TEST_F(FieldSafety, ArchitectureFolderThatIsALinkStopsTheInstallBeforeItsBatch) {
    system.AddFolder("C:\\Temp\\Brovalin\\IA64");
    system.folderProtection[system.Key("C:\\Temp\\Brovalin\\IA64")] = FolderProtection::ReparsePoint;
    EXPECT_EQ(Run(&DriverSequences::OnInstall), 1);
    EXPECT_EQ(LinesFrom("protect C:\\Temp\\\\Brovalin\\IA64"),
              (Lines{"protect C:\\Temp\\\\Brovalin\\IA64", kLinkMessage, "exit 1"}));
    EXPECT_TRUE(system.FilesUnder("C:\\Temp\\Brovalin\\IA64").empty());
    EXPECT_FALSE(AnyBatchStarted());
}

TEST_F(FieldSafety, StagedFileThatCannotBeRemovedIsNeverWrittenOver) {
    const struct {
        const char* what;
        const char* stagedFile;
        Lines lastLines;
    } cases[] = {
        {"an earlier install batch",
         "C:\\Temp\\Brovalin\\install.bat",
         {"remove C:\\Temp\\Brovalin\\install.bat", "message Unable to create file"}},
        {"an earlier driver module",
         "C:\\Temp\\Brovalin\\X86\\kovrel72mm.dll",
         // The architecture folder is let go as the staging of the modules stops.
         {"remove C:\\Temp\\\\Brovalin\\X86\\kovrel72mm.dll", "release C:\\Temp\\\\Brovalin\\X86",
          "message Unable to create file"}},
    };
    system.AddFolder(kStagingFolder);
    system.AddFolder("C:\\Temp\\Brovalin\\X86");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        system.AddFile(c.stagedFile, "held by another program");
        system.SetReadOnly(c.stagedFile);
        transcript.lines.clear();
        EXPECT_EQ(Run(&DriverSequences::OnInstall), 1);
        Lines expected = c.lastLines;
        expected.push_back("exit 1");
        EXPECT_EQ(LinesFrom(c.lastLines[0]), expected);
        EXPECT_EQ(system.Content(c.stagedFile), "held by another program");
        EXPECT_FALSE(AnyBatchStarted());
        system.SetReadOnly(c.stagedFile, false);
    }
}

TEST_F(FieldSafety, OnlyAdministratorsAndSystemMayChangeWhatIsStaged) {
    ASSERT_EQ(Run(&DriverSequences::OnInstall), std::nullopt);
    const std::string expected = "owner Administrators, Administrators:full SYSTEM:full user:read";
    for (const char* folder : {"C:\\Temp\\Brovalin", "C:\\Temp\\Brovalin\\AMD64", "C:\\Temp\\Brovalin\\IA64",
                               "C:\\Temp\\Brovalin\\X86"}) {
        SCOPED_TRACE(folder);
        ASSERT_TRUE(system.protectedFolders.count(system.Key(folder)));
        EXPECT_EQ(DescribeAccess(system.protectedFolders.at(system.Key(folder))), expected);
    }
    // Protected before the first file is written into it.
    EXPECT_LT(IndexOf("protect C:\\Temp\\Brovalin"), IndexOf("create C:\\Temp\\Brovalin\\install.bat"));
}

TEST_F(FieldSafety, TemporaryFolderOutsideTheCodePageStopsBeforeAnythingIsWritten) {
    system.tempFolderAnswer = TempFolderResult::NotRepresentable;
    for (const Action& action : kActions) {
        SCOPED_TRACE(action.name);
        Prepare(action);
        transcript.lines.clear();
        EXPECT_EQ(Run(action.run), 1);
        EXPECT_EQ(LinesFrom("temp folder?"), (Lines{"temp folder?", kTempNotUsableMessage, "exit 1"}));
        EXPECT_TRUE(transcript.Only("mkdir ").empty());
    }
}

TEST_F(FieldSafety, StoppedSpoolerIsReportedAtTheMainWindowBeforeAnythingIsStaged) {
    system.portListStatus = PortListStatus::SpoolerNotRunning;
    EXPECT_EQ(Run(&DriverSequences::OnInstall), std::nullopt);
    EXPECT_EQ(LinesFrom("ports?"), (Lines{"ports?", kSpoolerMessage, "release guard"}));
    EXPECT_TRUE(ui.mainWindowVisible);
    EXPECT_FALSE(ui.progressWindowOpen);
    EXPECT_FALSE(system.FolderExists(kStagingFolder));
}

TEST_F(FieldSafety, PortDialogOffersWhatTheSystemListsAndNothingWhenTheListingFails) {
    ASSERT_EQ(Run(&DriverSequences::OnInstall), std::nullopt);
    EXPECT_EQ(ui.offeredPorts, (Lines{"COM1:", "USB002"}));

    // A listing that fails for another reason leaves the user to type the port.
    system.DeleteFromDisk(SpoolerFile("72"));
    system.portListStatus = PortListStatus::Failed;
    ASSERT_EQ(Run(&DriverSequences::OnInstall), std::nullopt);
    EXPECT_TRUE(ui.offeredPorts.empty());
    EXPECT_EQ(transcript.Positions().back(), 100);
}

} // namespace
