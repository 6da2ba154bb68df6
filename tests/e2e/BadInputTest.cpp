// Bad input and faults around the sequences, seen as a user and an administrator would see them: a package
// folder or template that is missing, a staged file that cannot be overwritten, something in the way of the
// staging folder, temporary folders of awkward lengths, a batch that fails and one that runs long. Every case
// also checks that the package is left byte for byte as it was, that nothing lands beside the staging folder
// (only the batch files write elsewhere) and that the program ended the way it meant to, not by a crash.
#include "tests/e2e/support/InstallSteps.h"
#include "tests/e2e/support/RunFolders.h"
#include "tests/e2e/support/ScratchFiles.h"
#include "tests/e2e/support/SystemState.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace e2e {
namespace install {
namespace {

constexpr int kUninstallButtonId = 3;
constexpr int kUninstallAllButtonId = 4;

constexpr char kUnableToOpen[] = "Unable to open file";
constexpr char kTempTooLong[] = "The TEMP path is too long for installation";
constexpr char kCannotCreateTempFolder[] = "Cannot create temporary folder in the TEMP path for installation";

// Wine's crash dialog (winedbg) is titled so; a crash would show it instead of ending with our exit code.
constexpr char kCrashDialogCaption[] = "Program Error";

enum class Action { Install, Uninstall, UninstallAll };

const char* ActionName(Action action) {
    switch (action) {
    case Action::Install:
        return "Install";
    case Action::Uninstall:
        return "Uninstall";
    case Action::UninstallAll:
        return "UninstallAll";
    }
    return "?";
}

// Every file under `folder` except those in the run's own folder (`Brovalin-<16 hex digits>`) directly below
// it.
std::vector<std::pair<std::string, std::string>> TreeOutsideStaging(const std::string& folder) {
    std::vector<std::pair<std::string, std::string>> files = SnapshotTree(folder);
    files.erase(std::remove_if(files.begin(), files.end(),
                               [](const std::pair<std::string, std::string>& file) {
                                   const size_t separator = file.first.find('\\');
                                   return separator != std::string::npos &&
                                          IsRunFolderName(file.first.substr(0, separator));
                               }),
                files.end());
    return files;
}

bool CrashDialogShown() {
    uidriver::WindowQuery query;
    for (HWND window : uidriver::FindTopLevelWindows(query)) {
        if (uidriver::CaptionOf(window).rfind(kCrashDialogCaption, 0) == 0)
            return true;
    }
    return false;
}

class BadInputTest : public InstallFlowTest {
protected:
    void TearDown() override {
        InstallFlowTest::TearDown();
        if (!m_longFolder.empty()) {
            EXPECT_TRUE(DeleteTreeBeyondPathLimit(m_longFolder)) << m_longFolder;
        }
    }

    std::string packageFolder() const { return JoinPath(workFolder(), "Brovalin"); }

    // A temporary folder whose text (with the final backslash the system adds) has exactly `length`
    // characters; made on disk only when `create`.
    void UseTempFolderOfLength(size_t length, bool create) {
        const std::string base = JoinPath(scratchFolder(), "temp ");
        ASSERT_LT(base.size() + 1, length) << "the scratch folder is too long for this case";
        const std::string path = base + std::string(length - 1 - base.size(), 'x');
        if (create) {
            ASSERT_TRUE(CreateFolders(path)) << path;
            m_longFolder = path;
        }
        UseTempFolder(path);
    }

    // What must not change: taken after the test set up its fault, before the program starts.
    void RememberTheFolders() {
        m_packageBefore = SnapshotTree(packageFolder());
        m_workBefore = ListFolder(workFolder());
        m_tempBefore = TreeOutsideStaging(tempFolder());
    }

