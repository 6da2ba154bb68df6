// Unattended runs against the fakes: each action's exit code, what decides success, and what the log records.
#include "core/unattended/UnattendedRun.h"
#include "core/unattended/UnattendedExitCodes.h"
#include "tests/unit/SequenceFixture.h"
#include "tests/unit/fakes/KeptLog.h"

namespace {

using Lines = std::vector<std::string>;

class UnattendedRun : public SequenceFixture {
protected:
    // The sample package's batches do what they say: the staged install batch of a width installs its
    // driver (the staged description file beside it goes to the spooler's folder), the uninstall batch
    // removes it (its content is "install 72 576 on [USB001]").
    void SetUp() override {
        SequenceFixture::SetUp();
        system.runBatch = [this](const std::string& batchFile) {
            const std::string content = system.Content(batchFile);
            const size_t blank = content.find(' ');
            const size_t end = content.find(' ', blank + 1);
            if (blank == std::string::npos || end == std::string::npos || !actingBatches)
                return;
            const std::string mm = content.substr(blank + 1, end - blank - 1);
            if (content.rfind("install ", 0) == 0)
                system.AddFile(SpoolerFile(mm),
                               system.Content("C:\\Temp\\Brovalin\\Brovalin" + mm + "mm.gpd"));
            else if (content.rfind("uninstall ", 0) == 0)
                system.DeleteFromDisk(SpoolerFile(mm));
        };
    }

    UnattendedRequest Request(UnattendedAction action, int headSize = 3) {
        UnattendedRequest request;
        request.action = action;
        request.headSize = headSize;
        request.ui = UnattendedUi::Quiet;
        return request;
    }

    // Each call is a program run of its own.
    int RunUnattended(const UnattendedRequest& request, bool administrator = true) {
        system.NewProgramRun();
        UnattendedInstallerUi unattendedUi(log, nullptr);
        return RunUnattendedAction(request, administrator, packageFound ? "Brovalin" : "", system,
                                   unattendedUi, log);
    }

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

