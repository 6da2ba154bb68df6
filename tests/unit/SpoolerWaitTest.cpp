// The wait for a Print Spooler that is still starting: who is waited for, how long at most, and the log.
#include "core/unattended/SpoolerWait.h"
#include "core/unattended/UnattendedExitCodes.h"
#include "core/unattended/UnattendedRun.h"
#include "tests/unit/fakes/FakeSystem.h"
#include "tests/unit/fakes/KeptLog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

// Each pairs what the service is doing with how it is set to start, because the wait depends on
// both: a stopped spooler is worth waiting for only if it starts automatically.
constexpr SpoolerService kRunning{SpoolerState::Running, SpoolerStartType::Automatic};
constexpr SpoolerService kStartingAutomatic{SpoolerState::Starting, SpoolerStartType::Automatic};
constexpr SpoolerService kStoppedAutomatic{SpoolerState::Stopped, SpoolerStartType::Automatic};
constexpr SpoolerService kStartingManual{SpoolerState::Starting, SpoolerStartType::Manual};
constexpr SpoolerService kStoppedManual{SpoolerState::Stopped, SpoolerStartType::Manual};
constexpr SpoolerService kStoppedDisabled{SpoolerState::Stopped, SpoolerStartType::Disabled};
constexpr SpoolerService kUnknown{SpoolerState::Unknown, SpoolerStartType::Unknown};

// The fake records each pause as a transcript line instead of sleeping, so a full wait of 60
// seconds costs no time here.
class SpoolerWait : public ::testing::Test {
protected:
    // Counts pauses of exactly 500 ms; one of another length would not be counted and the
    // comparison would fail.
    size_t Pauses() const { return transcript.Only("pause 500").size(); }

    // The order of the members matters: system is built with a reference to transcript, and lines
    // and log are references into kept, so each has to come after what it refers to.
    Transcript transcript;
    FakeSystem system{transcript};
    KeptLog kept;
    Lines& lines = kept.lines;
    InstallLog& log = kept.log;
};

// Decides by the first answer whether to wait at all, then polls once per pause. Three Starting
// answers followed by Running give three pauses, logged as 1.5 s. A spooler that becomes disabled
// during the wait ends it at once: two Stopped answers cost two pauses, and the third, Disabled,
// stops it at 1.0 s. A state that cannot be asked is not waited for and leaves no line in the log.
TEST_F(SpoolerWait, WaitsOnlyForASpoolerThatWillRunSoon) {
    // More answers than the longest wait can use: 60.0 s at 500 ms a pause is 120 pauses. With too
    // few, the fake would go on to answer Running and the case would no longer time out.
    const std::vector<SpoolerService> neverStarts(200, kStoppedAutomatic);
    const struct {
        const char* what;
        std::vector<SpoolerService> answers; // then kRunning
        bool running;
        size_t pauses;
        Lines logged;
    } cases[] = {
        {"running", {}, true, 0, {}},
        {"cannot be asked", {kUnknown}, false, 0, {}},
        {"disabled",
         {kStoppedDisabled},
         false,
         0,
         {"print spooler: not running, and disabled: not waited for"}},
        {"manual and stopped",
         {kStoppedManual},
         false,
         0,
         {"print spooler: not running, and not set to start automatically: not waited for"}},
        {"starting",
         {kStartingAutomatic, kStartingAutomatic, kStartingAutomatic},
         true,
         3,
         {"print spooler: not running yet, starting: waiting up to 60.0 s",
          "print spooler: running after 1.5 s"}},
        {"manual, but started by somebody",
         {kStartingManual},
         true,
         1,
         {"print spooler: not running yet, starting: waiting up to 60.0 s",
          "print spooler: running after 0.5 s"}},
        {"automatic and not yet started",
         {kStoppedAutomatic, kStoppedAutomatic},
         true,
         2,
         {"print spooler: not running yet, set to start automatically: waiting up to 60.0 s",
          "print spooler: running after 1.0 s"}},
        {"disabled while it is waited for",
         {kStoppedAutomatic, kStoppedAutomatic, kStoppedDisabled},
         false,
         2,
         {"print spooler: not running yet, set to start automatically: waiting up to 60.0 s",
          "print spooler: still not running after 1.0 s"}},
        {"never starts",
         neverStarts,
         false,
         kSpoolerWaitMilliseconds / kSpoolerPollMilliseconds,
         {"print spooler: not running yet, set to start automatically: waiting up to 60.0 s",
          "print spooler: still not running after 60.0 s"}},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.what);
        // The fixture is shared by all the cases of the loop, so pauses and log lines of the case
        // before have to go, or they would be counted again.
        transcript.lines.clear();
        lines.clear();
        // Replaces whatever answers the case before left unused.
        system.spoolerAnswers.assign(test.answers.begin(), test.answers.end());
        EXPECT_EQ(WaitForStartingSpooler(system, log), test.running);
        EXPECT_EQ(Pauses(), test.pauses);
        EXPECT_EQ(lines, test.logged);
    }
}

// Status, install and uninstall each wait before they look at the drivers (here they go on to fail: the
// fake holds no package); an install that is refused for its rights does not wait.
TEST_F(SpoolerWait, TheActionsWaitBeforeTheyLook) {
    // The pauses show whether the wait was reached. The last row is the first install without
    // administrative rights, which is refused earlier and so expects none.
    const struct {
        UnattendedAction action;
        bool administrator;
        size_t pauses;
    } cases[] = {
        {UnattendedAction::Status, false, 2},   {UnattendedAction::Install, true, 2},
        {UnattendedAction::Uninstall, true, 2}, {UnattendedAction::UninstallAll, true, 2},
        {UnattendedAction::Install, false, 0},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(static_cast<int>(test.action));
        transcript.lines.clear();
        lines.clear();
        // Set anew for each action: two Starting answers, then Running, make exactly two pauses.
        system.spoolerAnswers = {kStartingAutomatic, kStartingAutomatic};
        // Gives status and uninstall an installed 72 mm driver to find. It is added on each pass
        // because the actions run one after another on the same fake.
        system.AddFile("C:\\Windows\\system32\\spool\\drivers\\X64\\3\\Brovalin72mm.gpd");
        UnattendedRequest request;
        request.action = test.action;
        // Index 3 is 72 mm in the order 48, 54, 56, 72, 80, 104, matching the file above.
        // Uninstalling all has no single width and carries -1.
        request.headSize = test.action == UnattendedAction::UninstallAll ? -1 : 3;
        request.ui = UnattendedUi::Quiet;
        UnattendedInstallerUi ui(log, nullptr);
        // The exit code is deliberately not looked at: what is tested is the wait, not how the
        // action ends.
        RunUnattendedAction(request, UnattendedStart{test.administrator, "Brovalin", std::nullopt}, system,
                            ui, log);
        EXPECT_EQ(Pauses(), test.pauses);
        // The case without pauses has no wait line, so the second line of its log is not read. In
        // the others that line comes second, after the first line the run writes.
        if (test.pauses > 0) {
            EXPECT_EQ(lines[1], "print spooler: not running yet, starting: waiting up to 60.0 s");
        }
    }
}

} // namespace
