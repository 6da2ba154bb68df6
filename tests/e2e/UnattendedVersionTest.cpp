// /status with versions, an upgrade through it, /status all, and the Group Policy example script run by the
// command processor: detection that tells an older driver from a current one.
#include "tests/e2e/support/ScratchFiles.h"
#include "tests/e2e/support/SystemState.h"
#include "tests/e2e/support/UnattendedSteps.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace e2e {
namespace unattended {
namespace {

constexpr DWORD kOtherVersion = 2; // installed, older than asked for
constexpr DWORD kNewerInstalledStatus = 3;
constexpr DWORD kNewerInstalled = 1638;
// The sample package's version, and the one a newer package carries.
constexpr char kPackageVersion[] = "1.0.0.1";
constexpr char kNewerVersion[] = "1.0.0.2";

std::string ExamplesFolder() {
    const std::string configured = EnvironmentVariable("BROVALIN_E2E_EXAMPLES");
    return ToWindowsPath(configured.empty() ? BROVALIN_E2E_DEFAULT_EXAMPLES : configured);
}

std::string InstalledGpd(const std::string& mm) {
    return JoinPath(SpoolerDriverFolder("x64"), "Brovalin" + mm + "mm.gpd");
}

class UnattendedVersionTest : public UnattendedFixture {
protected:
    // The exit code of one /status (or other) run of the program under test, with the test's log.
    DWORD ExitCodeOf(const std::string& arguments) {
        ObservedRun run;
        EXPECT_TRUE(RunToEnd({arguments + " /quiet", logPath()}, &run)) << arguments;
        EXPECT_EQ(WindowsText(run.windows), "no windows") << arguments;
        return run.exitCode;
    }

    // Gives a package's description template another version line: a release of the maker.
    static ::testing::AssertionResult SetPackageVersion(const std::string& package,
                                                        const std::string& version) {
        const std::string file = JoinPath(package, "Brovalin.gpd");
        std::string text;
        if (!ReadWholeFile(file, &text))
            return ::testing::AssertionFailure() << "cannot read " << file;
        const std::string line = std::string("*GPDFileVersion: \"") + kPackageVersion + "\"";
        const size_t at = text.find(line);
        if (at == std::string::npos)
            return ::testing::AssertionFailure() << file << " has no line " << line;
        // No version: the line goes, with its line end.
        if (version.empty())
            text.erase(at, text.find('\n', at) + 1 - at);
        else
            text.replace(at, line.size(), "*GPDFileVersion: \"" + version + "\"");
        return WriteWholeFile(file, text) ? ::testing::AssertionSuccess()
                                          : ::testing::AssertionFailure() << "cannot write " << file;
    }

