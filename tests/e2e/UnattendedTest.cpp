// The unattended mode as a deployment tool meets it: each action with /quiet shows no window at all and ends
// with the exit code the tool acts on, after doing what it says; /passive, and an action without either
// switch, shows the progress window alone, which closes itself; a failing batch, a missing package, a bad
// command line, a log that cannot be written and a second installation each end with their own code; /?
// shows the usage; and a word that is no switch leaves the interactive program as it was.
#include "tests/e2e/support/ScratchFiles.h"
#include "tests/e2e/support/SystemState.h"
#include "tests/e2e/support/UnattendedSteps.h"
#include "unattended/UnattendedRequest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

namespace e2e {
namespace unattended {
namespace {

// Another maker's OEM INF, which no removal may touch.
constexpr char kOtherInf[] = "oem60.inf";
constexpr char kOtherProvider[] = "Other Printers Ltd";

template <class Case> std::string CaseName(const ::testing::TestParamInfo<Case>& info) {
    return info.param.name;
}

// ---- Each action with /quiet ----

struct QuietAction {
    const char* name;
    const char* arguments; // /quiet and /log follow
    std::vector<std::string> installedBefore;
    int batchSeconds;
    DWORD exitCode;
    std::vector<std::string> batchRuns; // the sample package's log lines
    std::vector<std::string> installedAfter;
    std::vector<std::string> oemInfsAfter;
};
void PrintTo(const QuietAction& action, std::ostream* out) {
    *out << action.arguments;
}

const QuietAction kQuietActions[] = {
    {"Install72",
     "/install 72",
     {},
     3,
     kSuccess,
     {"install 72 576 USB001"},
     {"72"},
     {kOtherInf, "oem72.inf"}},
    {"Install104OnAnotherPort",
     "/INSTALL 104 -port COM2:",
     {},
     3,
     kSuccess,
     {"install 104 832 COM2:"},
     {"104"},
     {"oem104.inf", kOtherInf}},
    // The reinstall question is answered Yes: the width's uninstall runs (before any port is chosen), then
    // the install again.
    {"ReinstallOf72",
     "/install 72 /port COM2:",
     {"72"},
     2,
     kSuccess,
     {"uninstall 72 576 USB001", "install 72 576 COM2:"},
     {"72"},
     {kOtherInf, "oem72.inf"}},
    // The purge after the batch removes every OEM INF of the maker, not only the width's.
    {"Uninstall72",
     "/uninstall 72",
     {"72", "104"},
     3,
     kSuccess,
     {"uninstall 72 576 USB001"},
     {"104"},
     {kOtherInf}},
    // A deployment tool's uninstall may run twice: what is not there is not removed again.
    {"UninstallOfAWidthNotInstalled",
     "/uninstall 56",
     {"72"},
     0,
     kSuccess,
     {},
     {"72"},
     {kOtherInf, "oem72.inf"}},
    {"UninstallAll",
     "/uninstall ALL",
     {"48", "72", "104"},
     1,
     kSuccess,
     {"uninstall 48 384 USB001", "uninstall 54 432 USB001", "uninstall 56 448 USB001",
      "uninstall 72 576 USB001", "uninstall 80 640 USB001", "uninstall 104 832 USB001"},
     {},
     {kOtherInf}},
    {"StatusOfAnInstalledWidth", "/status 72", {"72"}, 0, kSuccess, {}, {"72"}, {kOtherInf, "oem72.inf"}},
    {"StatusOfAnotherWidth", "/status 54", {"72"}, 0, kNotInstalled, {}, {"72"}, {kOtherInf, "oem72.inf"}},
};

class UnattendedQuietActionTest : public UnattendedTest, public ::testing::WithParamInterface<QuietAction> {};

TEST_P(UnattendedQuietActionTest, ShowsNoWindowAndEndsWithItsExitCodeAfterDoingIt) {
    const QuietAction& action = GetParam();
    for (const std::string& mm : action.installedBefore)
        ASSERT_NO_FATAL_FAILURE(PlaceInstalledDriver(mm));
    ASSERT_TRUE(WriteInf(kOtherInf, kOtherProvider));

    ObservedRun run;
    ASSERT_TRUE(RunToEnd({std::string(action.arguments) + " /quiet", logPath(), action.batchSeconds}, &run));

    EXPECT_EQ(run.exitCode, action.exitCode);
    EXPECT_TRUE(run.windows.empty() && run.progressWindows.empty())
        << WindowsText(run.windows) << "; progress windows seen: " << run.progressWindows.size();
    EXPECT_EQ(FixtureLogLines(), action.batchRuns);
    EXPECT_EQ(InstalledWidths(), action.installedAfter);
    EXPECT_EQ(OemInfNames(), action.oemInfsAfter);
    const std::vector<std::string> log = LogLines(logPath());
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(TextOf(log.back()).rfind("exit code " + std::to_string(action.exitCode) + ": ", 0), 0u)
        << log.back();
}

INSTANTIATE_TEST_SUITE_P(Actions, UnattendedQuietActionTest, ::testing::ValuesIn(kQuietActions),
                         CaseName<QuietAction>);

// ---- /passive, and an action with neither switch ----

struct PassiveAction {
    const char* name;
    const char* arguments;
    std::vector<std::string> installedBefore;
    int batchSeconds;
    size_t batchRuns;
    std::vector<std::string> installedAfter;
};
void PrintTo(const PassiveAction& action, std::ostream* out) {
    *out << action.arguments;
}

const PassiveAction kPassiveActions[] = {
    {"PassiveInstall", "/install 72 /passive", {}, 3, 1, {"72"}},
    {"InstallWithoutAWindowSwitch", "/install 72", {}, 3, 1, {"72"}},
    {"PassiveUninstallAll", "-Passive /uninstall all", {"104"}, 1, 6, {}},
};

class UnattendedPassiveActionTest : public UnattendedTest,
                                    public ::testing::WithParamInterface<PassiveAction> {};

// The progress window is the only window; it counts up while the batch runs and closes itself, with nobody
// pressing Finish. Its 100 and its closing come one after the other without a message pump between, so from
// outside the 100 shows in the exit code: 0 only when the bar reached its completed state.
TEST_P(UnattendedPassiveActionTest, ShowsOnlyTheProgressWindowWhichClosesItselfAtTheEnd) {
    const PassiveAction& action = GetParam();
    for (const std::string& mm : action.installedBefore)
        ASSERT_NO_FATAL_FAILURE(PlaceInstalledDriver(mm));

    ObservedRun run;
    ASSERT_TRUE(RunToEnd({action.arguments, logPath(), action.batchSeconds}, &run));

    EXPECT_EQ(run.exitCode, kSuccess);
    EXPECT_TRUE(run.windows.empty()) << WindowsText(run.windows);
    EXPECT_EQ(run.progressWindows.size(), 1u);
    ASSERT_FALSE(run.positions.empty());
    EXPECT_TRUE(std::is_sorted(run.positions.begin(), run.positions.end()))
        << "positions seen: " << PositionsText(run.positions);
    EXPECT_EQ(FixtureLogLines().size(), action.batchRuns);
    EXPECT_EQ(InstalledWidths(), action.installedAfter);
}

INSTANTIATE_TEST_SUITE_P(Actions, UnattendedPassiveActionTest, ::testing::ValuesIn(kPassiveActions),
                         CaseName<PassiveAction>);

// ---- A batch that fails ----

struct FailingBatch {
    const char* name;
    const char* batch;
    const char* arguments;
    size_t runs;
};
void PrintTo(const FailingBatch& batch, std::ostream* out) {
    *out << batch.arguments;
}

const FailingBatch kFailingBatches[] = {{"Install", "install.bat", "/install 72 /quiet", 1},
                                        {"UninstallAll", "uninstall.bat", "/uninstall all /quiet", 6}};

class UnattendedFailingBatchTest : public UnattendedTest,
                                   public ::testing::WithParamInterface<FailingBatch> {};

TEST_P(UnattendedFailingBatchTest, EndsWith1603AndTheLogGivesTheBatchExitCode) {
    const FailingBatch& batch = GetParam();
    ASSERT_NO_FATAL_FAILURE(MakeBatchFail(batch.batch, 3));

    ObservedRun run;
    ASSERT_TRUE(RunToEnd({batch.arguments, logPath()}, &run));

    EXPECT_EQ(run.exitCode, kActionFailed);
    EXPECT_TRUE(run.windows.empty()) << WindowsText(run.windows);
    EXPECT_EQ(FixtureLogLines().size(), batch.runs);
    EXPECT_EQ(InstalledWidths(), std::vector<std::string>{});
    const std::vector<std::string> log = LogLines(logPath());
    const auto endedWith3 = std::count_if(log.begin(), log.end(), [](const std::string& line) {
        return TextOf(line).find(" ended with exit code 3 after ") != std::string::npos;
    });
    EXPECT_EQ(static_cast<size_t>(endedWith3), batch.runs);
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(TextOf(log.back()), "exit code 1603: the action failed");
}

INSTANTIATE_TEST_SUITE_P(Batches, UnattendedFailingBatchTest, ::testing::ValuesIn(kFailingBatches),
                         CaseName<FailingBatch>);

// ---- Where the package is looked for ----

struct PackagePlace {
    const char* name;
    bool inCurrentFolder;
    bool besideProgram;
    bool inAFolderOfItsOwn; // named with /package
    DWORD exitCode;
    const char* found; // "beside the program", "/package" or nullptr
};
void PrintTo(const PackagePlace& place, std::ostream* out) {
    *out << place.name;
}

const PackagePlace kPackagePlaces[] = {
    // A deployment tool or a scheduled task may start the program in a folder any user can write to.
    {"InTheCurrentFolderOnly", true, false, false, kActionFailed, nullptr},
    {"InBothPlaces", true, true, false, kSuccess, "beside the program"},
    {"BesideTheProgramOnly", false, true, false, kSuccess, "beside the program"},
    {"NamedWithPackage", true, true, true, kSuccess, "/package"},
    {"Nowhere", false, false, false, kActionFailed, nullptr},
    {"NotWherePackageSays", true, true, false, kActionFailed, nullptr},
};

class UnattendedPackagePlaceTest : public UnattendedTest,
                                   public ::testing::WithParamInterface<PackagePlace> {};

// A copy of the program in a folder of its own, started in another folder: a deployment tool starts it so,
// with the package beside it.
TEST_P(UnattendedPackagePlaceTest, BesideTheProgramOrWherePackageSaysNeverTheCurrentFolder) {
    const PackagePlace& place = GetParam();
    const std::string programFolder = JoinPath(scratchFolder(), "program");
    const std::string currentFolder = JoinPath(scratchFolder(), "current");
    const std::string ownFolder = JoinPath(scratchFolder(), "own");
    const std::string package = JoinPath(workFolder(), "Brovalin");
    ASSERT_TRUE(CreateFolders(programFolder) && CreateFolders(currentFolder) && CreateFolders(ownFolder));
    const std::string program = JoinPath(programFolder, "BrovalinPrintInstaller.exe");
    ASSERT_TRUE(::CopyFileA(programPath().c_str(), program.c_str(), TRUE)) << program;
    if (place.inCurrentFolder) {
        ASSERT_TRUE(CopyTree(package, JoinPath(currentFolder, "Brovalin")));
    }
    if (place.besideProgram) {
        ASSERT_TRUE(CopyTree(package, JoinPath(programFolder, "Brovalin")));
    }
    if (place.inAFolderOfItsOwn) {
        ASSERT_TRUE(CopyTree(package, JoinPath(ownFolder, "Brovalin")));
    }
    const bool packageSwitch = place.inAFolderOfItsOwn || std::string(place.name) == "NotWherePackageSays";

    Invocation install{"/install 72 /quiet", logPath()};
    if (packageSwitch)
        install.arguments += " /package " + JoinPath(ownFolder, "Brovalin");
    install.program = program;
    install.currentFolder = currentFolder;
    ObservedRun run;
    ASSERT_TRUE(RunToEnd(install, &run));

    EXPECT_EQ(run.exitCode, place.exitCode);
    EXPECT_TRUE(run.windows.empty() && run.progressWindows.empty()) << WindowsText(run.windows);
    const std::vector<std::string> log = LogLines(logPath());
    if (place.found != nullptr) {
        const std::string how = place.found;
        const std::string folder = how == "/package" ? ownFolder : programFolder;
        EXPECT_TRUE(HasLine(log, "driver package " + folder + "\\Brovalin (" + how + ")"))
            << ::testing::PrintToString(TextsOf(log));
        EXPECT_EQ(FixtureLogLines(), std::vector<std::string>{"install 72 576 USB001"});
        EXPECT_EQ(InstalledWidths(), std::vector<std::string>{"72"});
        return;
    }
    // Nothing is staged or protected, and the log names every folder looked in.
    const std::string lookedIn =
        packageSwitch ? "no driver package folder " + JoinPath(ownFolder, "Brovalin") + " (/package)"
                      : "no driver package: looked for " + programFolder +
                            "\\Brovalin (beside the program); name another with /package";
    EXPECT_TRUE(HasLine(log, lookedIn)) << lookedIn << "\nin\n" << ::testing::PrintToString(TextsOf(log));
    EXPECT_EQ(FixtureLogLines(), std::vector<std::string>{});
    EXPECT_EQ(InstalledWidths(), std::vector<std::string>{});
    EXPECT_EQ(ListFolder(tempFolder()), std::vector<std::string>{});
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(TextOf(log.back()), "exit code 1603: the action failed");
}

INSTANTIATE_TEST_SUITE_P(Places, UnattendedPackagePlaceTest, ::testing::ValuesIn(kPackagePlaces),
                         CaseName<PackagePlace>);

// ---- A command line that is not valid ----

struct BadCommandLine {
    const char* name;
    const char* arguments;
    const char* problem; // the first line of the usage box
};
void PrintTo(const BadCommandLine& line, std::ostream* out) {
    *out << line.arguments;
}

const BadCommandLine kBadCommandLines[] = {
    {"WidthNotInTheList", "/install 73", "\"73\" is not a print-head width: use 48, 54, 56, 72, 80 or 104"},
    {"WidthWithUnit", "/uninstall 72mm",
     "\"72mm\" is not a print-head width: use 48, 54, 56, 72, 80 or 104 (or all)"},
    {"PortWithAPipe", "/install 72 /port US|B1", "The port name contains characters that are not allowed"},
    {"PortTooLong", "/install 72 /port USB0000000000000000001",
     "The port name \"USB0000000000000000001\" is longer than 20 characters"},
    {"UnknownSwitch", "/install 72 /force", "Unknown switch \"/force\""},
    {"LogSwitchWithAColon", "/install 72 /log:C:\\b.log", "Unknown switch \"/log:C:\\b.log\""},
    {"WidthMissing", "/install", "/install needs a print-head width"},
    {"LogFileMissing", "/status 72 /log", "/log needs a file name"},
    {"PortWithoutInstall", "/status 72 /port USB001", "/port goes only with /install"},
    {"TwoActions", "/install 72 /uninstall 72", "Only one of /install, /uninstall and /status can be given"},
};

class UnattendedBadCommandLineTest : public UnattendedTest,
                                     public ::testing::WithParamInterface<BadCommandLine> {};

TEST_P(UnattendedBadCommandLineTest, WithQuietEndsWith1639AndShowsNothing) {
    ObservedRun run;
    ASSERT_TRUE(RunToEnd({std::string(GetParam().arguments) + " /quiet"}, &run));

    EXPECT_EQ(run.exitCode, kInvalidCommandLine);
    EXPECT_TRUE(run.windows.empty() && run.progressWindows.empty()) << WindowsText(run.windows);
    EXPECT_EQ(FixtureLogLines(), std::vector<std::string>{});
    EXPECT_FALSE(PathExists(stagingFolder()));
}

TEST_P(UnattendedBadCommandLineTest, WithoutQuietShowsTheProblemAndTheUsageThenEndsWith1639) {
    LaunchOptions options;
    options.arguments = GetParam().arguments;
    ASSERT_TRUE(LaunchWith(options));
    uidriver::MessageBoxInfo box;
    ASSERT_TRUE(WaitForMessageBox(&box));
    EXPECT_EQ(VisibleWindows(), std::vector<HWND>{box.window});
    EXPECT_EQ(box.title, kMessageBoxTitle);
    EXPECT_EQ(box.text, std::string(GetParam().problem) + "\n\n" + kUnattendedUsage);
    EXPECT_EQ(box.buttons, std::vector<int>{IDOK});
    ASSERT_TRUE(AnswerMessageBox(box, IDOK));

    DWORD exitCode = 0;
    ASSERT_TRUE(WaitForExit(&exitCode));
    EXPECT_EQ(exitCode, kInvalidCommandLine);
    EXPECT_FALSE(PathExists(stagingFolder()));
}

INSTANTIATE_TEST_SUITE_P(Lines, UnattendedBadCommandLineTest, ::testing::ValuesIn(kBadCommandLines),
                         CaseName<BadCommandLine>);

// ---- A log that cannot be written ----

struct UnwritableLog {
    const char* name;
    const char* arguments;
};
void PrintTo(const UnwritableLog& log, std::ostream* out) {
    *out << log.arguments;
}

const UnwritableLog kUnwritableLogs[] = {
    {"QuietInstall", "/install 72 /quiet"},
    {"PassiveInstall", "/install 72 /passive"},
    {"Status", "/status 72"},
};

class UnattendedUnwritableLogTest : public UnattendedTest,
                                    public ::testing::WithParamInterface<UnwritableLog> {};

// Checked before anything else: a run that could leave no trace does nothing.
TEST_P(UnattendedUnwritableLogTest, LogInAFolderThatDoesNotExistEndsWith1622BeforeAnythingIsDone) {
    ASSERT_NO_FATAL_FAILURE(PlaceInstalledDriver("72"));
    const std::string missingFolder = JoinPath(scratchFolder(), "no such folder");

    ObservedRun run;
    ASSERT_TRUE(RunToEnd({GetParam().arguments, JoinPath(missingFolder, "b.log"), 2}, &run));

    EXPECT_EQ(run.exitCode, kLogNotWritable);
    EXPECT_TRUE(run.windows.empty() && run.progressWindows.empty()) << WindowsText(run.windows);
    EXPECT_FALSE(PathExists(missingFolder));
    EXPECT_EQ(ListFolder(tempFolder()), std::vector<std::string>{});
    EXPECT_EQ(FixtureLogLines(), std::vector<std::string>{});
    EXPECT_EQ(InstalledWidths(), std::vector<std::string>{"72"});
}

INSTANTIATE_TEST_SUITE_P(Runs, UnattendedUnwritableLogTest, ::testing::ValuesIn(kUnwritableLogs),
                         CaseName<UnwritableLog>);

// ---- One installation at a time ----

// Long enough for a second run to start and end while the first one's batch still runs.
constexpr int kHoldingBatchSeconds = 8;

class UnattendedSecondRunTest : public UnattendedTest {
protected:
    // Waits until the first run's batch has logged its start: its run holds the installation guard then.
    ::testing::AssertionResult WaitForFirstBatch() {
        const ULONGLONG start = ::GetTickCount64();
        while (FixtureLogLines().empty()) {
            if (::GetTickCount64() - start >= kWaitMs)
                return ::testing::AssertionFailure() << "no batch started within " << kWaitMs << " ms";
            ::Sleep(50);
        }
        return ::testing::AssertionSuccess();
    }