    // Starts the program and walks the user's way into the action; for Install with the preselected port.
    void Begin(Action action, std::vector<std::pair<std::string, std::string>> variables = {}) {
        variables.emplace_back("BROVALIN_FIXTURE_LOG", fixtureLog());
        ASSERT_TRUE(Launch(std::move(variables)));
        ASSERT_TRUE(WaitForMainWindow(&m_main));
        switch (action) {
        case Action::Install:
            ASSERT_NO_FATAL_FAILURE(InstallWithThePreselectedPort(m_main, kRadio72mm, &m_port));
            break;
        case Action::Uninstall:
            ASSERT_TRUE(ChooseHeadSize(m_main, kRadio72mm));
            ASSERT_TRUE(uidriver::PostClick(m_main, kUninstallButtonId));
            break;
        case Action::UninstallAll:
            ASSERT_TRUE(uidriver::PostClick(m_main, kUninstallAllButtonId));
            break;
        }
    }

    // Each box in turn, answered; then the end with that exit code, not a crash.
    void ExpectMessagesAndExitCode(const std::vector<std::string>& texts, DWORD exitCode) {
        for (const std::string& text : texts)
            ASSERT_NO_FATAL_FAILURE(ExpectFailureMessage(text));
        ASSERT_NO_FATAL_FAILURE(ExpectExitCode(exitCode));
        EXPECT_FALSE(CrashDialogShown());
    }

    // The progress window reaches its completed state and Finish ends the program with exit code 0.
    // `expectedExitCode` 1: the completed window told of a driver not as the action asked.
    void ExpectCompletionAndFinish(DWORD expectedExitCode = 0) {
        ProgressWatch watch;
        ASSERT_TRUE(WatchRunToCompletion(&watch));
        DWORD exitCode = 99;
        ASSERT_TRUE(FinishAndExit(watch.window, &exitCode));
        EXPECT_EQ(exitCode, expectedExitCode);
        EXPECT_FALSE(CrashDialogShown());
    }

    void ExpectFoldersUntouched() {
        EXPECT_TRUE(SnapshotTree(packageFolder()) == m_packageBefore) << "the package folder changed";
        EXPECT_EQ(ListFolder(workFolder()), m_workBefore);
        EXPECT_TRUE(TreeOutsideStaging(tempFolder()) == m_tempBefore)
            << "something was written in the temporary folder beside the staging folder";
    }

