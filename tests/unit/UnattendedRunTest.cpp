// Unattended runs against the fakes: each action's exit code, what decides success, and what the log records.
#include "unattended/UnattendedRun.h"
#include "tests/unit/SequenceFixture.h"
#include "unattended/UnattendedExitCodes.h"

namespace {

using Lines = std::vector<std::string>;

class LinesSink {
public:
    bool WriteLine(const std::string& line) {
        lines.push_back(line.substr(kTimeChars)); // the time is checked where it is made
        return true;
    }
    static constexpr size_t kTimeChars = 25; // "2026-12-16 09:41:07.123  "
    Lines lines;
};

class FixedClock {
public:
    LocalTime Now() { return {2026, 12, 16, 9, 41, 7, 123}; }
};

class UnattendedRun : public SequenceFixture {
protected:
    // The sample package's batches do what they say: the staged install batch of a width installs its
    // driver, the uninstall batch removes it (its content is "install 72 576 on [USB001]").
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
                InstallDriver(mm);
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

    // The exit code, whether the run returned it or ended the program with it.
    int RunUnattended(const UnattendedRequest& request, bool administrator = true) {
        UnattendedInstallerUi unattendedUi(request, log, nullptr, [](int code) { throw ProcessEnded{code}; });
        try {
            return RunUnattendedAction(request, administrator, packageFound, system, unattendedUi, log);
        } catch (const ProcessEnded& ended) {
            return ended.exitCode;
        }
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

    LinesSink sink;
    FixedClock clock;
    InstallLog log{[this](const std::string& line) { return sink.WriteLine(line); },
                   [this] { return clock.Now(); }};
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
        "install the driver for 72 mm on port USB001",
        "port USB001 (not among the ports the system lists)",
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
         [](FakeSystem& s) { s.portListStatus = PortListStatus::SpoolerNotRunning; }, kExitActionFailed,
         true},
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

TEST_F(UnattendedRun, ReinstallWhoseUninstallLeavesTheDriverFailsInsteadOfAskingAgain) {
    InstallDriver("72");
    actingBatches = false;
    EXPECT_EQ(RunUnattended(Request(UnattendedAction::Install)), kExitActionFailed);
    EXPECT_EQ(transcript.Only("question ").size(), 0u); // nobody was asked
    EXPECT_TRUE(Logged("the driver is still installed after its uninstall; the reinstall is given up"));
    EXPECT_EQ(IndexOf(StartOf("C:\\Temp\\\\Brovalin\\install.bat")), transcript.lines.size());
}

TEST_F(UnattendedRun, MessagesGoToTheLogWithTheirOwnText) {
    system.portListStatus = PortListStatus::SpoolerNotRunning;
    EXPECT_EQ(RunUnattended(Request(UnattendedAction::Install)), kExitActionFailed);
    EXPECT_TRUE(Logged("message: The Print Spooler service is not running. Start it and try again."));
}

TEST_F(UnattendedRun, BatchExitCodeAndTheMakersInfsAreLogged) {
    InstallDriver("72");
    FakeBatch batch;
    batch.secondsRunning = 2;
    batch.exitCode = 3;
    system.batches.push_back(batch);
    system.infs = {{"oem1.inf", std::string("Brovalin System ApS")},
                   {"oem2.inf", std::string("Another Maker")},
                   {"oem3.inf", std::string("Brovalin System ApS"), true, false},
                   {"oem4.inf", std::string("Evil\r\n2026-12-16 00:00:00.000  exit code 0: success") +
                                    std::string(300, 'x')}};
    EXPECT_EQ(RunUnattended(Request(UnattendedAction::Uninstall)), kExitActionFailed);
    EXPECT_TRUE(
        Logged("batch C:\\Temp\\Brovalin\\uninstall.bat for 72 mm ended with exit code 3 after 2.0 s"));
    EXPECT_TRUE(Logged("OEM INF oem1.inf, provider \"Brovalin System ApS\": removed"));
    EXPECT_TRUE(Logged("OEM INF oem2.inf, provider \"Another Maker\": kept"));
    EXPECT_TRUE(Logged("OEM INF oem3.inf, provider \"Brovalin System ApS\": removal failed"));
    // A hostile provider can neither break the line nor make it long.
    const auto hostile = std::find_if(sink.lines.begin(), sink.lines.end(), [](const std::string& line) {
        return line.find("oem4.inf") != std::string::npos;
    });
    ASSERT_NE(hostile, sink.lines.end());
    EXPECT_EQ(hostile->find('\n'), std::string::npos);
    EXPECT_EQ(hostile->find('\r'), std::string::npos);
    EXPECT_LT(hostile->size(), 200u);
    EXPECT_EQ(sink.lines.back(), "exit code 1603: the action failed");
}

TEST_F(UnattendedRun, MissingModuleIsLoggedWithItsSourcePath) {
    system.DeleteFromDisk("Brovalin\\win7\\IA64\\kovrel.dll");
    EXPECT_EQ(RunUnattended(Request(UnattendedAction::Install)), kExitSuccess);
    EXPECT_TRUE(Logged("driver module Brovalin\\win7\\IA64\\kovrel.dll not found in the package"));
}

// The exit code says what is true afterwards: the batch's code and its effect, as /status would see it.
TEST_F(UnattendedRun, ExitCodeFollowsTheBatchCodeAndTheDriverState) {
    const char* const install72 = "batch C:\\Temp\\\\Brovalin\\install.bat for 72 mm";
    const char* const uninstall72 = "batch C:\\Temp\\Brovalin\\uninstall.bat for 72 mm";
    const struct {
        const char* what;
        UnattendedAction action;
        bool installedBefore;
        unsigned long batchCode;
        bool batchActs; // the batch installs or removes as it says
        int exitCode;
        std::string line; // a line the log must hold; empty: none asked for
    } cases[] = {
        {"install, 0 and installed", UnattendedAction::Install, false, 0, true, kExitSuccess, ""},
        {"install, 0 and nothing installed", UnattendedAction::Install, false, 0, false, kExitActionFailed,
         std::string(install72) + " ended with exit code 0 but the driver for 72 mm is not installed"},
        {"install, 3010 and installed", UnattendedAction::Install, false, 3010, true, kExitRestartRequired,
         "a restart of the computer completes the action (batch exit code 3010); the installer does not "
         "restart it"},
        {"install, 1641 and installed", UnattendedAction::Install, false, 1641, true, kExitRestartInitiated,
         "a restart of the computer completes the action (batch exit code 1641); the installer does not "
         "restart it"},
        {"install, 3010 and nothing installed", UnattendedAction::Install, false, 3010, false,
         kExitActionFailed,
         std::string(install72) + " ended with exit code 3010 but the driver for 72 mm is not installed"},
        {"install, 1797 and nothing", UnattendedAction::Install, false, 1797, false, kExitActionFailed,
         std::string(install72) + " ended with exit code 1797 but the driver for 72 mm is not installed"},
        {"install, 5 and installed", UnattendedAction::Install, false, 5, true, kExitActionFailed,
         std::string(install72) + " ended with exit code 5 after 0.0 s"},
        {"uninstall, 0 and removed", UnattendedAction::Uninstall, true, 0, true, kExitSuccess, ""},
        {"uninstall, 0 and the driver left", UnattendedAction::Uninstall, true, 0, false, kExitActionFailed,
         std::string(uninstall72) +
             " ended with exit code 0 but the driver for 72 mm is still installed: most often a printer that "
             "uses it, or a print job, keeps it in use; remove the printer (or restart the computer) and "
             "uninstall again"},
        {"uninstall, 3010 and removed", UnattendedAction::Uninstall, true, 3010, true, kExitRestartRequired,
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        if (c.installedBefore)
            InstallDriver("72");
        else
            system.DeleteFromDisk(SpoolerFile("72"));
        actingBatches = c.batchActs;
        FakeBatch batch;
        batch.exitCode = c.batchCode;
        system.batches.push_back(batch);
        EXPECT_EQ(RunUnattended(Request(c.action)), c.exitCode);
        if (!c.line.empty()) {
            EXPECT_TRUE(Logged(c.line)) << ::testing::PrintToString(sink.lines);
        }
        EXPECT_EQ(sink.lines.back(),
                  "exit code " + std::to_string(c.exitCode) + ": " + ExitCodeMeaning(c.exitCode));
        EXPECT_EQ(system.FileExists(SpoolerFile("72")),
                  c.action == UnattendedAction::Install ? c.batchActs : !c.batchActs);
        sink.lines.clear();
        system.batches.clear();
    }
}

TEST_F(UnattendedRun, UninstallAllTakesTheHighestRestartCodeAndChecksEveryWidth) {
    InstallDriver("48");
    InstallDriver("104");
    const unsigned long codes[kHeadSizeCount] = {1641, 0, 3010, 0, 0, 0};
    for (unsigned long code : codes) {
        FakeBatch batch;
        batch.exitCode = code;
        system.batches.push_back(batch);
    }
    EXPECT_EQ(RunUnattended(Request(UnattendedAction::UninstallAll)), kExitRestartRequired);

    // Every pass names its width, so six passes never log six identical lines.
    const Lines ended = LoggedStartingWith("batch C:\\Temp\\Brovalin\\uninstall.bat for ");
    ASSERT_EQ(ended.size(), 12u); // started and ended, for each width
    for (int headSize = 0; headSize < kHeadSizeCount; ++headSize) {
        EXPECT_EQ(ended[2 * headSize + 1],
                  "batch C:\\Temp\\Brovalin\\uninstall.bat for " + std::string(g_szHeadSizeMm[headSize]) +
                      " mm ended with exit code " + std::to_string(codes[headSize]) + " after 0.0 s");
    }

    // One width the batch leaves behind fails the whole run, and is named.
    SetUp();
    sink.lines.clear();
    InstallDriver("80");
    FakeBatch keeps80;
    keeps80.onStart = [&] { actingBatches = false; };
    system.batches.assign(4, FakeBatch{});
    system.batches.push_back(keeps80);
    EXPECT_EQ(RunUnattended(Request(UnattendedAction::UninstallAll)), kExitActionFailed);
    EXPECT_TRUE(system.FileExists(SpoolerFile("80")));
    EXPECT_EQ(
        LoggedStartingWith("batch C:\\Temp\\Brovalin\\uninstall.bat for 80 mm ended with exit code 0 but"),
        (Lines{"batch C:\\Temp\\Brovalin\\uninstall.bat for 80 mm ended with exit code 0 but the driver for "
               "80 mm is still installed: most often a printer that uses it, or a print job, keeps it in "
               "use; remove the printer (or restart the computer) and uninstall again"}));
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
}

} // namespace