    // A copy of the sample package at the newer version, as the maker's next release.
    std::string MakeNewerPackage() {
        const std::string package = JoinPath(JoinPath(scratchFolder(), "newer"), "Brovalin");
        EXPECT_TRUE(CopyTree(JoinPath(workFolder(), "Brovalin"), package));
        EXPECT_TRUE(SetPackageVersion(package, kNewerVersion));
        return package;
    }
};

// An older driver installed and a newer package: /status tells 2 against the package (and its version), the
// install replaces the driver, and /status then tells 0.
TEST_F(UnattendedVersionTest, StatusTellsAnOlderDriverAndAnUpgradeMakesItCurrent) {
    const std::string current = JoinPath(workFolder(), "Brovalin");
    const std::string newer = MakeNewerPackage();
    EXPECT_EQ(ExitCodeOf("/status 72 /version 1.0.0.1"), kNotInstalled);
    EXPECT_EQ(ExitCodeOf("/status 72 /package \"" + newer + "\""), kNotInstalled);
    ASSERT_EQ(ExitCodeOf("/install 72"), kSuccess);

    EXPECT_EQ(ExitCodeOf("/status 72 /version 1.0.0.1"), kSuccess);
    EXPECT_EQ(ExitCodeOf("/status 72 /version 1.0.0.1.0"), kSuccess);
    EXPECT_EQ(ExitCodeOf("/status 72 /version 1.0.0.2"), kOtherVersion);
    EXPECT_EQ(ExitCodeOf("/status 72 /package \"" + current + "\""), kSuccess);
    EXPECT_EQ(ExitCodeOf("/status 72 /package \"" + newer + "\""), kOtherVersion);
    EXPECT_EQ(ExitCodeOf("/status 80 /package \"" + newer + "\""), kNotInstalled);

    ASSERT_EQ(ExitCodeOf("/install 72 /package \"" + newer + "\""), kSuccess);
    EXPECT_EQ(ExitCodeOf("/status 72 /package \"" + newer + "\""), kSuccess);
    EXPECT_EQ(ExitCodeOf("/status 72 /version 1.0.0.2"), kSuccess);
    std::string installed;
    ASSERT_TRUE(ReadWholeFile(InstalledGpd("72"), &installed));
    EXPECT_NE(installed.find("*GPDFileVersion: \"1.0.0.2\""), std::string::npos) << installed;

    EXPECT_EQ(LinesStartingWith(logPath(), "driver for 72 mm after: "),
              (std::vector<std::string>{"driver for 72 mm after: installed, version 1.0.0.1",
                                        "driver for 72 mm after: replaced 1.0.0.1 with 1.0.0.2"}));
    const std::vector<std::string> answers = LinesStartingWith(logPath(), "driver for 72 mm is installed");
    ASSERT_FALSE(answers.empty());
    EXPECT_EQ(answers[4], "driver for 72 mm is installed, version 1.0.0.1, older than the package's version, "
                          "1.0.0.2");
}

// A share left at an old package meets a till with a newer driver: /status says 3 (nothing to upgrade), the
// install refuses with 1638 and runs nothing, and only /allowdowngrade installs the older version.
TEST_F(UnattendedVersionTest, AnOlderPackageDoesNotReplaceANewerDriverUnlessAllowed) {
    const std::string current = JoinPath(workFolder(), "Brovalin");
    const std::string newer = MakeNewerPackage();
    ASSERT_EQ(ExitCodeOf("/install 72 /package \"" + newer + "\""), kSuccess);
    const size_t batchRuns = FixtureLogLines().size();

    EXPECT_EQ(ExitCodeOf("/status 72 /package \"" + current + "\""), kNewerInstalledStatus);
    EXPECT_EQ(ExitCodeOf("/status 72 /version 1.0.0.1"), kNewerInstalledStatus);
    EXPECT_EQ(ExitCodeOf("/install 72"), kNewerInstalled);
    EXPECT_EQ(FixtureLogLines().size(), batchRuns) << "a batch ran";
    std::string installed;
    ASSERT_TRUE(ReadWholeFile(InstalledGpd("72"), &installed));
    EXPECT_NE(installed.find("*GPDFileVersion: \"1.0.0.2\""), std::string::npos) << installed;
    EXPECT_EQ(
        LinesStartingWith(logPath(), "the installed driver for 72 mm"),
        (std::vector<std::string>{"the installed driver for 72 mm, version 1.0.0.2, is newer than the "
                                  "package's, version 1.0.0.1: nothing was done; /allowdowngrade installs "
                                  "the older version"}));

    ASSERT_EQ(ExitCodeOf("/install 72 /allowdowngrade"), kSuccess);
    EXPECT_GT(FixtureLogLines().size(), batchRuns);
    EXPECT_EQ(ExitCodeOf("/status 72 /package \"" + current + "\""), kSuccess);
    EXPECT_EQ(LinesStartingWith(logPath(), "driver for 72 mm after: ").back(),
              "driver for 72 mm after: replaced 1.0.0.2 with 1.0.0.1 (a downgrade)");
}

// A package whose description file has no version line: the bytes it would install decide.
TEST_F(UnattendedVersionTest, WithoutAVersionLineTheBytesDecide) {
    const std::string current = JoinPath(workFolder(), "Brovalin");
    const std::string newer = MakeNewerPackage();
    ASSERT_TRUE(SetPackageVersion(current, ""));
    ASSERT_EQ(ExitCodeOf("/install 72"), kSuccess);
    EXPECT_EQ(ExitCodeOf("/status 72 /package \"" + current + "\""), kSuccess);
    EXPECT_EQ(ExitCodeOf("/status 72 /package \"" + newer + "\""), kOtherVersion);
    EXPECT_EQ(
        LinesStartingWith(logPath(), "driver for 72 mm is installed"),
        (std::vector<std::string>{
            "driver for 72 mm is installed; its description file has no version line; byte for byte the "
            "description file the package would install",
            "driver for 72 mm is installed; its description file has no version line; not the description "
            "file the package would install (compared byte for byte)"}));
}

// Every width in one answer: installed ones as asked give 0, one that differs 2, none 1.
TEST_F(UnattendedVersionTest, StatusAllAnswersForEveryWidth) {
    EXPECT_EQ(ExitCodeOf("/status all"), kNotInstalled);
    EXPECT_EQ(ExitCodeOf("/status all /version 1.0"), kNotInstalled);
    ASSERT_NO_FATAL_FAILURE(PlaceInstalledDriver("72")); // version 1.0
    ASSERT_NO_FATAL_FAILURE(PlaceInstalledDriver("104"));
    EXPECT_EQ(ExitCodeOf("/status all"), kSuccess);
    EXPECT_EQ(ExitCodeOf("/status all /version 1.0.0"), kSuccess);
    EXPECT_EQ(ExitCodeOf("/status all /version 1.0.0.1"), kOtherVersion);
    EXPECT_EQ(ExitCodeOf("/status ALL /package \"" + JoinPath(workFolder(), "Brovalin") + "\""),
              kOtherVersion);

    const std::vector<std::string> lastRun = LinesStartingWith(logPath(), "driver for ");
    ASSERT_GE(lastRun.size(), 6u);
    EXPECT_EQ(std::vector<std::string>(lastRun.end() - 6, lastRun.end()),
              (std::vector<std::string>{
                  "driver for 48 mm is not installed",
                  "driver for 54 mm is not installed",
                  "driver for 56 mm is not installed",
                  "driver for 72 mm is installed, version 1.0, older than the package's version, 1.0.0.1",
                  "driver for 80 mm is not installed",
                  "driver for 104 mm is installed, version 1.0, older than the package's version, 1.0.0.1",
              }));
}

// The Group Policy example, run by the command processor from the share folder that holds it, the program
// and the package: it installs, leaves a current driver alone, upgrades when the share has a newer package,
// and a log share it cannot reach does not stop the install.
TEST_F(UnattendedVersionTest, TheShareScriptInstallsLeavesACurrentDriverAndUpgrades) {
    std::string script;
    ASSERT_TRUE(ReadWholeFile(JoinPath(ExamplesFolder(), "install-from-share.cmd"), &script));
    const std::string logs = JoinPath(scratchFolder(), "logs");
    const std::string logsLine = "set \"LOGS=\\\\server\\logs\"";
    const size_t at = script.find(logsLine);
    ASSERT_NE(at, std::string::npos) << "the script sets no LOGS";
    const std::string shareScript = JoinPath(workFolder(), "install-from-share.cmd");
    const auto runScript = [&](const std::string& logShare) {
        std::string text = script;
        text.replace(at, logsLine.size(), "set \"LOGS=" + logShare + "\"");
        EXPECT_TRUE(WriteWholeFile(shareScript, text));
        Invocation run{"/c \"\"" + shareScript + "\" 72\""};
        run.program = JoinPath(SystemFolder(), "cmd.exe");
        ObservedRun observed;
        EXPECT_TRUE(RunToEnd(run, &observed));
        return observed.exitCode;
    };
    const auto batchRuns = [&] { return FixtureLogLines().size(); };

    // First install, with the log share out of reach: the install logs locally instead.
    EXPECT_EQ(runScript(JoinPath(scratchFolder(), "no-such-share")), kSuccess);
    EXPECT_EQ(InstalledWidths(), (std::vector<std::string>{"72"}));
    const size_t afterFirst = batchRuns();
    EXPECT_EQ(afterFirst, 1u);

    // Current: nothing is run.
    ASSERT_TRUE(CreateFolders(logs));
    EXPECT_EQ(runScript(logs), kSuccess);
    EXPECT_EQ(batchRuns(), afterFirst);

    // The share gets the newer package: the old driver is replaced.
    ASSERT_TRUE(SetPackageVersion(JoinPath(workFolder(), "Brovalin"), kNewerVersion));
    EXPECT_EQ(runScript(logs), kSuccess);
    EXPECT_GT(batchRuns(), afterFirst);
    std::string installed;
    ASSERT_TRUE(ReadWholeFile(InstalledGpd("72"), &installed));
    EXPECT_NE(installed.find("*GPDFileVersion: \"1.0.0.2\""), std::string::npos) << installed;
    const std::vector<std::string> shareLogs = ListFolder(logs);
    ASSERT_EQ(shareLogs.size(), 1u);
    EXPECT_EQ(LinesStartingWith(JoinPath(logs, shareLogs[0]), "driver for 72 mm after: "),
              (std::vector<std::string>{"driver for 72 mm after: replaced 1.0.0.1 with 1.0.0.2"}));
}

} // namespace
} // namespace unattended
} // namespace e2e
