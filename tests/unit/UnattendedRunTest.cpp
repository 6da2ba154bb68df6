// Unattended runs against the fakes: each action's exit code, what decides success, and what the log records.
#include "unattended/UnattendedRun.h"
#include "tests/unit/SequenceFixture.h"
#include "unattended/UnattendedExitCodes.h"

namespace {

using Lines = std::vector<std::string>;

class LinesSink : public LogSink {
public:
    bool WriteLine(const std::string& line) override {
        lines.push_back(line.substr(kTimeChars)); // the time is checked where it is made
        return true;
    }
    static constexpr size_t kTimeChars = 25; // "2026-12-16 09:41:07.123  "
    Lines lines;
};

class FixedClock : public Clock {
public:
    LocalTime Now() override { return {2026, 12, 16, 9, 41, 7, 123}; }
};

class UnattendedRun : public SequenceFixture {
protected:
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
            return RunUnattendedAction(request, administrator, system, unattendedUi, log);
        } catch (const ProcessEnded& ended) {
            return ended.exitCode;
        }
    }

    bool Logged(const std::string& line) const {
        return std::find(sink.lines.begin(), sink.lines.end(), line) != sink.lines.end();
    }

    LinesSink sink;
    FixedClock clock;
    InstallLog log{&sink, clock};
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
        "temporary folder C:\\Temp\\",
        "staging folder C:\\Temp\\Brovalin: created and held",
        expanded("install.bat", "install.bat"),
        expanded("Brovalin.gpd", "Brovalin72mm.gpd"),
        expanded("Brovalin.ini", "Brovalin72mm.ini"),
        expanded("Brovalin.inf", "Brovalin72mm.inf"),
        "temporary folder C:\\Temp\\",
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
        "batch C:\\Temp\\\\Brovalin\\install.bat started",
        "batch C:\\Temp\\\\Brovalin\\install.bat ended with exit code 0 after 0.0 s",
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
             s.batches.push_back(FakeBatch{0, false, false, 3, nullptr});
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
             s.batches.push_back(FakeBatch{0, true, false, 0, nullptr});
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
    EXPECT_EQ(RunUnattended(Request(UnattendedAction::Install)), kExitActionFailed);
    EXPECT_EQ(transcript.Only("question ").size(), 0u); // nobody was asked
    EXPECT_TRUE(Logged("the driver is still installed after its uninstall; the reinstall is given up"));
    EXPECT_TRUE(transcript.Only("start shell ").empty());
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
    EXPECT_TRUE(Logged("batch C:\\Temp\\Brovalin\\uninstall.bat ended with exit code 3 after 2.0 s"));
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

} // namespace
