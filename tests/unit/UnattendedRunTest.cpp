// Unattended runs against the fakes: each action's exit code, what decides success, and what the log records.
#include "core/unattended/UnattendedRun.h"
#include "core/unattended/UnattendedExitCodes.h"
#include "tests/unit/SequenceFixture.h"
#include "tests/unit/fakes/KeptLog.h"

namespace {

using Lines = std::vector<std::string>;

// Runs RunUnattendedAction against the fake system with a log kept in memory. Tests arrange the
// disk, the spooler and the queued batch outcomes, run the action, then compare the exit code, the
// log lines in `sink` and the calls in `transcript`. Tests with several cases call SetUp again for
// each one; it does not touch `sink`, `packageFound` or `actingBatches`, so those are reset by
// hand where a case depends on them.
class UnattendedRun : public SequenceFixture {
protected:
    // The sample package's batches do what they say: the staged install batch of a width installs its
    // driver (the staged description file beside it goes to the spooler's folder), the uninstall batch
    // removes it (its content is "install 72 576 on [USB001]").
    void SetUp() override {
        SequenceFixture::SetUp();
        // Gives a started batch its effect on the disk, separately from the exit code queued in
        // `system.batches`: a batch can install its driver and still report a failure, or report
        // success and change nothing.
        system.runBatch = [this](const std::string& batchFile) {
            const std::string content = system.Content(batchFile);
            const size_t blank = content.find(' ');
            const size_t end = content.find(' ', blank + 1);
            // A text without two blanks names no width and has no effect. With "install 72 576 on
            // [USB001]" the blanks are at 7 and 10, so the width is the 2 characters from 8, "72".
            if (blank == std::string::npos || end == std::string::npos || !actingBatches)
                return;
            const std::string mm = content.substr(blank + 1, end - blank - 1);
            // The test is for the start of the text, so "uninstall 72" is not taken for an
            // install. The copy comes from the staged file, which gives the installed driver the
            // version that this run staged.
            if (content.rfind("install ", 0) == 0)
                system.AddFile(SpoolerFile(mm),
                               system.Content("C:\\Temp\\Brovalin\\Brovalin" + mm + "mm.gpd"));
            else if (content.rfind("uninstall ", 0) == 0)
                system.DeleteFromDisk(SpoolerFile(mm));
        };
    }

    // The default head size is index 3, the 72 mm entry, which matches the "72" the tests pass to
    // SpoolerFile and InstallDriver.
    UnattendedRequest Request(UnattendedAction action, int headSize = 3) {
        UnattendedRequest request;
        request.action = action;
        request.headSize = headSize;
        request.ui = UnattendedUi::Quiet;
        return request;
    }

    // Each call is a program run of its own.
    int RunUnattended(const UnattendedRequest& request, bool administrator = true,
                      ActionEventReport* event = nullptr) {
        // The fake's disk carries over from one run to the next, so a test can arrange what an
        // earlier run left behind, while the user interface object below is new for each run.
        system.NewProgramRun();
        UnattendedInstallerUi unattendedUi(log, nullptr);
        // `packageFound` decides what the start data says about the package; the files on the fake
        // disk stay as they are. A package with a file missing is therefore a different case,
        // arranged by deleting that file.
        return RunUnattendedAction(request,
                                   UnattendedStart{administrator, packageFound ? "Brovalin" : "", {}}, system,
                                   unattendedUi, log, event);
    }

    // Compares whole lines; a line with the same start but another end does not count.
    bool Logged(const std::string& line) const {
        return std::find(sink.lines.begin(), sink.lines.end(), line) != sink.lines.end();
    }

    // The lines that begin with `prefix`, in order.
    Lines LoggedStartingWith(const std::string& prefix) const {
        Lines found;
        for (const std::string& line : sink.lines) {
            if (line.rfind(prefix, 0) == 0)
                found.push_back(line);
        }
        return found;
    }

