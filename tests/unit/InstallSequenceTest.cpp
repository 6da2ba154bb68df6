// The Install button, from the radio buttons to the completed progress window, as whole or filtered runs.
#include "tests/unit/SequenceFixture.h"

namespace {

using Lines = std::vector<std::string>;
using Positions = std::vector<int>;

const char kSelectMessage[] = "message Please select a printer from the list";
const char kReinstallQuestion[] =
    "question Driver for this printer is already installed.\nDo you want to reinstall the driver?";

class InstallSequence : public SequenceFixture {
protected:
    // Selects a width and confirms a port; the batch behaves as the test scripts it.
    void Select(int headSize, const std::string& port = "USB002") {
        selectedHeadSize = headSize;
        ui.portAnswers.push_back(port);
    }
};

// One guard for the whole action, a reinstall's uninstall included: a second program's action cannot start
// while any of it runs.
TEST_F(InstallSequence, GuardIsTakenFirstAndReleasedLast) {
    for (const bool installed : {false, true}) {
        SCOPED_TRACE(installed ? "reinstall" : "first install");
        system.NewProgramRun();
        transcript.lines.clear();
        if (installed)
            InstallDriver("72");
        ui.questionAnswers = {MessageAnswer::Yes};
        Select(3);
        ASSERT_EQ(Run(&DriverSequences::OnInstall), ActionStatus::Done);
        EXPECT_TRUE(GuardSpansTheRun());
        EXPECT_FALSE(system.guardHeld);
    }
}

// Without the port list the run stops, and then the main window must still show; the port is settled before
// the progress window opens or anything is staged.
TEST_F(InstallSequence, PortIsChosenBeforeTheMainWindowGoesAndAnythingIsStaged) {
    bool mainShownAtTheList = false;
    transcript.onLine = [&](const std::string& line) {
        if (line == "ports?")
            mainShownAtTheList = ui.mainWindowVisible;
    };
    Select(3);
    ASSERT_EQ(Run(&DriverSequences::OnInstall), ActionStatus::Done);
    EXPECT_TRUE(mainShownAtTheList);
    EXPECT_TRUE(AllBefore("ports?", "hide main"));
    EXPECT_TRUE(AllBefore("port ok USB002", "open progress"));
    EXPECT_TRUE(AllBefore("port ok USB002", "make staging folder "));
    EXPECT_STREQ(g_szPortName, "USB002");
    EXPECT_FALSE(ui.mainWindowVisible);
}

// The batch reads every file it installs from the staging folder: each is written afresh before the batch
// starts, and the batch itself is looked for just before. A first install leaves the redirection as the
// system set it.
TEST_F(InstallSequence, BatchStartsOnceEveryFileIsStagedAfresh) {
    Select(3);
    ASSERT_EQ(Run(&DriverSequences::OnInstall), ActionStatus::Done);
    const std::string start = StartOf("C:\\Temp\\\\Brovalin\\install.bat");
    ASSERT_EQ(BatchStarts(), (Lines{start}));
    ExpectStagedAfreshBefore(start);
    // The four files filled in from templates and the nine modules, each written once.
    EXPECT_EQ(Writes().size(), 13u);
    EXPECT_EQ(system.FilesUnder("C:\\Temp\\Brovalin").size(), 13u);
    EXPECT_TRUE(AllBefore("open read C:\\Temp\\\\Brovalin\\install.bat", "start "));
    EXPECT_TRUE(transcript.Only("redirection ").empty());
    EXPECT_FALSE(system.redirectionOff);
}

// The bar never goes back, and reaches 100 only once the look after the batch has found what it left; the
// completed window is the run's last word.
TEST_F(InstallSequence, BarClimbsAndCompletesAfterTheDriverCheck) {
    Select(3);
    ASSERT_EQ(Run(&DriverSequences::OnInstall), ActionStatus::Done);
    EXPECT_TRUE(BarClimbsToCompletion());
    EXPECT_LT(transcript.Last("wait"), transcript.Last("exists? "));
    EXPECT_TRUE(AllBefore("exists? ", "progress 100"));
    EXPECT_TRUE(NothingFollowsTheCompletion());
    EXPECT_TRUE(ui.progressWindowOpen);
}

TEST_F(InstallSequence, StagedFilesCarryWidthDotsAndPortAndModulesCarryTheWidth) {
    Select(5, "LPT1:");
    ASSERT_EQ(Run(&DriverSequences::OnInstall), ActionStatus::Done);

    EXPECT_EQ(system.Content("C:\\Temp\\Brovalin\\install.bat"), "install 104 832 on [LPT1:]\r\n");
    EXPECT_EQ(system.Content("C:\\Temp\\Brovalin\\Brovalin104mm.gpd"),
              "*ModelName: \"Brovalin 104mm\"\r\n*Dots: 832\r\n");
    EXPECT_EQ(system.Content("C:\\Temp\\Brovalin\\Brovalin104mm.ini"), "[Paper]\r\nWidth=104\r\n");
    EXPECT_EQ(system.Content("C:\\Temp\\Brovalin\\Brovalin104mm.inf"),
              "[Version]\r\nProvider=Brovalin System ApS\r\n; LPT1:\r\n");
    for (const char* architecture : {"AMD64", "IA64", "X86"}) {
        SCOPED_TRACE(architecture);
        const std::string staged = std::string("C:\\Temp\\Brovalin\\") + architecture + "\\";
        EXPECT_EQ(system.Content(staged + "Brovalin104mm.dll"), std::string("Brovalin for ") + architecture);
        EXPECT_EQ(system.Content(staged + "kovrel104mm.dll"), std::string("kovrel for ") + architecture);
        EXPECT_EQ(system.Content(staged + "pelvanto104mm.dll"), std::string("pelvanto for ") + architecture);
    }
    // The four staged files and nine modules, nothing else.
    EXPECT_EQ(system.FilesUnder("C:\\Temp\\Brovalin").size(), 13u);
}

TEST_F(InstallSequence, NoSelectionOnlySaysSo) {
    EXPECT_EQ(Run(&DriverSequences::OnInstall), ActionStatus::Cancelled);
    EXPECT_EQ(transcript.lines, (Lines{"take guard", kSelectMessage, "release guard"}));
    EXPECT_TRUE(ui.mainWindowVisible);
}

TEST_F(InstallSequence, TheRequestsWidthIsTheSelectionAndNoneOnlySaysSo) {
    dlg.m_nHeadSize = 4;
    ui.portAnswers.assign(1, std::string("USB002"));
    ASSERT_EQ(Run(&DriverSequences::OnInstall, WindowRequest(0)), ActionStatus::Done);
    EXPECT_EQ(dlg.m_nHeadSize, 0);
    EXPECT_TRUE(transcript.Only("message ").empty());

    // Without a width (or with one outside the catalogue) the index stays what it was.
    for (const std::optional<int> width :
         {std::optional<int>(), std::optional<int>(6), std::optional<int>(-1)}) {
        transcript.lines.clear();
        EXPECT_EQ(Run(&DriverSequences::OnInstall, WindowRequest(width)), ActionStatus::Cancelled);
        EXPECT_EQ(dlg.m_nHeadSize, 0);
        EXPECT_EQ(transcript.lines, (Lines{"take guard", kSelectMessage, "release guard"}));
    }
}

TEST_F(InstallSequence, InstalledDriverAndNoEndsTheProgramWithoutAnyWindow) {
    InstallDriver("72");
    Select(3);
    EXPECT_EQ(Run(&DriverSequences::OnInstall), ActionStatus::NothingToDo);
    EXPECT_EQ(LinesFrom("exists? C:\\Windows\\system32\\spool\\drivers\\X64\\3\\Brovalin72mm.gpd"),
              (Lines{"exists? C:\\Windows\\system32\\spool\\drivers\\X64\\3\\Brovalin72mm.gpd",
                     kReinstallQuestion, "answer no", "release guard"}));
    EXPECT_TRUE(actionResult.endsRun);
    EXPECT_TRUE(ui.mainWindowVisible);
    EXPECT_FALSE(ui.progressWindowOpen);
}

TEST_F(InstallSequence, ReinstallUninstallsThenInstallsAfresh) {
    InstallDriver("72");
    Select(3, "COM3:");
    ui.questionAnswers = {MessageAnswer::Yes};
    // The uninstall batch removes the driver, so the second probe finds nothing.
    FakeBatch uninstallBatch;
    uninstallBatch.onStart = [&] { system.DeleteFromDisk(SpoolerFile("72")); };
    system.batches.push_back(uninstallBatch);

    EXPECT_EQ(Run(&DriverSequences::OnInstall), ActionStatus::Done);
    EXPECT_EQ(transcript.Only("question "), (Lines{kReinstallQuestion}));
    EXPECT_EQ(transcript.Positions(), (Positions{10, 20, 30, 100, 10, 20, 30, 40, 100}));
    EXPECT_EQ(BatchStarts(), (Lines{StartOf("C:\\Temp\\Brovalin\\uninstall.bat"),
                                    StartOf("C:\\Temp\\\\Brovalin\\install.bat")}));
    // The completed uninstall window goes before the install asks for the selection again.
    EXPECT_LT(IndexOf("progress 100"), IndexOf("destroy progress"));
    EXPECT_LT(IndexOf("destroy progress"), IndexOf("port dialog"));
    EXPECT_EQ(transcript.Only("open progress").size(), 2u);
    // The redirection is off for the uninstall batch's start only: the install's batch starts as the system
    // set it, as it does in a first install.
    EXPECT_LT(IndexOf("redirection off"), IndexOf(StartOf("C:\\Temp\\Brovalin\\uninstall.bat")));
    EXPECT_LT(IndexOf(StartOf("C:\\Temp\\Brovalin\\uninstall.bat")), IndexOf("redirection restored"));
    EXPECT_LT(IndexOf("redirection restored"), IndexOf(StartOf("C:\\Temp\\\\Brovalin\\install.bat")));
    EXPECT_FALSE(system.redirectionOff);
    // One guard for the whole Install, the uninstall inside it included.
    EXPECT_EQ(transcript.Only("take guard").size(), 1u);
    EXPECT_TRUE(ui.progressWindowOpen);
}

// Asked once: whatever the uninstall left, the install follows, and its check tells whether the driver it
// staged took the old one's place.
TEST_F(InstallSequence, ReinstallAsksOnceAndInstallsWhateverTheUninstallLeft) {
    InstallDriver("72");
    Select(3);
    ui.questionAnswers = {MessageAnswer::Yes, MessageAnswer::No};
    EXPECT_EQ(Run(&DriverSequences::OnInstall), ActionStatus::Done);
    EXPECT_EQ(transcript.Only("question "), (Lines{kReinstallQuestion}));
    EXPECT_EQ(transcript.Positions(), (Positions{10, 20, 30, 100, 10, 20, 30, 40, 100}));
    EXPECT_EQ(LinesFrom("destroy progress", 4),
              (Lines{"destroy progress", "ports?", "hide main", "port dialog"}));
    EXPECT_FALSE(actionResult.check.Holds());
}

TEST_F(InstallSequence, CancelledPortDialogBringsTheMainWindowBack) {
    selectedHeadSize = 3;
    ui.portAnswers.push_back(std::nullopt);
    EXPECT_EQ(Run(&DriverSequences::OnInstall), ActionStatus::Cancelled);
    EXPECT_EQ(LinesFrom("hide main"),
              (Lines{"hide main", "port dialog", "port cancel", "restore main", "release guard"}));
    EXPECT_TRUE(ui.mainWindowVisible);
    EXPECT_FALSE(ui.progressWindowOpen);
    EXPECT_STREQ(g_szPortName, "USB001");
    EXPECT_FALSE(system.FolderExists("C:\\Temp\\Brovalin"));
}

TEST_F(InstallSequence, EmptyPortReturnsSilentlyAndLaterExpansionsWriteNoPort) {
    Select(3, "");
    EXPECT_EQ(Run(&DriverSequences::OnInstall), ActionStatus::Cancelled);
    EXPECT_EQ(LinesFrom("hide main"),
              (Lines{"hide main", "port dialog", "port ok ", "restore main", "release guard"}));
    EXPECT_STREQ(g_szPortName, "");
    EXPECT_FALSE(system.FolderExists("C:\\Temp\\Brovalin"));

    // Uninstall in the same run.
    InstallDriver("72");
    transcript.lines.clear();
    EXPECT_EQ(Run(&DriverSequences::OnUninstall), ActionStatus::Done);
    EXPECT_EQ(system.Content("C:\\Temp\\Brovalin\\uninstall.bat"), "uninstall 72 576 on []\r\n");
}

// The port is written into a batch that runs elevated: whichever front end chose it, a port too long or with
// a character the command processor acts on is refused before anything is staged or started, and the
// port of the run stays what it was. The longest port accepted is kept whole.
TEST_F(InstallSequence, PortsTheCoreRefusesWhateverTheirFrontEnd) {
    const std::string kLongest(kMaxPortNameChars, 'P');
    const std::string kTooLong = "The port name is longer than 20 characters";
    const struct {
        std::string port;
        std::string message; // empty: accepted
    } cases[] = {
        {kLongest + "P", kTooLong},
        {std::string(kPortNameBufferSize * 5, 'P'), kTooLong},
        {"USB001 & calc", kUnsafePortNameMessage},
        {"LPT1:\"\"", kUnsafePortNameMessage},
        {"%COMSPEC%", kUnsafePortNameMessage},
        {"COM1^", kUnsafePortNameMessage},
        {"(IP_10.0.0.5)", kUnsafePortNameMessage},
        {"USB!x!", kUnsafePortNameMessage},
        {"USB001\n", kUnsafePortNameMessage},
        {kLongest, ""}, // last: it leaves the progress window open
    };
    for (const auto& c : cases) {
        for (const bool fromDialog : {true, false}) {
            SCOPED_TRACE(c.port + (fromDialog ? ", from the dialog" : ", in the request"));
            system.NewProgramRun();
            transcript.lines.clear();
            std::strcpy(g_szPortName, "USB001");
            ActionRequest request = WindowRequest(3);
            if (fromDialog) {
                system.DeleteFromDisk(SpoolerFile("72"));
                ui.portAnswers.assign(1, c.port);
            } else {
                // A driver already there: a refused request port does not even start the reinstall's
                // uninstall.
                InstallDriver("72");
                ui.questionAnswers = {MessageAnswer::Yes};
                request.port = c.port;
            }
            const ActionStatus status = Run(&DriverSequences::OnInstall, request);
            if (c.message.empty()) {
                EXPECT_EQ(status, ActionStatus::Done);
                EXPECT_EQ(g_szPortName, c.port);
                continue;
            }
            EXPECT_EQ(status, ActionStatus::Failed);
            EXPECT_EQ(transcript.Only("message "), Lines{"message " + c.message});
            EXPECT_TRUE(transcript.Only("make staging folder ").empty());
            EXPECT_TRUE(transcript.Only("create ").empty());
            EXPECT_TRUE(BatchStarts().empty());
            EXPECT_STREQ(g_szPortName, "USB001");
            EXPECT_TRUE(ui.mainWindowVisible);
            EXPECT_FALSE(ui.progressWindowOpen);
            EXPECT_FALSE(actionResult.endsRun);
            EXPECT_FALSE(system.guardHeld);
        }
    }
}

// A request that names its port (an unattended run) shows no port dialog, and reads the port list only when
// the service manager does not say the spooler runs: the list is the one answer a spooler that runs outside
// the service manager gives.
TEST_F(InstallSequence, APortTheRequestNamesIsUsedWithoutTheDialog) {
    const struct {
        const char* what;
        SpoolerState service;
        PortListStatus list;
        bool listRead;
        ActionStatus status;
    } cases[] = {
        {"service running", SpoolerState::Running, PortListStatus::SpoolerNotRunning, false,
         ActionStatus::Done},
        {"service stopped, spooler answers", SpoolerState::Stopped, PortListStatus::Listed, true,
         ActionStatus::Done},
        {"service stopped, no answer", SpoolerState::Stopped, PortListStatus::SpoolerNotRunning, true,
         ActionStatus::Failed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        system.NewProgramRun();
        transcript.lines.clear();
        system.spooler.state = c.service;
        system.portListStatus = c.list;
        ActionRequest request = WindowRequest(3);
        request.port = "LPT2:";
        EXPECT_EQ(Run(&DriverSequences::OnInstall, request), c.status);
        EXPECT_EQ(transcript.Only("ports?").size(), c.listRead ? 1u : 0u);
        EXPECT_TRUE(transcript.Only("port dialog").empty());
        if (c.status == ActionStatus::Done)
            EXPECT_EQ(system.Content("C:\\Temp\\Brovalin\\install.bat"), "install 72 576 on [LPT2:]\r\n");
        else
            EXPECT_EQ(transcript.Only("message ").back(),
                      "message The Print Spooler service is not running. Start it and try again.");
    }
}

// Every package file is read below the folder the request names, whatever that folder is called; a folder
// whose file names would not fit is never cut short: the install stops before any batch runs.
TEST_F(InstallSequence, PackageFilesAreReadBelowTheRequestsFolder) {
    const std::string folder = "D:\\Deploy\\driver-1.0.0.2";
    system.AddFile(folder + "\\install.bat", "install #MM# from D\r\n");
    for (const char* file : {"Brovalin.gpd", "Brovalin.ini", "Brovalin.inf", "uninstall.bat"})
        system.AddFile(folder + "\\" + file, system.Content(std::string("Brovalin\\") + file));
    system.AddFolder(folder + "\\win7\\X86");
    system.AddFile(folder + "\\win7\\X86\\kovrel.dll", "kovrel from D");
    ActionRequest request = WindowRequest(3);
    request.packageFolder = folder;
    request.port = "USB001";
    ASSERT_EQ(Run(&DriverSequences::OnInstall, request), ActionStatus::Done);
    EXPECT_EQ(system.Content("C:\\Temp\\Brovalin\\install.bat"), "install 72 from D\r\n");
    EXPECT_EQ(system.Content("C:\\Temp\\Brovalin\\X86\\kovrel72mm.dll"), "kovrel from D");
    EXPECT_FALSE(system.Exists("C:\\Temp\\Brovalin\\AMD64\\kovrel72mm.dll"));

    request.packageFolder = "D:\\" + std::string(kNameBufferSize - 12, 'd');
    system.NewProgramRun();
    transcript.lines.clear();
    EXPECT_EQ(Run(&DriverSequences::OnInstall, request), ActionStatus::Failed);
    EXPECT_EQ(transcript.Only("message ").back(), "message Unable to open file");
    EXPECT_TRUE(transcript.Only("start ").empty());
}

// The window's package is named relative to the folder the program was started from; the file calls take
// the full path, which must stay below MAX_PATH: a package deeper than that cannot be read.
TEST_F(InstallSequence, PackageBeyondThePathLimitIsNotRead) {
    system.currentFolder = "C:\\" + std::string(236, 'w');
    for (const char* file : {"install.bat", "Brovalin.gpd", "Brovalin.ini", "Brovalin.inf"})
        system.AddFile(std::string("Brovalin\\") + file, "#MM#\n");
    Select(3);
    EXPECT_EQ(Run(&DriverSequences::OnInstall), ActionStatus::Failed);
    EXPECT_EQ(transcript.Only("message "), (Lines{"message Unable to open file"}));
    EXPECT_TRUE(BatchStarts().empty());
}

struct BatchDuration {
    const char* name;
    int secondsRunning;
    std::vector<int> positions;
};

std::ostream& operator<<(std::ostream& out, const BatchDuration& row) {
    return out << row.name;
}

class InstallBatchDuration : public InstallSequence, public ::testing::WithParamInterface<BatchDuration> {};

TEST_P(InstallBatchDuration, BarClimbsByFivePerSecondUpToNinety) {
    const BatchDuration& duration = GetParam();
    Select(3);
    FakeBatch batch;
    batch.secondsRunning = duration.secondsRunning;
    system.batches.push_back(batch);

    EXPECT_EQ(Run(&DriverSequences::OnInstall), ActionStatus::Done);
    EXPECT_EQ(transcript.Positions(), duration.positions);
    // One slice per second and a last one that sees the end; the slices themselves handle the messages.
    EXPECT_EQ(transcript.Only("wait").size(), static_cast<size_t>(duration.secondsRunning + 1));
}

INSTANTIATE_TEST_SUITE_P(
    Durations, InstallBatchDuration,
    ::testing::Values(BatchDuration{"WithinTheFirstSecond", 0, {10, 20, 30, 40, 100}},
                      BatchDuration{"ThreeAndAHalfSeconds", 3, {10, 20, 30, 40, 45, 50, 55, 100}},
                      BatchDuration{
                          "AMinute", 60, {10, 20, 30, 40, 45, 50, 55, 60, 65, 70, 75, 80, 85, 90, 100}}),
    [](const ::testing::TestParamInfo<BatchDuration>& row) { return std::string(row.param.name); });

TEST_F(InstallSequence, EachSecondStepsTheBar) {
    Select(3);
    FakeBatch batch;
    batch.secondsRunning = 11;
    system.batches.push_back(batch);
    ASSERT_EQ(Run(&DriverSequences::OnInstall), ActionStatus::Done);
    Lines expected = {"progress 40"};
    for (int position = 45; position <= 90; position += 5)
        expected.insert(expected.end(), {"wait", "progress " + std::to_string(position)});
    // At 90 the bar holds.
    expected.insert(expected.end(),
                    {"wait", "wait", "system folder?",
                     "exists? C:\\Windows\\system32\\spool\\drivers\\W32X86\\3\\Brovalin72mm.gpd",
                     "exists? C:\\Windows\\system32\\spool\\drivers\\X64\\3\\Brovalin72mm.gpd",
                     "exists? C:\\Windows\\system32\\spool\\drivers\\IA64\\3\\Brovalin72mm.gpd",
                     "progress 100", "release C:\\Temp\\Brovalin", "release guard"});
    EXPECT_EQ(LinesFrom("progress 40"), expected);
}

TEST_F(InstallSequence, FailingBatchStillEndsCompleted) {
    Select(3);
    // The shell gave no process handle: the first wait fails and ends the wait at once.
    FakeBatch batch;
    batch.noProcessHandle = true;
    system.batches.push_back(batch);
    EXPECT_EQ(Run(&DriverSequences::OnInstall), ActionStatus::Done);
    EXPECT_EQ(LinesFrom("progress 40", 3), (Lines{"progress 40", "wait", "system folder?"}));
    EXPECT_EQ(LinesFrom("progress 100"),
              (Lines{"progress 100", "release C:\\Temp\\Brovalin", "release guard"}));
    // Its end cannot be told: the action is done, and its check says the driver is not there.
    ASSERT_EQ(actionResult.batches.size(), 1u);
    EXPECT_FALSE(actionResult.batches[0].known);
    EXPECT_FALSE(actionResult.check.Holds());
}

TEST_F(InstallSequence, MissingInstallTemplateEndsBeforeAnythingIsStaged) {
    system.DeleteFromDisk("Brovalin\\install.bat");
    Select(3);
    EXPECT_EQ(Run(&DriverSequences::OnInstall), ActionStatus::Failed);
    EXPECT_EQ(LinesFrom("make staging folder C:\\Temp\\Brovalin"),
              (Lines{"make staging folder C:\\Temp\\Brovalin", "open read Brovalin\\install.bat",
                     "message Unable to open file", "release C:\\Temp\\Brovalin", "release guard"}));
    EXPECT_TRUE(system.FilesUnder("C:\\Temp\\Brovalin").empty());
    EXPECT_EQ(transcript.Positions(), (Positions{10}));
}

// Nothing is written through a path that no folder of the run's own holds.
TEST_F(InstallSequence, MissingTempFolderIsReportedAndEndsTheProgram) {
    system.tempFolder = "C:\\Gone\\";
    Select(3);
    EXPECT_EQ(Run(&DriverSequences::OnInstall), ActionStatus::Failed);
    EXPECT_EQ(
        LinesFrom("make staging folder C:\\Gone\\Brovalin"),
        (Lines{"make staging folder C:\\Gone\\Brovalin",
               "message Cannot create temporary folder in the TEMP path for installation", "release guard"}));
}

TEST_F(InstallSequence, StagedBatchGoneBeforeTheStartEndsTheProgram) {
    Select(3);
    transcript.onLine = [&](const std::string& line) {
        if (line == "progress 20")
            system.DeleteFromDisk("C:\\Temp\\Brovalin\\install.bat");
    };
    EXPECT_EQ(Run(&DriverSequences::OnInstall), ActionStatus::Failed);
    EXPECT_EQ(LinesFrom("progress 20"), (Lines{"progress 20", "open read C:\\Temp\\\\Brovalin\\install.bat",
                                               "message Unable to find install.bat. Please contact vendor",
                                               "release C:\\Temp\\Brovalin", "release guard"}));
}

TEST_F(InstallSequence, ShellRefusingTheBatchEndsTheProgram) {
    Select(3);
    FakeBatch batch;
    batch.failsToStart = true;
    system.batches.push_back(batch);
    EXPECT_EQ(Run(&DriverSequences::OnInstall), ActionStatus::Failed);
    EXPECT_EQ(LinesFrom("progress 30"),
              (Lines{"progress 30", "system folder?", StartOf("C:\\Temp\\\\Brovalin\\install.bat"),
                     "start failed", "message Unable to execute install.bat. Please contact vendor",
                     "release C:\\Temp\\Brovalin", "release guard"}));
}

// Gone between the check and the start (the staging folder is held, but the run cannot rule it out): the
// command processor still starts, finds no batch and ends with exit code 1, and the check afterwards tells
// that nothing was installed.
TEST_F(InstallSequence, StagedBatchGoneAtTheStartEndsWithTheCommandProcessorsCode) {
    Select(3);
    transcript.onLine = [&](const std::string& line) {
        if (line == "progress 30")
            system.DeleteFromDisk("C:\\Temp\\Brovalin\\install.bat");
    };
    EXPECT_EQ(Run(&DriverSequences::OnInstall), ActionStatus::Done);
    EXPECT_EQ(LinesFrom(StartOf("C:\\Temp\\\\Brovalin\\install.bat"), 3),
              (Lines{StartOf("C:\\Temp\\\\Brovalin\\install.bat"), "batch not found", "progress 40"}));
    EXPECT_FALSE(actionResult.batchNotStarted);
    ASSERT_EQ(actionResult.batches.size(), 1u);
    EXPECT_TRUE(actionResult.batches[0].known);
    EXPECT_EQ(actionResult.batches[0].exitCode, 1u);
    EXPECT_FALSE(actionResult.check.Holds());
    EXPECT_EQ(transcript.Positions().back(), 100);
}

} // namespace
