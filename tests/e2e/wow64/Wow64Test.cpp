// The shipped 32-bit program on 64-bit Windows (WOW64), where only it can be seen: which command processor
// each batch gets, and which driver modules a package's batch finds staged for the machine. File-system
// redirection decides which command processor runs: it is off only for the start of an uninstall batch (which
// must reach the 64-bit system tools) and back on at once, so an install batch after it, on the reinstall
// path, still runs under the 32-bit command processor. (Where the system libraries come from, SysWOW64 also
// for setupapi, first loaded after an uninstall batch, MissingSystemLibraryTest shows: the program names the
// path it asked for.)
//
// The x86_64 build has no WOW64; these tests run in the test guest (tests/guest), whose Wine runs both.
#include "tests/e2e/support/InstallSteps.h"
#include "tests/e2e/support/ProgramKind.h"
#include "tests/e2e/support/ScratchFiles.h"
#include "tests/e2e/support/UnattendedSteps.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace e2e {
namespace wow64 {
namespace {

using unattended::Invocation;
using unattended::LogLines;
using unattended::ObservedRun;

constexpr DWORD kSuccess = 0;

struct BatchRun;

class Wow64Test : public unattended::UnattendedFixture, public ::testing::WithParamInterface<BatchRun> {
protected:
    void SetUp() override {
        UnattendedFixture::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        if (!IsThirtyTwoBitProgram(BuiltProgram()))
            GTEST_SKIP() << "the program under test is not the 32-bit build, and only it runs under WOW64 "
                            "(tests/guest runs it)";
        if (Wow64SystemFolder().empty())
            GTEST_SKIP() << "this Windows has no WOW64 (a 32-bit system)";
        LogArchitectureOfEachBatch();
    }

    // Each of the package's batches also writes which command processor runs it, as the system tells a
    // batch: PROCESSOR_ARCHITECTURE is the running cmd.exe's own; PROCESSOR_ARCHITEW6432, set only for a
    // 32-bit process on 64-bit Windows, is the machine's. And the install batch, as a package's would,
    // picks the driver modules for the machine from the staged folders and says which it found.
    void LogArchitectureOfEachBatch() {
        const std::string architectures = "cmd=%PROCESSOR_ARCHITECTURE% wow64=%PROCESSOR_ARCHITEW6432%";
        const std::string log = ">>\"" + architectureLog() + "\" echo ";
        const std::string pickModules =
            "set MACHINE=%PROCESSOR_ARCHITECTURE%\n"
            "if defined PROCESSOR_ARCHITEW6432 set MACHINE=%PROCESSOR_ARCHITEW6432%\n"
            "set FOUND=none\n"
            "if exist \"%~dp0%MACHINE%\\kovrel#MM#mm.dll\" set FOUND=%MACHINE%\n";
        AddAfterSetlocal("install.bat",
                         pickModules + log + "install " + architectures + " modules=%FOUND%\n");
        AddAfterSetlocal("uninstall.bat", log + "uninstall " + architectures + "\n");
    }

    void AddAfterSetlocal(const std::string& batch, const std::string& lines) {
        const std::string file = packageFile(batch);
        std::string text;
        ASSERT_TRUE(ReadWholeFile(file, &text)) << file;
        const size_t setlocal = text.find("setlocal");
        ASSERT_NE(setlocal, std::string::npos) << file;
        text.insert(text.find('\n', setlocal) + 1, lines);
        ASSERT_TRUE(WriteWholeFile(file, text)) << file;
    }

    std::string architectureLog() const { return JoinPath(scratchFolder(), "architecture.log"); }

    // The lines the batches wrote, in the order they ran.
    std::vector<std::string> BatchArchitectures() const {
        std::vector<std::string> lines = LogLines(architectureLog());
        for (std::string& line : lines)
            line.erase(line.find_last_not_of(' ') + 1);
        return lines;
    }

    void ExpectRun(const Invocation& invocation, DWORD exitCode) {
        ObservedRun run;
        ASSERT_TRUE(RunToEnd(invocation, &run));
        EXPECT_EQ(run.exitCode, exitCode) << invocation.arguments;
    }
};

// ---- Which command processor runs each batch ----

struct BatchRun {
    const char* name;
    const char* arguments;
    std::vector<std::string> installedBefore;
    // What each batch saw, in order.
    std::vector<std::string> batches;
};
void PrintTo(const BatchRun& run, std::ostream* out) {
    *out << run.arguments;
}

const char kInstallUnder32Bit[] = "install cmd=x86 wow64=AMD64 modules=AMD64";
const char kUninstallUnder64Bit[] = "uninstall cmd=AMD64 wow64=";

const BatchRun kBatchRuns[] = {
    {"FirstInstall", "/install 72 /quiet", {}, {kInstallUnder32Bit}},
    // The width's uninstall batch starts with redirection off; the install batch after it must find it on
    // again, as for a first install.
    {"Reinstall", "/install 72 /port COM2: /quiet", {"72"}, {kUninstallUnder64Bit, kInstallUnder32Bit}},
    {"Uninstall", "/uninstall 72 /quiet", {"72"}, {kUninstallUnder64Bit}},
    {"UninstallAll",
     "/uninstall all /quiet",
     {"72", "104"},
     std::vector<std::string>(6, kUninstallUnder64Bit)},
};

TEST_P(Wow64Test, InstallRunsUnder32BitAndUninstallUnder64BitCommandProcessor) {
    const BatchRun& batch = GetParam();
    for (const std::string& mm : batch.installedBefore)
        PlaceInstalledDriver(mm);
    ExpectRun(Invocation(batch.arguments, logPath()), kSuccess);
    EXPECT_EQ(BatchArchitectures(), batch.batches);
}

std::string RunName(const ::testing::TestParamInfo<BatchRun>& run) {
    return run.param.name;
}
INSTANTIATE_TEST_SUITE_P(Runs, Wow64Test, ::testing::ValuesIn(kBatchRuns), RunName);

// ---- Staging on 64-bit Windows ----

// The modules of the machine's architecture, which the package's install batch installs, are the package's
// AMD64 ones for this Windows version.
TEST_F(Wow64Test, StagingGivesTheInstallBatchTheAmd64Modules) {
    const install::ModuleSource source = install::ModuleSourceForThisWindows();
    ASSERT_FALSE(source.osFolder.empty()) << "a Windows version the package has no folder for";
    ExpectRun(Invocation("/install 72 /quiet", logPath()), kSuccess);
    EXPECT_EQ(BatchArchitectures(), std::vector<std::string>{kInstallUnder32Bit});
    for (const char* module : {"Brovalin", "kovrel", "pelvanto"}) {
        std::string staged;
        const std::string path = JoinPath(stagingFolder(), std::string("AMD64\\") + module + "72mm.dll");
        ASSERT_TRUE(ReadWholeFile(path, &staged)) << path;
        EXPECT_EQ(staged, source.osFolder + "\\AMD64\\" + module + ".dll") << path;
    }
}

} // namespace
} // namespace wow64
} // namespace e2e