    KeptLog sink;
    InstallLog& log = sink.log;
    bool packageFound = true;
    bool actingBatches = true; // false: the batches do nothing at all
};

TEST_F(UnattendedRun, InstallLogsEveryStepAndSucceeds) {
    system.infs = {};
    EXPECT_EQ(RunUnattended(Request(UnattendedAction::Install)), kExitSuccess);
    // The bytes written are what lies on disk afterwards.
    const auto expanded = [&](const std::string& source, const std::string& staged) {
        return "expanded Brovalin\\" + source + " into C:\\Temp\\Brovalin\\" + staged + ": " +
               std::to_string(system.Content("C:\\Temp\\Brovalin\\" + staged).size()) + " bytes written";
    };
    const Lines expected = {
        "Windows version 6.1, product type 1 (workstation)",
        "driver for 72 mm before: not installed",
        "driver package's description file Brovalin\\Brovalin.gpd: no version line",
        "install the driver for 72 mm on port USB001",
        "temporary folder C:\\Temp\\ (this run's own)",
        "staging folder C:\\Temp\\Brovalin: created and held",
        expanded("install.bat", "install.bat"),
        expanded("Brovalin.gpd", "Brovalin72mm.gpd"),
        expanded("Brovalin.ini", "Brovalin72mm.ini"),
        expanded("Brovalin.inf", "Brovalin72mm.inf"),
        "temporary folder C:\\Temp\\ (this run's own)",
        "driver module Brovalin\\win7\\AMD64\\Brovalin.dll copied to "
        "C:\\Temp\\\\Brovalin\\AMD64\\Brovalin72mm.dll",
        "driver module Brovalin\\win7\\AMD64\\kovrel.dll copied to "
        "C:\\Temp\\\\Brovalin\\AMD64\\kovrel72mm.dll",
        "driver module Brovalin\\win7\\AMD64\\pelvanto.dll copied to "
        "C:\\Temp\\\\Brovalin\\AMD64\\pelvanto72mm.dll",
        "driver module Brovalin\\win7\\IA64\\Brovalin.dll copied to "
        "C:\\Temp\\\\Brovalin\\IA64\\Brovalin72mm.dll",
        "driver module Brovalin\\win7\\IA64\\kovrel.dll copied to C:\\Temp\\\\Brovalin\\IA64\\kovrel72mm.dll",
        "driver module Brovalin\\win7\\IA64\\pelvanto.dll copied to "
        "C:\\Temp\\\\Brovalin\\IA64\\pelvanto72mm.dll",
        "driver module Brovalin\\win7\\X86\\Brovalin.dll copied to "
        "C:\\Temp\\\\Brovalin\\X86\\Brovalin72mm.dll",
        "driver module Brovalin\\win7\\X86\\kovrel.dll copied to C:\\Temp\\\\Brovalin\\X86\\kovrel72mm.dll",
        "driver module Brovalin\\win7\\X86\\pelvanto.dll copied to "
        "C:\\Temp\\\\Brovalin\\X86\\pelvanto72mm.dll",
        "batch C:\\Temp\\\\Brovalin\\install.bat for 72 mm started: \"C:\\Windows\\system32\\cmd.exe\" /d "
        "/v:off /c "
        "\"\"C:\\Temp\\\\Brovalin\\install.bat\"\"",
        "batch C:\\Temp\\\\Brovalin\\install.bat for 72 mm ended with exit code 0 after 0.0 s",
        "driver for 72 mm after: installed, no version line",
        "exit code 0: success",
    };
    EXPECT_EQ(sink.lines, expected);
}

TEST_F(UnattendedRun, ExitCodesOfTheActions) {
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
             s.batches.push_back(FakeBatch{0, false, false, 3, nullptr, ""});
         },
         kExitActionFailed, true},
        {"install, package missing", UnattendedAction::Install, false,
         [](FakeSystem& s) { s.DeleteFromDisk("Brovalin\\install.bat"); }, kExitActionFailed, true},
        {"install, spooler stopped", UnattendedAction::Install, false,
         [](FakeSystem& s) {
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
        if (c.installedBefore)
            InstallDriver("72");
        else
            system.DeleteFromDisk(SpoolerFile("72"));
        system.guardHeldElsewhere = false;
        system.portListStatus = PortListStatus::Listed;
        system.spooler = {SpoolerState::Running, SpoolerStartType::Automatic};
        // The uninstall batch removes the driver, as the real one does.
        if (c.action == UnattendedAction::Install && c.installedBefore) {
            FakeBatch uninstallBatch;
            uninstallBatch.onStart = [&] { system.DeleteFromDisk(SpoolerFile("72")); };
            system.batches.push_back(uninstallBatch);
        }
        if (c.arrange)
            c.arrange(system);
        EXPECT_EQ(RunUnattended(Request(c.action), c.administrator), c.exitCode);
        EXPECT_EQ(sink.lines.back(),
                  "exit code " + std::to_string(c.exitCode) + ": " + ExitCodeMeaning(c.exitCode));
        EXPECT_FALSE(system.guardHeld);
        sink.lines.clear();
    }
}

