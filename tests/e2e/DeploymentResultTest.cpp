// What a deployment tool reads from an unattended run: the exit code says what is true on the machine
// afterwards (the batch's code and what it did), restart codes pass through, the batch's own output is in the
// log, a stray word or a refused line ends with 1639 and never waits on a box nobody sees, and the log cannot
// be aimed at another file through a hard link.
#include "tests/e2e/support/RunFolders.h"
#include "tests/e2e/support/ScratchFiles.h"
#include "tests/e2e/support/SystemState.h"
#include "tests/e2e/support/UnattendedSteps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

namespace e2e {
namespace unattended {
namespace {

const char kInstallBatch[] = "batch %TEMP%\\Brovalin\\install.bat for 72 mm";
const char kUninstallBatch[] = "batch %TEMP%Brovalin\\uninstall.bat for 72 mm";

// How the package's batch is changed for a case, right after its log line (before its work) or at its end.
enum class Edit { None, ExitBeforeItsWork, ExitAfterItsWork };

struct BatchOutcome {
    const char* name;
    const char* batch; // the package's batch that is changed
    Edit edit;
    int batchCode;
    const char* arguments;
    bool installedBefore;
    DWORD exitCode;
    bool installedAfter;
    const char* line; // a line the log must hold, %TEMP% standing for the run's own folder; nullptr: none
};
void PrintTo(const BatchOutcome& outcome, std::ostream* out) {
    *out << outcome.name;
}

const BatchOutcome kBatchOutcomes[] = {
    {"Install0AndInstalled", "install.bat", Edit::None, 0, "/install 72", false, kSuccess, true, nullptr},
    {"Install0AndNothingInstalled", "install.bat", Edit::ExitBeforeItsWork, 0, "/install 72", false,
     kActionFailed, false, "#B ended with exit code 0 but the driver for 72 mm is not installed"},
    {"Install3010AndInstalled", "install.bat", Edit::ExitAfterItsWork, 3010, "/install 72", false,
     kRestartRequired, true,
     "a restart of the computer completes the action (batch exit code 3010); the installer does not restart "
     "it"},
    {"Install1797AndNothing", "install.bat", Edit::ExitBeforeItsWork, 1797, "/install 72", false,
     kActionFailed, false, "#B ended with exit code 1797 but the driver for 72 mm is not installed"},
    {"Uninstall0AndTheDriverLeft", "uninstall.bat", Edit::ExitBeforeItsWork, 0, "/uninstall 72", true,
     kActionFailed, true,
     "#U ended with exit code 0 but the driver for 72 mm is still installed: most often a printer that uses "
     "it, or a print job, keeps it in use; remove the printer (or restart the computer) and uninstall again"},
};

class DeploymentResultTest : public UnattendedFixture, public ::testing::WithParamInterface<BatchOutcome> {
protected:
    // Adds "exit /b CODE" to the package's batch at its end, after its work.
    void MakeBatchEndWith(const std::string& batch, int exitCode) {
        std::string text;
        ASSERT_TRUE(ReadWholeFile(packageFile(batch), &text));
        ASSERT_TRUE(
            WriteWholeFile(packageFile(batch), text + "exit /b " + std::to_string(exitCode) + "\r\n"));
    }
    // Adds lines to the package's batch right after its log line.
    void InsertIntoBatch(const std::string& batch, const std::string& lines) {
        std::string text;
        ASSERT_TRUE(ReadWholeFile(packageFile(batch), &text));
        const size_t logLine = text.find("BROVALIN_FIXTURE_LOG%\" echo");
        ASSERT_NE(logLine, std::string::npos) << batch;
        text.insert(text.find('\n', logLine) + 1, lines);
        ASSERT_TRUE(WriteWholeFile(packageFile(batch), text));
    }
    std::string Expand(std::string line) const {
        for (const auto& [token, value] : {std::pair<std::string, std::string>{"#B", kInstallBatch},
                                           std::pair<std::string, std::string>{"#U", kUninstallBatch}}) {
            const size_t at = line.find(token);
            if (at != std::string::npos)
                line.replace(at, token.size(), value);
        }
        const size_t temp = line.find("%TEMP%");
        if (temp != std::string::npos)
            line.replace(temp, 6, LatestRunFolder(tempFolder()) + "\\");
        return line;
    }
};

TEST_P(DeploymentResultTest, ExitCodeSaysWhatIsTrueAfterTheBatch) {
    const BatchOutcome& outcome = GetParam();
    if (outcome.installedBefore) {
        ASSERT_NO_FATAL_FAILURE(PlaceInstalledDriver("72"));
    }
    if (outcome.edit == Edit::ExitBeforeItsWork) {
        ASSERT_NO_FATAL_FAILURE(MakeBatchFail(outcome.batch, outcome.batchCode));
    }
    if (outcome.edit == Edit::ExitAfterItsWork) {
        ASSERT_NO_FATAL_FAILURE(MakeBatchEndWith(outcome.batch, outcome.batchCode));
    }

    ObservedRun run;
    ASSERT_TRUE(RunToEnd({std::string(outcome.arguments) + " /quiet", logPath()}, &run));

    EXPECT_EQ(run.exitCode, outcome.exitCode);
    EXPECT_TRUE(run.windows.empty() && run.progressWindows.empty()) << WindowsText(run.windows);
    EXPECT_EQ(IsGpdInstalled("x64", "72"), outcome.installedAfter);
    EXPECT_EQ(FixtureLogLines().size(), 1u);
    const std::vector<std::string> log = LogLines(logPath());
    if (outcome.line != nullptr) {
        EXPECT_TRUE(HasLine(log, Expand(outcome.line))) << Expand(outcome.line) << "\nin\n"
                                                        << ::testing::PrintToString(TextsOf(log));
    }
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(TextOf(log.back()).rfind("exit code " + std::to_string(outcome.exitCode) + ": ", 0), 0u)
        << log.back();
}

std::string OutcomeName(const ::testing::TestParamInfo<BatchOutcome>& outcome) {
    return outcome.param.name;
}

INSTANTIATE_TEST_SUITE_P(Batches, DeploymentResultTest, ::testing::ValuesIn(kBatchOutcomes), OutcomeName);

// The batch's own words reach the log; a batch that writes far more than a pipe holds is never held up.
TEST_F(DeploymentResultTest, TheBatchsOutputIsLoggedAndAFloodOfItNeverStallsTheBatch) {
    ASSERT_NO_FATAL_FAILURE(InsertIntoBatch(
        "install.bat",
        "echo the driver store refused the package\r\n"
        "for /l %%i in (1,1,2500) do echo flood line %%i of the batch's output, padded to be long\r\n"
        "1>&2 echo written to the error output\r\n"));

    ObservedRun run;
    ASSERT_TRUE(RunToEnd({"/install 72 /quiet", logPath()}, &run));

    EXPECT_EQ(run.exitCode, kSuccess);
    EXPECT_TRUE(IsGpdInstalled("x64", "72"));
    const std::vector<std::string> texts = TextsOf(LogLines(logPath()));
    std::vector<std::string> output;
    std::copy_if(texts.begin(), texts.end(), std::back_inserter(output),
                 [](const std::string& text) { return text.rfind("batch output: ", 0) == 0; });
    ASSERT_EQ(output.size(), 201u) << ::testing::PrintToString(texts);
    EXPECT_EQ(output[0], "batch output: the driver store refused the package");
    EXPECT_EQ(output[1], "batch output: flood line 1 of the batch's output, padded to be long");
    EXPECT_NE(output[200].find(" more bytes not logged"), std::string::npos) << output[200];
}

TEST_F(DeploymentResultTest, AStrayWordIsRefusedWith1639AndNamedInTheLog) {
    ObservedRun run;
    ASSERT_TRUE(RunToEnd({"/install 72 /port USB 002 /quiet", logPath()}, &run));

    EXPECT_EQ(run.exitCode, kInvalidCommandLine);
    EXPECT_TRUE(run.windows.empty() && run.progressWindows.empty()) << WindowsText(run.windows);
    EXPECT_EQ(FixtureLogLines(), std::vector<std::string>{});
    EXPECT_FALSE(PathExists(stagingFolder()));
    const std::vector<std::string> log = LogLines(logPath());
    EXPECT_TRUE(HasLine(log,
                        "command line refused: Unexpected word \"002\": put a value with blanks in quotes, "
                        "and nothing but switches and their values"))
        << ::testing::PrintToString(TextsOf(log));
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(TextOf(log.back()), "exit code 1639: invalid command line");
}

// /passive on a refused line, or beside /?, means nobody may be there: no box, only the exit code.
TEST_F(DeploymentResultTest, RefusedLineOrHelpWithPassiveShowsNothingAndEnds) {
    const struct {
        const char* arguments;
        DWORD exitCode;
        const char* line;
    } cases[] = {
        {"/install 72mm /passive", kInvalidCommandLine,
         "command line refused: \"72mm\" is not a print-head width: use 48, 54, 56, 72, 80 or 104"},
        {"/? /passive", kSuccess, "usage asked for"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.arguments);
        ::DeleteFileA(logPath().c_str());
        ObservedRun run;
        ASSERT_TRUE(RunToEnd({test.arguments, logPath()}, &run));
        EXPECT_EQ(run.exitCode, test.exitCode);
        EXPECT_TRUE(run.windows.empty() && run.progressWindows.empty()) << WindowsText(run.windows);
        const std::vector<std::string> log = LogLines(logPath());
        EXPECT_TRUE(HasLine(log, test.line)) << ::testing::PrintToString(TextsOf(log));
        EXPECT_TRUE(HasLine(log, "usage not shown: /quiet or /passive"))
            << ::testing::PrintToString(TextsOf(log));
    }
}

// A log file that is a second name of another file would have the elevated program append to that file.
TEST_F(DeploymentResultTest, AHardLinkedLogIsRefusedWith1622AndItsTargetUnchanged) {
    const std::string target = JoinPath(scratchFolder(), "target.txt");
    const std::string original = "a file the program must not write to\r\n";
    ASSERT_TRUE(WriteWholeFile(target, original));
    ASSERT_TRUE(::CreateHardLinkA(logPath().c_str(), target.c_str(), nullptr)) << ::GetLastError();

    ObservedRun run;
    ASSERT_TRUE(RunToEnd({"/install 72 /quiet", logPath()}, &run));

    EXPECT_EQ(run.exitCode, kLogNotWritable);
    std::string content;
    ASSERT_TRUE(ReadWholeFile(target, &content));
    EXPECT_EQ(content, original);
    EXPECT_EQ(FixtureLogLines(), std::vector<std::string>{});
    EXPECT_FALSE(IsGpdInstalled("x64", "72"));
}

// A folder on the way that leads elsewhere: the file opened has another final path than the one given. Wine
// makes no junction of its own; run-e2e.sh makes a Unix symbolic link in the prefix, which Wine follows and
// whose final path it reports as the place it leads to.
TEST_F(DeploymentResultTest, ALogReachedThroughALinkOnTheWayIsRefusedWith1622) {
    const std::string linkedTemp = EnvironmentVariable("BROVALIN_E2E_LINKED_TEMP");
    if (linkedTemp.empty())
        GTEST_SKIP() << "no folder with a Unix link was prepared (BROVALIN_E2E_LINKED_TEMP)";
    const std::string throughLink = JoinPath(JoinPath(linkedTemp, "Brovalin"), "deploy.log");
    ExpectLogThroughLinkRefused(throughLink,
                                JoinPath(JoinPath(JoinPath(linkedTemp, ".."), "elsewhere"), "deploy.log"));
}

} // namespace
} // namespace unattended
} // namespace e2e