    // Must come before `log`, which refers to a member of it.
    KeptLog sink;
    InstallLog& log = sink.log;
    bool packageFound = true;
    bool actingBatches = true; // false: the batches do nothing at all
};

// Every file the run leaves in its staging folder is told in the log, by the name it has on disk, and a
// staged file's byte count is what lies on disk afterwards.
TEST_F(UnattendedRun, InstallTellsEveryFileItStagedAsItLiesOnDisk) {
    EXPECT_EQ(RunUnattended(Request(UnattendedAction::Install)), kExitSuccess);
    const Lines staged = system.FilesUnder("C:\\Temp\\Brovalin");
    // Fatal, because the loop below proves nothing for files that are not there: an empty folder
    // would pass it.
    ASSERT_EQ(staged.size(), 13u);
    for (const std::string& file : staged) {
        SCOPED_TRACE(file);
        // Paths are compared by key and not as raw text, since the log can spell the folder with a
        // doubled backslash, as the batch lines do.
        const std::string key = system.Key(file);
        Lines tellings;
        for (const std::string& line : sink.lines) {
            // The offsets used below are the lengths of these separators, 6 for " into " and 11
            // for " copied to ". The path after " into " ends at a colon followed by a blank; the
            // colon of "C:\" is followed by a backslash and does not end it.
            const size_t into = line.find(" into ");
            const size_t to = line.find(" copied to ");
            if (line.rfind("expanded ", 0) == 0 && into != std::string::npos &&
                system.Key(line.substr(into + 6, line.find(": ", into) - into - 6)) == key)
                tellings.push_back(line.substr(line.find(": ", into) + 2));
            else if (line.rfind("driver module ", 0) == 0 && to != std::string::npos &&
                     system.Key(line.substr(to + 11)) == key)
                tellings.push_back("copied");
        }
        // The length is checked first so that size() - 4 cannot wrap around for a short name.
        const bool module = file.size() > 4 && file.compare(file.size() - 4, 4, ".dll") == 0;
        // The list must hold exactly one entry, so a file told twice fails like one not told at
        // all. The count is that of the expanded bytes: a template "#MM#\n" of 5 bytes would be
        // told as 4, for "72\r\n".
        EXPECT_EQ(tellings, (Lines{module ? std::string("copied")
                                          : std::to_string(system.Content(file).size()) + " bytes written"}));
    }
}

// The log tells the state before the run changes anything, the command line the batch was started with (as
// it was started), how it ended, the state it left, and last the exit code.
TEST_F(UnattendedRun, InstallTellsTheStateBeforeAndAfterAroundTheBatchAndEndsWithTheExitCode) {
    EXPECT_EQ(RunUnattended(Request(UnattendedAction::Install)), kExitSuccess);
    // Gives the index of the first line with the prefix, or the number of lines if there is none.
    // In the chain of comparisons below a missing line therefore fails as the left side of the
    // next one, and the last line is compared with the size itself.
    const auto at = [&](const std::string& prefix) {
        const auto line = std::find_if(sink.lines.begin(), sink.lines.end(),
                                       [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
        return static_cast<size_t>(line - sink.lines.begin());
    };
    // The doubled backslash is what the run really uses: the temporary folder ends in one and the
    // name appended to it begins with one.
    const std::string batch = "batch C:\\Temp\\\\Brovalin\\install.bat for 72 mm ";
    EXPECT_LT(at("driver for 72 mm before: not installed"), at("staging folder "));
    EXPECT_LT(at("staging folder "), at(batch + "started: "));
    EXPECT_LT(at(batch + "started: "), at(batch + "ended with exit code 0"));
    EXPECT_LT(at(batch + "ended with exit code 0"), at("driver for 72 mm after: installed"));
    EXPECT_LT(at("driver for 72 mm after: installed"), sink.lines.size());
    ASSERT_EQ(BatchStarts().size(), 1u);
    // The fake's line: "start <program> | <command line> (output taken)".
    const std::string started = BatchStarts()[0];
    // Cuts the command line out of the fake's record: it begins 3 characters after the start of "
    // | " and ends before the last " (output taken)".
    const size_t from = started.find(" | ") + 3;
    const std::string commandLine = started.substr(from, started.rfind(" (output taken)") - from);
    // Comparing the whole list also proves that the start was logged once.
    EXPECT_EQ(LoggedStartingWith(batch + "started: "), (Lines{batch + "started: " + commandLine}));
    EXPECT_EQ(sink.lines.back(), "exit code 0: success");
}

TEST_F(UnattendedRun, ExitCodesOfTheActions) {
    // One row per way an action can end. The two Status rows differ in the administrator flag as
    // well: a status run without administrator rights still gets its answer, while an install
    // without them is refused.
    const struct {
        const char* what;
        UnattendedAction action;
        bool installedBefore;
        std::function<void(FakeSystem&)> arrange;
        int exitCode;
        bool administrator;
    } cases[] = {
        {"install", UnattendedAction::Install, false, nullptr, kExitSuccess, true},
        {"install, batch exits 3", UnattendedAction::Install, false,
         [](FakeSystem& s) {
             // The batch's own code 3 is not passed on: the run ends with the program's code for a
             // failed action.
             s.batches.push_back(FakeBatch{0, false, false, 3, nullptr, ""});
         },
         kExitActionFailed, true},
        {"install, package missing", UnattendedAction::Install, false,
         [](FakeSystem& s) { s.DeleteFromDisk("Brovalin\\install.bat"); }, kExitActionFailed, true},
        {"install, spooler stopped", UnattendedAction::Install, false,
         [](FakeSystem& s) {
             // The fake holds the service state and the answer to the port list separately, so a
             // stopped spooler needs both.
             s.spooler = {SpoolerState::Stopped, SpoolerStartType::Manual};
             s.portListStatus = PortListStatus::SpoolerNotRunning;
         },
         kExitActionFailed, true},
        {"install, another installation", UnattendedAction::Install, false,
         [](FakeSystem& s) { s.guardHeldElsewhere = true; }, kExitInstallInProgress, true},
        {"install, not an administrator", UnattendedAction::Install, false, nullptr, kExitNotAdministrator,
         false},
        {"reinstall", UnattendedAction::Install, true, nullptr, kExitSuccess, true},
        {"uninstall", UnattendedAction::Uninstall, true, nullptr, kExitSuccess, true},
        {"uninstall, not installed", UnattendedAction::Uninstall, false, nullptr, kExitSuccess, true},
        {"uninstall, batch cannot start", UnattendedAction::Uninstall, true,
         [](FakeSystem& s) {
             s.batches.push_back(FakeBatch{0, true, false, 0, nullptr, ""});
         },
         kExitActionFailed, true},
        {"uninstall all", UnattendedAction::UninstallAll, false, nullptr, kExitSuccess, true},
        {"uninstall all, third batch exits 1", UnattendedAction::UninstallAll, false,
         [](FakeSystem& s) {
             // One outcome for each of the six head sizes; a failure in the middle must decide the
             // exit code although other batches follow it.
             s.batches.assign(6, FakeBatch{});
             s.batches[2].exitCode = 1;
         },
         kExitActionFailed, true},
        {"status, installed", UnattendedAction::Status, true, nullptr, kExitSuccess, true},
        {"status, not installed", UnattendedAction::Status, false, nullptr, kExitNotInstalled, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        system.batches.clear();
        SetUp(); // a fresh package in the shared fake
        // An earlier case may have left the driver on the shared disk, as the first install does,
        // so its absence has to be arranged too.
        if (c.installedBefore)
            InstallDriver("72");
        else
            system.DeleteFromDisk(SpoolerFile("72"));
        system.guardHeldElsewhere = false;
        system.portListStatus = PortListStatus::Listed;
        system.spooler = {SpoolerState::Running, SpoolerStartType::Automatic};
        // The uninstall batch removes the driver, as the real one does.
        if (c.action == UnattendedAction::Install && c.installedBefore) {
            // A reinstall starts the uninstall batch first, so the first outcome in the queue
            // belongs to that one.
            FakeBatch uninstallBatch;
            uninstallBatch.onStart = [&] { system.DeleteFromDisk(SpoolerFile("72")); };
            system.batches.push_back(uninstallBatch);
        }
        // Comes after all the resets, which would otherwise undo what the case arranges.
        if (c.arrange)
            c.arrange(system);
        EXPECT_EQ(RunUnattended(Request(c.action), c.administrator), c.exitCode);
        EXPECT_EQ(sink.lines.back(),
                  "exit code " + std::to_string(c.exitCode) + ": " + ExitCodeMeaning(c.exitCode));
        // Checked for each row: the guard must be free again after failures and refusals, not just
        // after success.
        EXPECT_FALSE(system.guardHeld);
        sink.lines.clear();
    }
}

// The versions before, the package's, and the log's last word: what a fresh look after the action finds, in
// words that the look bears out whatever the exit code.
TEST_F(UnattendedRun, TheClosingLinesSayWhatTheLookAfterFinds) {
    // Builds an installed description file as the expansion would have left it, with CR LF ends
    // and the width filled in.
    const auto description = [](const char* version) {
        return "*GPDFileVersion: \"" + std::string(version) + "\"\r\n*ModelName: \"Brovalin 72mm\"\r\n";
    };
    // Queues exit codes in the order the batches start. For an install over an existing driver the
    // first belongs to the uninstall batch and the second to the install batch.
    const auto batches = [this](std::initializer_list<unsigned long> exitCodes) {
        for (unsigned long exitCode : exitCodes)
            system.batches.push_back(FakeBatch{0, false, false, exitCode, nullptr, ""});
    };
    const struct {
        const char* what;
        UnattendedAction action;
        const char* installedBefore; // nullptr: not installed
        bool allowDowngrade;
        std::function<void()> arrange;
        int exitCode;
        Lines expected;
    } cases[] = {
        {"first install",
         UnattendedAction::Install,
         nullptr,
         false,
         nullptr,
         kExitSuccess,
         {"driver for 72 mm before: not installed",
          "driver package's description file Brovalin\\Brovalin.gpd: version 1.0.0.2",
          "driver for 72 mm after: installed, version 1.0.0.2"}},
        {"upgrade",
         UnattendedAction::Install,
         "1.0.0.1",
         false,
         nullptr,
         kExitSuccess,
         {"driver for 72 mm before: installed, version 1.0.0.1",
          "driver package's description file Brovalin\\Brovalin.gpd: version 1.0.0.2",
          "driver for 72 mm after: replaced 1.0.0.1 with 1.0.0.2"}},
        {"downgrade refused",
         UnattendedAction::Install,
         "1.0.0.10",
         false,
         nullptr,
         kExitDowngradeRefused,
         {"driver for 72 mm before: installed, version 1.0.0.10",
          "driver package's description file Brovalin\\Brovalin.gpd: version 1.0.0.2",
          "driver for 72 mm after: installed, version 1.0.0.10 (unchanged)"}},
        {"downgrade allowed",
         UnattendedAction::Install,
         "1.0.0.10",
         true,
         nullptr,
         kExitSuccess,
         {"driver for 72 mm before: installed, version 1.0.0.10",
          "driver package's description file Brovalin\\Brovalin.gpd: version 1.0.0.2",
          "driver for 72 mm after: replaced 1.0.0.10 with 1.0.0.2 (a downgrade)"}},
        {"same version",
         UnattendedAction::Install,
         "1.0.0.2.0",
         false,
         nullptr,
         kExitSuccess,
         {"driver for 72 mm before: installed, version 1.0.0.2.0",
          "driver package's description file Brovalin\\Brovalin.gpd: version 1.0.0.2",
          "driver for 72 mm after: reinstalled version 1.0.0.2 (the same version)"}},
        {"failed upgrade, the old driver in use",
         UnattendedAction::Install,
         "1.0.0.1",
         false,
         [this] { actingBatches = false; },
         kExitActionFailed,
         {"driver for 72 mm before: installed, version 1.0.0.1",
          "driver package's description file Brovalin\\Brovalin.gpd: version 1.0.0.2",
          "driver for 72 mm after: installed, version 1.0.0.1 (unchanged)"}},
        {"failed upgrade, removed but not installed again",
         UnattendedAction::Install,
         "1.0.0.1",
         false,
         [&] {
             // The uninstall batch succeeds and the install batch exits with 1. Both still act on
             // the disk, so the exit code and the state found afterwards disagree, which is the
             // point of this row.
             batches({0, 1});
         },
         kExitActionFailed,
         {"driver for 72 mm before: installed, version 1.0.0.1",
          "driver package's description file Brovalin\\Brovalin.gpd: version 1.0.0.2",
          // The install batch installs before it fails: the look shows it, the words never say "replaced".
          "driver for 72 mm after: installed, version 1.0.0.2 (before: installed, version 1.0.0.1)"}},
        {"upgrade pending the restart",
         UnattendedAction::Install,
         "1.0.0.1",
         false,
         [&] {
             // The driver stays on disk and the uninstall batch exits with 3010. Without that code
             // the same state counts as a failure, as in the row of the failed upgrade; with it
             // the run ends by asking for a restart.
             actingBatches = false;
             batches({3010, 0});
         },
         kExitRestartRequired,
         {"driver for 72 mm before: installed, version 1.0.0.1",
          "driver package's description file Brovalin\\Brovalin.gpd: version 1.0.0.2",
          "driver for 72 mm after: installed, version 1.0.0.1 (unchanged until the restart)"}},
        {"another installation runs",
         UnattendedAction::Install,
         "1.0.0.1",
         false,
         [this] { system.guardHeldElsewhere = true; },
         kExitInstallInProgress,
         {"driver for 72 mm before: installed, version 1.0.0.1",
          "driver package's description file Brovalin\\Brovalin.gpd: version 1.0.0.2",
          "driver for 72 mm after: installed, version 1.0.0.1 (unchanged)"}},
        {"uninstall",
         UnattendedAction::Uninstall,
         "1.0.0.1",
         false,
         nullptr,
         kExitSuccess,
         {"driver for 72 mm before: installed, version 1.0.0.1",
          "driver for 72 mm after: removed version 1.0.0.1"}},
        {"uninstall pending the restart",
         UnattendedAction::Uninstall,
         "1.0.0.1",
         false,
         [&] {
             // A single outcome is enough here, since an uninstall of one width starts one batch.
             actingBatches = false;
             batches({3010});
         },
         kExitRestartRequired,
         {"driver for 72 mm before: installed, version 1.0.0.1",
          "driver for 72 mm after: installed, version 1.0.0.1 (unchanged until the restart)"}},
        {"uninstall all",
         UnattendedAction::UninstallAll,
         "1.0.0.1",
         false,
         nullptr,
         kExitSuccess,
         {"driver for 72 mm before: installed, version 1.0.0.1",
          "driver for 72 mm after: removed version 1.0.0.1"}},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.what);
        SetUp();
        sink.lines.clear();
        system.batches.clear();
        system.guardHeldElsewhere = false;
        // Rows above switch this off, and the next one must not inherit it.
        actingBatches = true;
        // Written after SetUp, so that the package has a known version; the template still has its
        // token and bare LF ends, which the expansion turns into the installed form.
        system.AddFile("Brovalin\\Brovalin.gpd",
                       "*GPDFileVersion: \"1.0.0.2\"\n*ModelName: \"Brovalin #MM#mm\"\n");
        if (test.installedBefore != nullptr)
            system.AddFile(SpoolerFile("72"), description(test.installedBefore));
        else
            system.DeleteFromDisk(SpoolerFile("72"));
        if (test.arrange)
            test.arrange();
        UnattendedRequest request = Request(test.action);
        request.allowDowngrade = test.allowDowngrade;
        // Uninstall All's batches for the other widths find nothing to remove.
        EXPECT_EQ(RunUnattended(request), test.exitCode);
        // The lines of the driver are the look before and the look after. The package's line is
        // put between them to give the order of the expected lists; for the uninstalls there is
        // none, and nothing is inserted.
        Lines versions = LoggedStartingWith("driver for ");
        const Lines package = LoggedStartingWith("driver package's ");
        versions.insert(versions.begin() + 1, package.begin(), package.end());
        EXPECT_EQ(versions, test.expected);
        // The last word before the exit code is the look after.
        ASSERT_GE(sink.lines.size(), 2u);
        // The last line is the exit code, so the look after has to be the one before it.
        EXPECT_EQ(sink.lines[sink.lines.size() - 2], test.expected.back());
    }
}

// An install that must not start runs nothing at all: no uninstall half, no purge, no staging, not even the
// guard; the log says why and the look after finds the driver as it was.
TEST_F(UnattendedRun, RefusedInstallsRunNothing) {
    const std::string installed102 = "*GPDFileVersion: \"1.0.0.2\"\r\n";
    // The last row allows a downgrade and is refused all the same: the flag covers an older or an
    // unknown version, not a package whose description file cannot be read.
    const struct {
        const char* what;
        std::function<void()> arrange;
        bool allowDowngrade;
        int exitCode;
        std::string reason;
    } cases[] = {
        {"spooler does not answer",
         [this] {
             system.spooler = {SpoolerState::Stopped, SpoolerStartType::Manual};
             system.portListStatus = PortListStatus::SpoolerNotRunning;
         },
         false, kExitActionFailed, "print spooler: does not answer: nothing was done (the install needs it)"},
        {"newer driver installed",
         [this] { system.AddFile("Brovalin\\Brovalin.gpd", "*GPDFileVersion: \"1.0.0.1\"\n"); }, false,
         kExitDowngradeRefused,
         "the installed driver for 72 mm, version 1.0.0.2, is newer than the package's, version 1.0.0.1: "
         "nothing "
         "was done; /allowdowngrade installs the older version"},
        {"installed driver held",
         [this] { system.HoldElsewhere(SpoolerFile("72"), FakeSystem::Hold::NoSharing); }, false,
         kExitActionFailed,
         "which version of the driver for 72 mm is installed cannot be told: nothing was done; "
         "/allowdowngrade "
         "installs the package's over it"},
        {"package's description file held",
         [this] { system.HoldElsewhere("Brovalin\\Brovalin.gpd", FakeSystem::Hold::NoSharing); }, true,
         kExitActionFailed, "the package's description file cannot be read: nothing was done"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.what);
        SetUp();
        sink.lines.clear();
        // The checks below look for the absence of calls, so what earlier cases recorded has to
        // go.
        transcript.lines.clear();
        system.AddFile(SpoolerFile("72"), installed102);
        // Runs after the installed file is written, because one row puts a hold on that file.
        test.arrange();
        UnattendedRequest request = Request(UnattendedAction::Install);
        request.allowDowngrade = test.allowDowngrade;
        EXPECT_EQ(RunUnattended(request), test.exitCode);
        // The whole log is printed on failure, since the text alone does not show which reason was
        // given instead.
        EXPECT_TRUE(Logged(test.reason)) << ::testing::PrintToString(sink.lines);
        EXPECT_TRUE(BatchStarts().empty());
        // Being refused before the guard is taken means that this install does not get in the way
        // of another one.
        EXPECT_TRUE(transcript.Only("take guard").empty());
        EXPECT_TRUE(transcript.Only("mkdir ").empty());
        EXPECT_TRUE(transcript.Only("create ").empty());
        // The driver must be the same byte for byte, not merely still present.
        EXPECT_EQ(system.Content(SpoolerFile("72")), installed102);
        // The fake is shared by the rows: a hold or a stopped spooler left in place would refuse
        // the next install for the wrong reason. Both holds are released in each round, whichever
        // row set one.
        system.LetGoElsewhere(SpoolerFile("72"));
        system.LetGoElsewhere("Brovalin\\Brovalin.gpd");
        system.spooler = {SpoolerState::Running, SpoolerStartType::Automatic};
        system.portListStatus = PortListStatus::Listed;
    }
}

// The Application log's event carries both looks, and a failure to write it comes before the exit code, which
// stays the action's.
TEST_F(UnattendedRun, TheActionsEventCarriesBothLooks) {
    // The text on either side of the 72 mm entry. An action for all widths lists them in catalogue
    // order, so 48, 54 and 56 come before it and 80 and 104 after it.
    const std::string othersNotInstalled[] = {
        "48 mm: not installed; 54 mm: not installed; 56 mm: not installed; ",
        "; 80 mm: not installed; 104 mm: not installed"};
    const struct {
        const char* what;
        UnattendedAction action;
        bool installedBefore;
        std::string before;
        std::string after;
    } cases[] = {
        {"upgrade", UnattendedAction::Install, true, "72 mm: version 1.0.0.1", "72 mm: version 1.0.0.2"},
        {"uninstall all", UnattendedAction::UninstallAll, true,
         othersNotInstalled[0] + "72 mm: version 1.0.0.1" + othersNotInstalled[1],
         othersNotInstalled[0] + "72 mm: not installed" + othersNotInstalled[1]},
        {"uninstall, not installed", UnattendedAction::Uninstall, false, "72 mm: not installed",
         "72 mm: not installed"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.what);
        SetUp();
        sink.lines.clear();
        system.AddFile("Brovalin\\Brovalin.gpd",
                       "*GPDFileVersion: \"1.0.0.2\"\n*ModelName: \"Brovalin #MM#mm\"\n");
        if (test.installedBefore)
            system.AddFile(SpoolerFile("72"), "*GPDFileVersion: \"1.0.0.1\"\r\n");
        else
            system.DeleteFromDisk(SpoolerFile("72"));
        std::vector<ApplicationEvent> events;
        // Stands in for the Application log: it keeps the event for the checks below and reports a
        // failure each time, so that each row also covers an event that could not be written.
        ActionEventReport event(Request(test.action), [&](const ApplicationEvent& written) {
            events.push_back(written);
            return std::string("not written (error 5)");
        });
        EXPECT_EQ(RunUnattended(Request(test.action), true, &event), kExitSuccess);
        // Fatal, as the next line reads the first event.
        ASSERT_EQ(events.size(), 1u);
        // The CR LF before and after each part makes this a match of whole lines, so another width
        // added to either look would fail.
        EXPECT_NE(events[0].text.find("\r\nBefore: " + test.before + "\r\nAfter: " + test.after + "\r\n"),
                  std::string::npos)
            << events[0].text;
        ASSERT_GE(sink.lines.size(), 2u);
        // The failed event is told in the log, yet the run still ends with code 0.
        EXPECT_EQ(Lines(sink.lines.end() - 2, sink.lines.end()),
                  (Lines{"Application event not written (error 5)", "exit code 0: success"}));
    }
}

// A driver in use survives its uninstall and keeps its description file: the reinstall's install runs, and
// its check finds the old file, not the one this run staged.
TEST_F(UnattendedRun, ReinstallWhoseUninstallLeavesTheDriverFailsWithTheOldDriverNamed) {
    InstallDriver("72");
    // Both batches now end with exit code 0 and change nothing, which is how a driver in use looks
    // to the run.
    actingBatches = false;
    EXPECT_EQ(RunUnattended(Request(UnattendedAction::Install)), kExitActionFailed);
    // The transcript would show a question put to a user. The unattended interface answers by
    // itself and records question and answer in the log, with the line break written as <LF>.
    EXPECT_EQ(transcript.Only("question ").size(), 0u); // nobody was asked
    EXPECT_TRUE(
        Logged("question: Driver for this printer is already installed.<LF>Do you want to reinstall the "
               "driver? -> Yes"));
    // The uninstall batch and the install batch: the first leaving the driver in place does not
    // stop the second.
    EXPECT_EQ(BatchStarts().size(), 2u);
    // The prefix ends in "but", so the list holds the warning alone; a plain line about exit code
    // 0 would not match.
    EXPECT_EQ(
        LoggedStartingWith("batch C:\\Temp\\\\Brovalin\\install.bat for 72 mm ended with exit code 0 but"),
        (Lines{"batch C:\\Temp\\\\Brovalin\\install.bat for 72 mm ended with exit code 0 but the old "
               "driver for 72 mm is still installed: the spooler's description file is not the one this run "
               "staged; most often a printer that uses it, or a print job, keeps it in use; remove the "
               "printer (or restart the computer) and install again"}));
    EXPECT_EQ(sink.lines.back(), "exit code 1603: the action failed");
}

// The batch's own output says why it failed; it is taken only in the unattended run, line by line, bounded.
TEST_F(UnattendedRun, BatchOutputIsLoggedLineByLineAndBounded) {
    FakeBatch batch;
    batch.exitCode = 1;
    // The last line has no line end and must still be logged; the blanks at the start of the
    // second line must be kept.
    batch.output = "Access is denied.\r\n        0 file(s) copied.\r\nlast line without its end";
    system.batches.push_back(batch);
    EXPECT_EQ(RunUnattended(Request(UnattendedAction::Install)), kExitActionFailed);
    EXPECT_EQ(LoggedStartingWith("batch output: "),
              (Lines{"batch output: Access is denied.", "batch output:         0 file(s) copied.",
                     "batch output: last line without its end"}));
    EXPECT_EQ(BatchStarts(), (Lines{StartOf("C:\\Temp\\\\Brovalin\\install.bat") + " (output taken)"}));

    SetUp();
    sink.lines.clear();
    std::string flood;
    for (int line = 0; line < 300; ++line)
        flood += "line " + std::to_string(line) + "\r\n";
    flood += std::string(5000, 'x') + "\n";
    FakeBatch chatty;
    // The long line comes first, so that it falls within the logged part and shows the cut, while
    // the 5,000-byte line at the end falls into the part that is just counted.
    chatty.output = std::string(3000, 'y') + "\n" + flood;
    system.batches.push_back(chatty);
    EXPECT_EQ(RunUnattended(Request(UnattendedAction::Install)), kExitSuccess);
    const Lines output = LoggedStartingWith("batch output: ");
    ASSERT_EQ(output.size(), 201u);
    for (const std::string& line : output)
        EXPECT_LE(line.size(), kMaxLogLineChars);
    EXPECT_NE(output[0].find("yyy... [cut, "), std::string::npos) << output[0];
    EXPECT_EQ(output[199], "batch output: line 198");
    // The rest: lines 199 to 299 (10 bytes each with their CR LF) and the 5,000-byte line with its LF.
    EXPECT_EQ(output[200], "batch output: " + std::to_string(101 * 10 + 5001) + " more bytes not logged");
}

TEST_F(UnattendedRun, MissingPackageStopsBeforeAnythingIsStagedOrProtected) {
    // The two actions fail alike without the package, although one of them would remove drivers
    // and not install any.
    for (UnattendedAction action : {UnattendedAction::Install, UnattendedAction::UninstallAll}) {
        SetUp();
        transcript.lines.clear();
        // Stays false for the rest of the test; the status and the uninstall after the loop rely
        // on it.
        packageFound = false;
        EXPECT_EQ(RunUnattended(Request(action)), kExitActionFailed);
        EXPECT_TRUE(transcript.Only("make staging folder ").empty());
        EXPECT_TRUE(transcript.Only("mkdir ").empty());
        EXPECT_TRUE(transcript.Only("create ").empty());
        EXPECT_TRUE(BatchStarts().empty());
        EXPECT_FALSE(system.guardHeld);
    }
    // /status needs no package, and an uninstall of what is not there has nothing to do.
    EXPECT_EQ(RunUnattended(Request(UnattendedAction::Status)), kExitNotInstalled);
    EXPECT_EQ(RunUnattended(Request(UnattendedAction::Uninstall)), kExitSuccess);
}

TEST_F(UnattendedRun, FileMessagesNameTheFile) {
    // The other files of the package are still there, so the run gets as far as opening this one.
    system.DeleteFromDisk("Brovalin\\Brovalin.ini");
    EXPECT_EQ(RunUnattended(Request(UnattendedAction::Install)), kExitActionFailed);
    const auto named = std::find(sink.lines.begin(), sink.lines.end(),
                                 "file Brovalin\\Brovalin.ini cannot be opened for reading");
    ASSERT_NE(named, sink.lines.end()) << ::testing::PrintToString(sink.lines);
    // The message does not say which file it means, so the line that names it has to come directly
    // before.
    EXPECT_EQ(*(named + 1), "message: Unable to open file");

    // A staged batch that another program holds without delete sharing is named, in the log and the message.
    SetUp();
    // The hold begins while the first width's batch runs. The batch of each width is staged under
    // the same name, so the next width cannot replace the file, and the run fails there.
    FakeBatch leavesItsBatchHeld;
    leavesItsBatchHeld.onStart = [&] {
        system.HoldElsewhere("C:\\Temp\\Brovalin\\uninstall.bat", FakeSystem::Hold::NoDeleteSharing);
    };
    system.batches.assign(1, leavesItsBatchHeld);
    EXPECT_EQ(RunUnattended(Request(UnattendedAction::UninstallAll)), kExitActionFailed);
    const auto held =
        std::find(sink.lines.begin(), sink.lines.end(),
                  "earlier staged file C:\\Temp\\Brovalin\\uninstall.bat is held open by another "
                  "program and cannot be replaced");
    ASSERT_NE(held, sink.lines.end()) << ::testing::PrintToString(sink.lines);
    // Unlike the message for a file that cannot be opened, this one names the file itself.
    EXPECT_EQ(*(held + 1), "message: The file C:\\Temp\\Brovalin\\uninstall.bat is in use by another program "
                           "and cannot be replaced. Close that program and try again.");
}

} // namespace