// The versions before and after: the one installed, the package's, and what the action left.
TEST_F(UnattendedRun, InstallAndUninstallNameTheVersions) {
    const auto description = [](const char* version) {
        return "*GPDFileVersion: \"" + std::string(version) + "\"\r\n*ModelName: \"Brovalin 72mm\"\r\n";
    };
    const struct {
        const char* what;
        UnattendedAction action;
        const char* installedBefore; // nullptr: not installed
        Lines expected;
    } cases[] = {
        {"first install",
         UnattendedAction::Install,
         nullptr,
         {"driver for 72 mm before: not installed",
          "driver package's description file Brovalin\\Brovalin.gpd: version 1.0.0.2",
          "driver for 72 mm after: installed, version 1.0.0.2"}},
        {"upgrade",
         UnattendedAction::Install,
         "1.0.0.1",
         {"driver for 72 mm before: installed, version 1.0.0.1",
          "driver package's description file Brovalin\\Brovalin.gpd: version 1.0.0.2",
          "driver for 72 mm after: replaced 1.0.0.1 with 1.0.0.2"}},
        {"downgrade",
         UnattendedAction::Install,
         "1.0.0.10",
         {"driver for 72 mm before: installed, version 1.0.0.10",
          "driver package's description file Brovalin\\Brovalin.gpd: version 1.0.0.2",
          "driver for 72 mm after: replaced 1.0.0.10 with 1.0.0.2 (a downgrade)"}},
        {"same version",
         UnattendedAction::Install,
         "1.0.0.2.0",
         {"driver for 72 mm before: installed, version 1.0.0.2.0",
          "driver package's description file Brovalin\\Brovalin.gpd: version 1.0.0.2",
          "driver for 72 mm after: reinstalled version 1.0.0.2 (the same version)"}},
        {"uninstall",
         UnattendedAction::Uninstall,
         "1.0.0.1",
         {"driver for 72 mm before: installed, version 1.0.0.1",
          "driver for 72 mm after: removed version 1.0.0.1"}},
        {"uninstall all",
         UnattendedAction::UninstallAll,
         "1.0.0.1",
         {"driver for 72 mm before: installed, version 1.0.0.1",
          "driver for 72 mm after: removed version 1.0.0.1"}},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.what);
        SetUp();
        sink.lines.clear();
        system.AddFile("Brovalin\\Brovalin.gpd",
                       "*GPDFileVersion: \"1.0.0.2\"\n*ModelName: \"Brovalin #MM#mm\"\n");
        if (test.installedBefore != nullptr)
            system.AddFile(SpoolerFile("72"), description(test.installedBefore));
        else
            system.DeleteFromDisk(SpoolerFile("72"));
        // Uninstall All's batches for the other widths find nothing to remove.
        EXPECT_EQ(RunUnattended(Request(test.action)), kExitSuccess);
        Lines versions = LoggedStartingWith("driver for ");
        const Lines package = LoggedStartingWith("driver package's ");
        versions.insert(versions.begin() + 1, package.begin(), package.end());
        EXPECT_EQ(versions, test.expected);
    }
}

// A driver in use survives its uninstall and keeps its description file: the reinstall's install runs, and
// its check finds the old file, not the one this run staged.
TEST_F(UnattendedRun, ReinstallWhoseUninstallLeavesTheDriverFailsWithTheOldDriverNamed) {
    InstallDriver("72");
    actingBatches = false;
    EXPECT_EQ(RunUnattended(Request(UnattendedAction::Install)), kExitActionFailed);
    EXPECT_EQ(transcript.Only("question ").size(), 0u); // nobody was asked
    EXPECT_TRUE(
        Logged("question: Driver for this printer is already installed.<LF>Do you want to reinstall the "
               "driver? -> Yes"));
    EXPECT_EQ(BatchStarts().size(), 2u);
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
    for (UnattendedAction action : {UnattendedAction::Install, UnattendedAction::UninstallAll}) {
        SetUp();
        transcript.lines.clear();
        packageFound = false;
        EXPECT_EQ(RunUnattended(Request(action)), kExitActionFailed);
        EXPECT_TRUE(transcript.Only("protect ").empty());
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
    system.DeleteFromDisk("Brovalin\\Brovalin.gpd");
    EXPECT_EQ(RunUnattended(Request(UnattendedAction::Install)), kExitActionFailed);
    const auto named = std::find(sink.lines.begin(), sink.lines.end(),
                                 "file Brovalin\\Brovalin.gpd cannot be opened for reading");
    ASSERT_NE(named, sink.lines.end()) << ::testing::PrintToString(sink.lines);
    EXPECT_EQ(*(named + 1), "message: Unable to open file");

    // A staged batch that another program holds without delete sharing is named, in the log and the message.
    SetUp();
    FakeBatch leavesItsBatchHeld;
    leavesItsBatchHeld.onStart = [&] { system.HoldElsewhere("C:\\Temp\\Brovalin\\uninstall.bat", false); };
    system.batches.assign(1, leavesItsBatchHeld);
    EXPECT_EQ(RunUnattended(Request(UnattendedAction::UninstallAll)), kExitActionFailed);
    const auto held =
        std::find(sink.lines.begin(), sink.lines.end(),
                  "earlier staged file C:\\Temp\\Brovalin\\uninstall.bat is held open by another "
                  "program and cannot be replaced");
    ASSERT_NE(held, sink.lines.end()) << ::testing::PrintToString(sink.lines);
    EXPECT_EQ(*(held + 1), "message: The file C:\\Temp\\Brovalin\\uninstall.bat is in use by another program "
                           "and cannot be replaced. Close that program and try again.");
}

} // namespace
