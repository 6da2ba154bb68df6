// The unattended log as an administrator reads it afterwards: a whole install line by line (version and
// command line, account, time zone, Windows, package folder, width and port, every file staged with its size,
// every driver module copied or missing, the batch with its exit code, the exit code last), each line stamped
// with the local time; an Uninstall All's OEM INF lines; and the deployment line an administrator starts
// with, from the install to the purge.
#include "app/version.h"
#include "tests/e2e/support/RunFolders.h"
#include "tests/e2e/support/ScratchFiles.h"
#include "tests/e2e/support/SystemState.h"
#include "tests/e2e/support/UnattendedSteps.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <winsvc.h>

#include <algorithm>
#include <regex>
#include <string>
#include <vector>

namespace e2e {
namespace unattended {
namespace {

constexpr char kPort[] = "USB002";
constexpr char kOtherInf[] = "oem60.inf";
constexpr char kOtherProvider[] = "Other Printers Ltd";
// The module left out of the package, so that the log shows one not found.
constexpr char kMissingModule[] = "kovrel";
const char* const kModules[] = {"Brovalin", "kovrel", "pelvanto"};

std::string ProductTypeName(unsigned productType) {
    switch (productType) {
    case VER_NT_WORKSTATION:
        return "workstation";
    case VER_NT_DOMAIN_CONTROLLER:
        return "domain controller";
    case VER_NT_SERVER:
        return "server";
    default:
        return "unknown";
    }
}

// What the program is shown: the same as this test program while no version is set for the program alone.
std::string WindowsVersionLine() {
    OSVERSIONINFOEXA version{};
    version.dwOSVersionInfoSize = sizeof version;
    ::GetVersionExA(reinterpret_cast<OSVERSIONINFOA*>(&version));
    return "Windows version " + std::to_string(version.dwMajorVersion) + "." +
           std::to_string(version.dwMinorVersion) + ", product type " + std::to_string(version.wProductType) +
           " (" + ProductTypeName(version.wProductType) + ")";
}

// The program's line about the Print Spooler, where it writes one. Wine's spooler service is set to start
// manually and is not running (Wine prints without it), which the program reports and does not wait for; on
// Windows the spooler runs and there is no line.
std::vector<std::string> SpoolerLines() {
    const SC_HANDLE manager = ::OpenSCManagerA(nullptr, nullptr, SC_MANAGER_CONNECT);
    const SC_HANDLE service =
        manager == nullptr ? nullptr
                           : ::OpenServiceA(manager, "Spooler", SERVICE_QUERY_STATUS | SERVICE_QUERY_CONFIG);
    SERVICE_STATUS status{};
    alignas(QUERY_SERVICE_CONFIGA) BYTE config[8192];
    DWORD needed = 0;
    const bool manualAndStopped =
        service != nullptr && ::QueryServiceStatus(service, &status) &&
        status.dwCurrentState == SERVICE_STOPPED &&
        ::QueryServiceConfigA(service, reinterpret_cast<QUERY_SERVICE_CONFIGA*>(config), sizeof config,
                              &needed) &&
        reinterpret_cast<QUERY_SERVICE_CONFIGA*>(config)->dwStartType == SERVICE_DEMAND_START;
    if (service != nullptr)
        ::CloseServiceHandle(service);
    if (manager != nullptr)
        ::CloseServiceHandle(manager);
    if (!manualAndStopped)
        return {};
    return {"print spooler: not running, and not set to start automatically: not waited for"};
}

size_t FileSize(const std::string& path) {
    std::string content;
    return ReadWholeFile(path, &content) ? content.size() : static_cast<size_t>(-1);
}

// Every line ends in CR LF and starts with the local time, between `before` and `after` and never earlier
// than the line before it.
::testing::AssertionResult StampedWithLocalTime(const std::string& path, const std::string& before,
                                                const std::string& after) {
    std::string content;
    if (!ReadWholeFile(path, &content) || content.empty())
        return ::testing::AssertionFailure() << "no log at " << path;
    const size_t lineFeeds = static_cast<size_t>(std::count(content.begin(), content.end(), '\n'));
    size_t crLfs = 0;
    for (size_t at = content.find("\r\n"); at != std::string::npos; at = content.find("\r\n", at + 2))
        ++crLfs;
    if (crLfs != lineFeeds || content.compare(content.size() - 2, 2, "\r\n") != 0)
        return ::testing::AssertionFailure() << "not every line ends in CR LF:\n" << content;
    static const std::regex stamp(R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3}  \S.*$)");
    std::string previous = before;
    for (const std::string& line : LogLines(path)) {
        if (!std::regex_match(line, stamp))
            return ::testing::AssertionFailure() << "no time stamp: " << line;
        const std::string time = line.substr(0, 23);
        if (time < previous || time > after)
            return ::testing::AssertionFailure()
                   << "time " << time << " is not between " << previous << " and " << after << ": " << line;
        previous = time;
    }
    return ::testing::AssertionSuccess();
}

// The texts, one per line, for failure messages.
std::string Listing(const std::vector<std::string>& texts) {
    std::string listing;
    for (const std::string& text : texts)
        listing += "\n  " + text;
    return listing;
}

class UnattendedLogTest : public UnattendedFixture {
protected:
    std::string stagedFile(const std::string& name) const { return JoinPath(stagingFolder(), name); }

