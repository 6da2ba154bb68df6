// The batch's own scratch space is the run's folder, not the shared temporary folder (for SYSTEM that is
// C:\Windows\Temp, where any user can race what it writes): each batch sees TEMP and TMP as the folder the
// program staged under, without a final backslash, so %TEMP%\Brovalin is the staging folder, and starts with
// the staging folder as its current folder. The test's copy of the package has each batch say so.
#include "tests/e2e/support/RunFolders.h"
#include "tests/e2e/support/ScratchFiles.h"
#include "tests/e2e/support/SystemState.h"
#include "tests/e2e/support/UnattendedSteps.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace e2e {
namespace unattended {
namespace {

struct BatchRun {
    const char* name;
    const char* batch;
    RunMode mode;
};
void PrintTo(const BatchRun& run, std::ostream* out) {
    *out << run.name;
}

const BatchRun kBatchRuns[] = {
    {"InstallInteractive", "install.bat", RunMode::Interactive},
    {"InstallUnattended", "install.bat", RunMode::Unattended},
    {"UninstallUnattended", "uninstall.bat", RunMode::Unattended},
};

class BatchTempFolderTest : public UnattendedFixture, public ::testing::WithParamInterface<BatchRun> {
protected:
    // After the batch's log line: where it runs, and whether it finds itself at %TEMP%\Brovalin.
    void MakeBatchSayWhereItRuns(const std::string& batch) {
        std::string text;
        ASSERT_TRUE(ReadWholeFile(packageFile(batch), &text));
        const size_t logLine = text.find("BROVALIN_FIXTURE_LOG%\" echo");
        ASSERT_NE(logLine, std::string::npos) << batch;
        text.insert(text.find('\n', logLine) + 1,
                    ">>\"%BROVALIN_FIXTURE_LOG%\" echo TEMP=%TEMP% TMP=%TMP% CD=%CD%\n"
                    "if exist \"%TEMP%\\Brovalin\\%~nx0\" >>\"%BROVALIN_FIXTURE_LOG%\" echo %~nx0 is at "
                    "%%TEMP%%\\Brovalin\n");
        ASSERT_TRUE(WriteWholeFile(packageFile(batch), text));
    }
};

TEST_P(BatchTempFolderTest, SeesTempAsTheFolderItWasStagedUnder) {
    const BatchRun& run = GetParam();
    ASSERT_NO_FATAL_FAILURE(MakeBatchSayWhereItRuns(run.batch));
    std::string port = "USB001";
    DWORD exitCode = 1;
    if (std::string(run.batch) == "install.bat") {
        ASSERT_NO_FATAL_FAILURE(InstallAs(run.mode, {}, &port, &exitCode));
    } else {
        ASSERT_NO_FATAL_FAILURE(PlaceInstalledDriver("72"));
        ObservedRun observed;
        ASSERT_TRUE(RunToEnd({"/uninstall 72 /quiet", logPath()}, &observed));
        exitCode = observed.exitCode;
    }
    EXPECT_EQ(exitCode, 0u) << ::testing::PrintToString(TextsOf(LogLines(logPath())));

    EXPECT_TRUE(OneRunFolderIn(tempFolder()));
    const std::string runFolder = LatestRunFolder(tempFolder());
    const std::string staging = JoinPath(runFolder, "Brovalin");
    const std::vector<std::string> lines = FixtureLogLines();
    ASSERT_EQ(lines.size(), 3u) << ::testing::PrintToString(lines);
    EXPECT_EQ(lines[1], "TEMP=" + runFolder + " TMP=" + runFolder + " CD=" + staging);
    EXPECT_EQ(lines[2], std::string(run.batch) + " is at %TEMP%\\Brovalin");
}

INSTANTIATE_TEST_SUITE_P(Batches, BatchTempFolderTest, ::testing::ValuesIn(kBatchRuns),
                         [](const ::testing::TestParamInfo<BatchRun>& run) { return run.param.name; });

} // namespace
} // namespace unattended
} // namespace e2e