    HWND m_main = nullptr;
    std::string m_port;
    std::string m_longFolder;
    std::vector<std::pair<std::string, std::string>> m_packageBefore;
    std::vector<std::string> m_workBefore;
    std::vector<std::pair<std::string, std::string>> m_tempBefore;
};

// ---- Runs that stop with a message and exit code 1 ----

enum class Fault {
    PackageFolderMissing,
    TemplateMissing,   // `file` deleted from the package
    TempFolderMissing, // TEMP names a folder that does not exist
    TempFolderTooLong, // TEMP of `tempLength` characters, not created (over 260 it cannot be)
};

struct StoppedRun {
    const char* name;
    Action action;
    Fault fault;
    const char* file;
    size_t tempLength;
    std::vector<std::string> messages;
    // What the staging folder holds afterwards: the files staged before the failure.
    std::vector<std::string> staged;
};
void PrintTo(const StoppedRun& run, std::ostream* out) {
    *out << run.name;
}

// Staging order: install.bat, the description, settings and setup files; a missing template stops the
// install with the earlier ones staged.
const StoppedRun kStoppedRuns[] = {
    {"NoPackageFolderInstall", Action::Install, Fault::PackageFolderMissing, nullptr, 0, {kUnableToOpen}, {}},
    {"NoPackageFolderUninstall",
     Action::Uninstall,
     Fault::PackageFolderMissing,
     nullptr,
     0,
     {kUnableToOpen},
     {}},
    {"NoPackageFolderUninstallAll",
     Action::UninstallAll,
     Fault::PackageFolderMissing,
     nullptr,
     0,
     {kUnableToOpen},
     {}},
    {"NoGpdTemplate",
     Action::Install,
     Fault::TemplateMissing,
     "Brovalin.gpd",
     0,
     {kUnableToOpen},
     {"install.bat"}},
    {"NoIniTemplate",
     Action::Install,
     Fault::TemplateMissing,
     "Brovalin.ini",
     0,
     {kUnableToOpen},
     {"Brovalin72mm.gpd", "install.bat"}},
    {"NoInfTemplate",
     Action::Install,
     Fault::TemplateMissing,
     "Brovalin.inf",
     0,
     {kUnableToOpen},
     {"Brovalin72mm.gpd", "Brovalin72mm.ini", "install.bat"}},
    {"NoUninstallTemplate",
     Action::UninstallAll,
     Fault::TemplateMissing,
     "uninstall.bat",
     0,
     {kUnableToOpen},
     {}},
    {"NoTempFolderUninstallAll",
     Action::UninstallAll,
     Fault::TempFolderMissing,
     nullptr,
     0,
     {kCannotCreateTempFolder},
     {}},
    {"Temp300Install", Action::Install, Fault::TempFolderTooLong, nullptr, 300, {kTempTooLong}, {}},
    {"Temp300UninstallAll", Action::UninstallAll, Fault::TempFolderTooLong, nullptr, 300, {kTempTooLong}, {}},
    // The uninstall batch's name is the folder text, the run's own folder (26 characters) and 22 characters:
    // 212 is one too many for 259.
    {"Temp212UninstallAll", Action::UninstallAll, Fault::TempFolderTooLong, nullptr, 212, {kTempTooLong}, {}},
};

class StoppedRunTest : public BadInputTest, public ::testing::WithParamInterface<StoppedRun> {
protected:
    void Prepare(const StoppedRun& run) {
        // Uninstall runs only for a width that is installed.
        if (run.action == Action::Uninstall) {
            ASSERT_TRUE(PlaceInstalledGpd("x64", "72"));
        }
        switch (run.fault) {
        case Fault::PackageFolderMissing:
            ASSERT_TRUE(DeleteTree(packageFolder()));
            break;
        case Fault::TemplateMissing:
            ASSERT_TRUE(DeleteTree(packageFile(run.file)));
            break;
        case Fault::TempFolderMissing:
            UseTempFolder(JoinPath(scratchFolder(), "missing"));
            break;
        case Fault::TempFolderTooLong:
            ASSERT_NO_FATAL_FAILURE(UseTempFolderOfLength(run.tempLength, run.tempLength < MAX_PATH));
            break;
        }
    }
};

TEST_P(StoppedRunTest, ShowsItsMessageEndsWithExitCodeOneAndWritesNothingElse) {
    const StoppedRun& run = GetParam();
    ASSERT_NO_FATAL_FAILURE(Prepare(run));
    if (IsSkipped())
        return;
    ASSERT_NO_FATAL_FAILURE(RememberTheFolders());
    ASSERT_NO_FATAL_FAILURE(Begin(run.action));
    ASSERT_NO_FATAL_FAILURE(ExpectMessagesAndExitCode(run.messages, 1));

    ExpectFoldersUntouched();
    EXPECT_EQ(ListFolder(stagingFolder()), run.staged);
    if (run.fault == Fault::TempFolderMissing || run.fault == Fault::TempFolderTooLong) {
        EXPECT_FALSE(PathExists(stagingFolder()));
    }
    // No batch ran.
    EXPECT_EQ(FixtureLogLines(), std::vector<std::string>{});
    EXPECT_EQ(IsGpdInstalled("x64", "72"), run.action == Action::Uninstall);
    EXPECT_EQ(OemInfNames(), std::vector<std::string>{});
}

std::string StoppedRunName(const ::testing::TestParamInfo<StoppedRun>& param) {
    return param.param.name;
}

INSTANTIATE_TEST_SUITE_P(Faults, StoppedRunTest, ::testing::ValuesIn(kStoppedRuns), StoppedRunName);

// ---- Runs that complete all the same ----

struct TempLength {
    const char* name;
    size_t length;
};
void PrintTo(const TempLength& temp, std::ostream* out) {
    *out << temp.name;
}

// Lengths of the folder text around the 73 characters every name was designed for, and well beyond, all
// within what the program's path-sized buffers take; with blanks in the path.
const TempLength kTempLengths[] = {{"Length74", 74}, {"Length150", 150}};

class LongTempInstallTest : public BadInputTest, public ::testing::WithParamInterface<TempLength> {};

TEST_P(LongTempInstallTest, InstallsAndWritesOnlyTheStagingFolder) {
    ASSERT_NO_FATAL_FAILURE(UseTempFolderOfLength(GetParam().length, true));
    ASSERT_NO_FATAL_FAILURE(RememberTheFolders());
    ASSERT_NO_FATAL_FAILURE(Begin(Action::Install));
    ASSERT_NO_FATAL_FAILURE(ExpectCompletionAndFinish());

    ExpectFoldersUntouched();
    EXPECT_TRUE(StagedTemplatesMatch("72", "576", m_port));
    EXPECT_TRUE(IsGpdInstalled("x64", "72"));
    EXPECT_EQ(FixtureLogLines(), std::vector<std::string>{"install 72 576 " + m_port});
}

std::string TempLengthName(const ::testing::TestParamInfo<TempLength>& param) {
    return param.param.name;
}

INSTANTIATE_TEST_SUITE_P(Folders, LongTempInstallTest, ::testing::ValuesIn(kTempLengths), TempLengthName);

TEST_F(BadInputTest, UninstallAllTakesTheLongestTemporaryFolderItsNamesFit) {
    ASSERT_NO_FATAL_FAILURE(UseTempFolderOfLength(211, true));
    ASSERT_NO_FATAL_FAILURE(RememberTheFolders());
    ASSERT_NO_FATAL_FAILURE(Begin(Action::UninstallAll));
    ASSERT_NO_FATAL_FAILURE(ExpectCompletionAndFinish());

    ExpectFoldersUntouched();
    EXPECT_EQ(FixtureLogLines().size(), 6u);
}

// A package whose batch fails after logging its run: the program cannot tell, and completes.
struct FailingBatch {
    Action action;
    const char* file;
    const char* logged; // the first log line
    size_t runs;
};
void PrintTo(const FailingBatch& batch, std::ostream* out) {
    *out << ActionName(batch.action);
}

const FailingBatch kFailingBatches[] = {{Action::Install, "install.bat", "install 72 576 ", 1},
                                        {Action::UninstallAll, "uninstall.bat", "uninstall 48 384 ", 6}};

class FailingBatchTest : public BadInputTest, public ::testing::WithParamInterface<FailingBatch> {};

// The completed window tells what the batch left (TruthfulCompletionTest has the texts), and Finish ends
// with exit code 1.
TEST_P(FailingBatchTest, RunCompletesAndFinishEndsWithExitCodeOne) {
    const FailingBatch& batch = GetParam();
    std::string text;
    ASSERT_TRUE(ReadWholeFile(packageFile(batch.file), &text));
    // Right after the log line, before the batch's own work.
    const size_t logLine = text.find("BROVALIN_FIXTURE_LOG%\" echo");
    ASSERT_NE(logLine, std::string::npos);
    const size_t afterLog = text.find('\n', logLine);
    ASSERT_NE(afterLog, std::string::npos);
    text.insert(afterLog + 1, "exit /b 5\n");
    ASSERT_TRUE(WriteWholeFile(packageFile(batch.file), text));
    if (batch.action == Action::UninstallAll) {
        ASSERT_TRUE(PlaceInstalledGpd("x64", "72"));
    }

    ASSERT_NO_FATAL_FAILURE(RememberTheFolders());
    ASSERT_NO_FATAL_FAILURE(Begin(batch.action));
    ASSERT_NO_FATAL_FAILURE(ExpectCompletionAndFinish(1));

    ExpectFoldersUntouched();
    const std::vector<std::string> log = FixtureLogLines();
    ASSERT_EQ(log.size(), batch.runs);
    EXPECT_EQ(log.front().rfind(batch.logged, 0), 0u) << log.front();
    // The batch stopped before its work: the install copied nothing, the uninstall removed nothing.
    EXPECT_EQ(IsGpdInstalled("x64", "72"), batch.action == Action::UninstallAll);
}

std::string FailingBatchName(const ::testing::TestParamInfo<FailingBatch>& param) {
    return ActionName(param.param.action);
}

INSTANTIATE_TEST_SUITE_P(Batches, FailingBatchTest, ::testing::ValuesIn(kFailingBatches), FailingBatchName);

// ---- A batch that runs long ----

// Long enough that the bar reaches 90 (after ten slices) and stays there a while.
constexpr int kLongBatchSeconds = 16;
constexpr DWORD kLongRunBoundMs = 40000;
// A window that pumps between one-second slices answers within this.
constexpr DWORD kAnswerBoundMs = 3000;

bool AnswersWithin(HWND window, DWORD timeoutMs) {
    DWORD_PTR answer = 0;
    return ::SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, timeoutMs, &answer) != 0;
}

// Invalidates the window and waits until its update region is empty again: the program painted it.
bool RepaintsWithin(HWND window, DWORD timeoutMs) {
    ::RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
    const ULONGLONG start = ::GetTickCount64();
    while (::GetTickCount64() - start < timeoutMs) {
        if (!::GetUpdateRect(window, nullptr, FALSE))
            return true;
        ::Sleep(20);
    }
    return false;
}

TEST_F(BadInputTest, LongBatchKeepsTheProgressWindowAnsweringPaintingAndMoving) {
    ASSERT_NO_FATAL_FAILURE(RememberTheFolders());
    ASSERT_NO_FATAL_FAILURE(
        Begin(Action::Install, {{"BROVALIN_FIXTURE_SECONDS", std::to_string(kLongBatchSeconds)}}));

    // Reading the bar's position waits for the program's next pump, so each sample sees the next slice;
    // before every third sample the test asks whether the window answers and repaints, which costs about two
    // slices.
    ProgressWatch watch;
    int round = 0;
    int probes = 0;
    int unanswered = 0;
    int unpainted = 0;
    const auto probe = [&] {
        if (round++ % 3 != 2)
            return;
        ++probes;
        if (!AnswersWithin(watch.window, kAnswerBoundMs))
            ++unanswered;
        else if (!RepaintsWithin(watch.window, kAnswerBoundMs))
            ++unpainted;
    };
    ASSERT_TRUE(WatchRunToCompletion(&watch, kLongRunBoundMs, probe));
    const std::vector<int>& positions = watch.positions;
    EXPECT_GE(probes, 3);
    EXPECT_EQ(unanswered, 0);
    EXPECT_EQ(unpainted, 0);
    EXPECT_TRUE(std::is_sorted(positions.begin(), positions.end())) << ::testing::PrintToString(positions);
    // The install's bar climbs by 5 a slice from 40 to 90: a sampler sees it climb step by step.
    for (int position : positions)
        EXPECT_TRUE(position == 100 || (position >= 40 && position <= 90 && position % 5 == 0)) << position;
    const long moving =
        std::count_if(positions.begin(), positions.end(), [](int p) { return p > 40 && p < 90; });
    EXPECT_GE(moving, 4) << ::testing::PrintToString(positions);
    EXPECT_NE(std::find(positions.begin(), positions.end(), 90), positions.end());

    DWORD exitCode = 1;
    ASSERT_TRUE(FinishAndExit(watch.window, &exitCode));
    EXPECT_EQ(exitCode, 0u);
    EXPECT_FALSE(CrashDialogShown());
    ExpectFoldersUntouched();
    EXPECT_EQ(FixtureLogLines(), std::vector<std::string>{"install 72 576 " + m_port});
}

} // namespace
} // namespace install
} // namespace e2e