    // A second run while the first holds the guard: 1618, with no window, and nothing done.
    void ExpectSecondRunRefused(const std::string& arguments) {
        const std::string secondLog = JoinPath(scratchFolder(), "second.log");
        ObservedRun run;
        ASSERT_TRUE(RunToEnd({arguments, secondLog}, &run));
        EXPECT_EQ(run.exitCode, kInstallInProgress);
        EXPECT_TRUE(run.windows.empty() && run.progressWindows.empty()) << WindowsText(run.windows);
        const std::vector<std::string> log = LogLines(secondLog);
        EXPECT_TRUE(
            HasLine(log, "message: Another installation is in progress. Please wait until it has finished."))
            << ::testing::PrintToString(TextsOf(log));
        ASSERT_FALSE(log.empty());
        EXPECT_EQ(TextOf(log.back()), "exit code 1618: another installation is in progress");
        EXPECT_EQ(FixtureLogLines().size(), 1u) << "the second run ran a batch";
    }
};

TEST_F(UnattendedSecondRunTest, WhileAnInteractiveInstallRunsEndsWith1618) {
    ASSERT_TRUE(Launch({{"BROVALIN_FIXTURE_LOG", fixtureLog()},
                        {"BROVALIN_FIXTURE_SECONDS", std::to_string(kHoldingBatchSeconds)}}));
    HWND main = nullptr;
    ASSERT_TRUE(WaitForMainWindow(&main));
    std::string port;
    ASSERT_NO_FATAL_FAILURE(InstallWithThePreselectedPort(main, install::kRadio72mm, &port));
    ASSERT_TRUE(WaitForFirstBatch());

    ASSERT_NO_FATAL_FAILURE(ExpectSecondRunRefused("/uninstall all /quiet"));

    ProgressWatch watch;
    ASSERT_TRUE(WatchRunToCompletion(&watch, kRunMs));
    DWORD exitCode = 1;
    ASSERT_TRUE(FinishAndExit(watch.window, &exitCode));
    EXPECT_EQ(exitCode, kSuccess);
    EXPECT_EQ(InstalledWidths(), std::vector<std::string>{"72"});
}

TEST_F(UnattendedSecondRunTest, WhileAnUnattendedInstallRunsEndsWith1618) {
    RunObserver firstObserver;
    std::unique_ptr<RunningProgram> first;
    ASSERT_TRUE(Start({"/install 72 /quiet", logPath(), kHoldingBatchSeconds}, &first));
    ASSERT_TRUE(WaitForFirstBatch());

    ASSERT_NO_FATAL_FAILURE(ExpectSecondRunRefused("/install 56 /passive"));

    ObservedRun firstRun;
    ASSERT_TRUE(firstObserver.WatchUntilEnd(*first, kRunMs, &firstRun));
    EXPECT_EQ(firstRun.exitCode, kSuccess);
    EXPECT_EQ(InstalledWidths(), std::vector<std::string>{"72"});
    EXPECT_EQ(FixtureLogLines(), std::vector<std::string>{"install 72 576 USB001"});
}

// ---- /status before and after an install ----

TEST_F(UnattendedTest, StatusAnswers1BeforeAndZeroAfterAnInstall) {
    const Invocation status{"/status 72 /quiet", logPath()};
    ObservedRun run;
    ASSERT_TRUE(RunToEnd(status, &run));
    EXPECT_EQ(run.exitCode, kNotInstalled);
    ASSERT_TRUE(RunToEnd({"/install 72 /quiet", logPath()}, &run));
    EXPECT_EQ(run.exitCode, kSuccess);
    ASSERT_TRUE(RunToEnd(status, &run));
    EXPECT_EQ(run.exitCode, kSuccess);

    // The three runs appended to one log.
    std::vector<std::string> ends;
    std::vector<std::string> answers;
    for (const std::string& line : LogLines(logPath())) {
        const std::string text = TextOf(line);
        if (text.rfind("exit code ", 0) == 0)
            ends.push_back(text);
        if (text.rfind("driver for 72 mm is ", 0) == 0)
            answers.push_back(text);
    }
    EXPECT_EQ(ends, (std::vector<std::string>{"exit code 1: not installed", "exit code 0: success",
                                              "exit code 0: success"}));
    EXPECT_EQ(answers, (std::vector<std::string>{"driver for 72 mm is not installed",
                                                 "driver for 72 mm is installed"}));
}

// ---- The usage ----

struct HelpRequest {
    const char* name;
    const char* arguments;
    bool boxShown;
};
void PrintTo(const HelpRequest& request, std::ostream* out) {
    *out << request.arguments;
}

const HelpRequest kHelpRequests[] = {
    {"QuestionMark", "/?", true},
    {"HelpInCapitals", "-HELP", true},
    // Whoever asks for the usage gets it, whatever else the line holds.
    {"WithAnInvalidAction", "/install 73 /?", true},
    {"Quiet", "/? /quiet", false},
};

class UnattendedHelpTest : public UnattendedTest, public ::testing::WithParamInterface<HelpRequest> {};

TEST_P(UnattendedHelpTest, ShowsTheUsageUnlessQuietAndEndsWithZero) {
    if (!GetParam().boxShown) {
        ObservedRun run;
        ASSERT_TRUE(RunToEnd({GetParam().arguments}, &run));
        EXPECT_EQ(run.exitCode, kSuccess);
        EXPECT_TRUE(run.windows.empty()) << WindowsText(run.windows);
        return;
    }
    LaunchOptions options;
    options.arguments = GetParam().arguments;
    ASSERT_TRUE(LaunchWith(options));
    uidriver::MessageBoxInfo box;
    ASSERT_TRUE(WaitForMessageBox(&box));
    EXPECT_EQ(VisibleWindows(), std::vector<HWND>{box.window});
    EXPECT_EQ(box.title, kMessageBoxTitle);
    EXPECT_EQ(box.text, kUnattendedUsage);
    EXPECT_STREQ(uidriver::IconName(box.icon), uidriver::IconName(uidriver::MessageBoxIcon::Information));
    EXPECT_EQ(box.buttons, std::vector<int>{IDOK});
    ASSERT_TRUE(AnswerMessageBox(box, IDOK));
    DWORD exitCode = 1;
    ASSERT_TRUE(WaitForExit(&exitCode));
    EXPECT_EQ(exitCode, kSuccess);
}

INSTANTIATE_TEST_SUITE_P(Requests, UnattendedHelpTest, ::testing::ValuesIn(kHelpRequests),
                         CaseName<HelpRequest>);

// ---- Words that are no switches ----

struct BareWords {
    const char* name;
    const char* arguments;
};
void PrintTo(const BareWords& words, std::ostream* out) {
    *out << words.arguments;
}

const BareWords kBareWords[] = {
    {"OneWord", "hello"},
    {"AnActionWithoutItsSlash", "install 72 quiet"},
};

class UnattendedBareWordTest : public UnattendedTest, public ::testing::WithParamInterface<BareWords> {};

TEST_P(UnattendedBareWordTest, IsIgnoredAndTheMainWindowOpensAsUsual) {
    LaunchOptions options;
    options.arguments = GetParam().arguments;
    ASSERT_TRUE(LaunchWith(options));
    HWND main = nullptr;
    ASSERT_TRUE(WaitForMainWindow(&main));
    EXPECT_EQ(VisibleWindows(), std::vector<HWND>{main});
    ASSERT_TRUE(uidriver::PostClick(main, IDCANCEL));
    DWORD exitCode = 1;
    ASSERT_TRUE(WaitForExit(&exitCode));
    EXPECT_EQ(exitCode, kSuccess);
    EXPECT_EQ(FixtureLogLines(), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Words, UnattendedBareWordTest, ::testing::ValuesIn(kBareWords), CaseName<BareWords>);

} // namespace
} // namespace unattended
} // namespace e2e