    // A run that must show nothing and end with `exitCode`.
    void RunWithoutWindows(const Invocation& invocation, DWORD exitCode) {
        ObservedRun run;
        ASSERT_TRUE(RunToEnd(invocation, &run));
        EXPECT_EQ(run.exitCode, exitCode) << ArgumentsOf(invocation);
        EXPECT_TRUE(run.windows.empty() && run.progressWindows.empty())
            << ArgumentsOf(invocation) << ": " << WindowsText(run.windows);
    }
};

TEST_F(UnattendedLogTest, WholeInstallIsLoggedStepByStep) {
    const ScopedPort port(kPort);
    const install::ModuleSource source = install::ModuleSourceForThisWindows();
    ASSERT_FALSE(source.osFolder.empty()) << "Wine shows a Windows version the program has no modules for";
    const std::string missing = JoinPath(JoinPath(source.osFolder, source.architectures.front()),
                                         std::string(kMissingModule) + ".dll");
    ASSERT_TRUE(DeleteTree(packageFile(missing)));

    const Invocation install{std::string("/install 72 /port ") + kPort + " /quiet", logPath(), 2};
    const std::string before = LocalTimeText();
    ObservedRun run;
    ASSERT_TRUE(RunToEnd(install, &run));
    const std::string after = LocalTimeText();
    ASSERT_EQ(run.exitCode, 0u);

    EXPECT_TRUE(StampedWithLocalTime(logPath(), before, after));
    const std::vector<std::string> texts = TextsOf(LogLines(logPath()));

    // The run's own folder is made under the temporary folder with a random name: it is one folder, the one
    // on disk, and the comparison reads its random part as <random>. The batch's run time is the other part
    // that differs from run to run. The driver modules' folders and the batch are joined to the run's folder
    // with a separator of their own, after the one it ends in: the log gives each path as it was handed to
    // Windows, which reads the doubled one as one.
    std::string runFolder;
    ASSERT_TRUE(OneRunFolderIn(tempFolder(), &runFolder));
    const std::string randomRunFolder = tempFolder() + "\\Brovalin-<random>";
    const std::string temp = randomRunFolder + "\\";
    const std::string staging = randomRunFolder + "\\Brovalin";
    const std::string joinedStaging = temp + "\\Brovalin";
    const std::string launchPath = joinedStaging + "\\install.bat";
    char systemFolder[MAX_PATH];
    ASSERT_NE(::GetSystemDirectoryA(systemFolder, sizeof systemFolder), 0u);
    const std::string commandProcessor = std::string(systemFolder) + "\\cmd.exe";
    // Package files are named by the package folder's full path, as the run reads them.
    const std::string package = workFolder() + "\\Brovalin";
    std::vector<std::string> expected = {
        std::string("BrovalinPrintInstaller ") + BROVALIN_VERSION_TEXT + ", command line: \"" +
            programPath() + "\" " + ArgumentsOf(install),
        "account <name>, interactive desktop",
        "time zone <zone>",
        "driver package " + workFolder() + "\\Brovalin (beside the program)",
        // Wine keeps no owner or DACL: every file is its user's, which may change the package; an
        // administrator's own run is warned and goes on (as SYSTEM it would be refused).
        "warning: the driver package can be changed by an account other than an administrator (" +
            workFolder() +
            "\\Brovalin: <account> owns it, and so may change its permissions); a run as SYSTEM refuses it",
        WindowsVersionLine(),
    };
    for (const std::string& line : SpoolerLines())
        expected.push_back(line);
    for (const std::string& line : std::vector<std::string>{
             "driver for 72 mm before: not installed",
             "driver package's description file " + package + "\\Brovalin.gpd: version 1.0.0.1",
             std::string("install the driver for 72 mm on port ") + kPort,
             "temporary folder " + temp + " (this run's own)",
             "staging folder " + staging + ": created and held",
         })
        expected.push_back(line);
    const std::pair<const char*, std::string> templates[] = {{"install.bat", "install.bat"},
                                                             {"Brovalin.gpd", "Brovalin72mm.gpd"},
                                                             {"Brovalin.ini", "Brovalin72mm.ini"},
                                                             {"Brovalin.inf", "Brovalin72mm.inf"}};
    for (const auto& file : templates)
        expected.push_back("expanded " + package + "\\" + file.first + " into " + staging + "\\" +
                           file.second + ": " + std::to_string(FileSize(stagedFile(file.second))) +
                           " bytes written");
    expected.push_back("temporary folder " + temp + " (this run's own)");
    for (const std::string& architecture : source.architectures) {
        const std::string stagedModules = joinedStaging + "\\" + architecture;
        for (const char* module : kModules) {
            const std::string from =
                package + "\\" + source.osFolder + "\\" + architecture + "\\" + module + ".dll";
            const std::string to = stagedModules + "\\" + module + "72mm.dll";
            const std::string onDisk = JoinPath(JoinPath(stagingFolder(), architecture), module) + "72mm.dll";
            if (architecture == source.architectures.front() && std::string(module) == kMissingModule) {
                expected.push_back("driver module " + from + " not found in the package");
                EXPECT_FALSE(PathExists(onDisk)) << onDisk;
            } else {
                expected.push_back("driver module " + from + " copied to " + to);
                EXPECT_TRUE(PathExists(onDisk)) << onDisk;
            }
        }
    }
    // The command processor by its full path, and the line it is given.
    expected.push_back("batch " + launchPath + " for 72 mm started: \"" + commandProcessor +
                       "\" /d /v:off /c \"\"" + launchPath + "\"\"");
    expected.push_back("batch " + launchPath + " for 72 mm ended with exit code 0 after <run time>");
    expected.push_back("driver for 72 mm after: installed, version 1.0.0.1");
    expected.push_back("exit code 0: success");

    // Every random name in the log is the run folder's on disk.
    static const std::regex randomName(R"(\\Brovalin-[0-9a-f]{16}\\)");
    const std::string diskName = "\\" + runFolder.substr(tempFolder().size() + 1) + "\\";
    for (const std::string& text : texts) {
        for (std::sregex_iterator match(text.begin(), text.end(), randomName), end; match != end; ++match)
            EXPECT_EQ(match->str(), diskName) << text;
    }
    std::vector<std::string> seen = texts;
    static const std::regex runTime(R"((.* ended with exit code 0 after )\d+\.\d s)");
    // The account is the prefix's user; the zone the machine's, as an offset and a name.
    static const std::regex account(R"(account [^ ]+\\[^ ]+(, interactive desktop))");
    static const std::regex zone(R"(time zone UTC[+-]\d\d:\d\d( \(.+\))?)");
    static const std::regex owner(R"((: )[^ ]+\\[^ ]+ \(S-[0-9-]+\)( owns it))");
    for (std::string& text : seen) {
        text = std::regex_replace(text, randomName, "\\Brovalin-<random>\\");
        text = std::regex_replace(text, runTime, "$1<run time>");
        text = std::regex_replace(text, account, "account <name>$1");
        text = std::regex_replace(text, zone, "time zone <zone>");
        text = std::regex_replace(text, owner, "$1<account>$2");
    }
    EXPECT_EQ(seen, expected) << "log:" << Listing(texts) << "\nexpected:" << Listing(expected);
}

TEST_F(UnattendedLogTest, UninstallAllLogsEveryBatchAndEveryOemInfRemovedOrKept) {
    ASSERT_NO_FATAL_FAILURE(PlaceInstalledDriver("72"));
    ASSERT_TRUE(WriteInf(kOtherInf, kOtherProvider));

    ObservedRun run;
    ASSERT_TRUE(RunToEnd({"/uninstall all /quiet", logPath()}, &run));
    ASSERT_EQ(run.exitCode, 0u);
    EXPECT_EQ(OemInfNames(), std::vector<std::string>{kOtherInf});

    const std::vector<std::string> texts = TextsOf(LogLines(logPath()));
    std::vector<std::string> infs;
    size_t batchesEnded = 0;
    for (const std::string& text : texts) {
        if (text.rfind("OEM INF ", 0) == 0)
            infs.push_back(text);
        if (text.find(" ended with exit code 0 after ") != std::string::npos)
            ++batchesEnded;
    }
    std::sort(infs.begin(), infs.end());
    EXPECT_EQ(infs,
              (std::vector<std::string>{"OEM INF oem60.inf, provider \"Other Printers Ltd\": kept",
                                        "OEM INF oem72.inf, provider \"Brovalin System ApS\": removed"}))
        << "log:" << Listing(texts);
    EXPECT_EQ(batchesEnded, 6u) << "log:" << Listing(texts);
    EXPECT_TRUE(HasLine(LogLines(logPath()), "uninstall the drivers of all widths"))
        << "log:" << Listing(texts);
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.back(), "exit code 0: success");
}

// ---- The deployment line, as an administrator first runs it ----

constexpr char kLogFolder[] = "C:\\logs";
constexpr char kLogFile[] = "C:\\logs\\b.log";

TEST_F(UnattendedLogTest, DeploymentLineInstallsReportsStatusAndUninstallsAll) {
    // The log's folder is the administrator's, made anew for the test and taken away at its end.
    ASSERT_TRUE(DeleteTree(kLogFolder) && CreateFolders(kLogFolder));
    struct RemoveLogFolder {
        ~RemoveLogFolder() { EXPECT_TRUE(DeleteTree(kLogFolder)); }
    } const removeLogFolder;
    ASSERT_TRUE(WriteInf(kOtherInf, kOtherProvider));

    const Invocation install{"/install 72 /port USB001 /quiet", kLogFile};
    ASSERT_EQ(ArgumentsOf(install), "/install 72 /port USB001 /quiet /log C:\\logs\\b.log");
    ASSERT_NO_FATAL_FAILURE(RunWithoutWindows(install, 0));
    EXPECT_EQ(InstalledWidths(), std::vector<std::string>{"72"});
    EXPECT_EQ(OemInfNames(), (std::vector<std::string>{kOtherInf, "oem72.inf"}));

    // Every staged file is named in the log, with the batch's exit code. A path's doubled separator (see the
    // whole install's log) is read as one, as Windows reads it.
    std::vector<std::string> texts = TextsOf(LogLines(kLogFile));
    for (std::string& text : texts) {
        for (size_t at = text.find("\\\\", 1); at != std::string::npos; at = text.find("\\\\", at))
            text.erase(at, 1);
    }
    const auto logged = [&texts](const std::string& part) {
        return std::any_of(texts.begin(), texts.end(),
                           [&part](const std::string& text) { return text.find(part) != std::string::npos; });
    };
    const std::vector<std::pair<std::string, std::string>> staged = install::SnapshotTree(stagingFolder());
    ASSERT_FALSE(staged.empty());
    for (const auto& file : staged) {
        const std::string path = JoinPath(stagingFolder(), file.first);
        EXPECT_TRUE(logged(" into " + path + ": " + std::to_string(file.second.size()) + " bytes written") ||
                    logged(" copied to " + path))
            << path << " is not in the log:" << Listing(texts);
    }
    EXPECT_TRUE(logged("\\Brovalin\\install.bat for 72 mm ended with exit code 0 after ")) << Listing(texts);
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.back(), "exit code 0: success");

    ASSERT_NO_FATAL_FAILURE(RunWithoutWindows({"/status 72"}, 0));

    ASSERT_NO_FATAL_FAILURE(RunWithoutWindows({"/uninstall all /quiet"}, 0));
    EXPECT_EQ(InstalledWidths(), std::vector<std::string>{});
    EXPECT_EQ(OemInfNames(), std::vector<std::string>{kOtherInf});

    ASSERT_NO_FATAL_FAILURE(RunWithoutWindows({"/status 72 /quiet", kLogFile}, 1));
}

} // namespace
} // namespace unattended
} // namespace e2e
