// /status with versions: the command line read and run against the fakes, answered as exit codes, with the
// log lines that name the versions.
#include "core/unattended/UnattendedExitCodes.h"
#include "core/unattended/UnattendedRequest.h"
#include "core/unattended/UnattendedRun.h"
#include "tests/unit/fakes/FakeSystem.h"
#include "tests/unit/fakes/KeptLog.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

using Arguments = std::vector<std::string>;
using Lines = std::vector<std::string>;

// The package's template and what its install leaves in the spooler's folder for 72 mm: the expansion, with
// CR LF line ends.
const char kTemplate102[] = "*GPDFileVersion: \"1.0.0.2\"\n*ModelName: \"Brovalin #MM# mm\"\n";
// The older of two installed versions. The last part alone differs, so it has to take part in the
// comparison.
const char kInstalled101[] = "*GPDFileVersion: \"1.0.0.1\"\r\n*ModelName: \"Brovalin 72 mm\"\r\n";
// Exactly what kTemplate102 turns into for 72 mm: #MM# filled in and each LF made CR LF.
const char kInstalled102[] = "*GPDFileVersion: \"1.0.0.2\"\r\n*ModelName: \"Brovalin 72 mm\"\r\n";
// Without a version line there is no order to go by, only whether the bytes are the same. This
// template and the text below are a matching pair: the comparison must use the expansion, since
// the raw template differs from the installed file in both the width and the line ends.
const char kTemplateUnversioned[] = "*ModelName: \"Brovalin #MM# mm\"\n";
const char kInstalledUnversioned[] = "*ModelName: \"Brovalin 72 mm\"\r\n";
const char kPackage[] = "C:\\Deploy\\Brovalin";
// A description file of version 1.0.0.2 that another program holds open without sharing it.
const char kHeld102[] = "held: *GPDFileVersion: \"1.0.0.2\"\r\n";

// The width is in the file's name, so each width is installed, held or removed independently of
// the others.
std::string SpoolerFile(const std::string& mm) {
    return "C:\\Windows\\system32\\spool\\drivers\\X64\\3\\Brovalin" + mm + "mm.gpd";
}

// Runs a command line from its text to its exit code, through the real parser and the real run,
// with only the system replaced. The log is kept so that a test can compare the lines as well as
// the code.
class StatusVersions : public ::testing::Test {
protected:
    // The exit code of the whole line, as the program answers it: 1639 for a refused line, else the run's.
    int Run(const Arguments& arguments) {
        // A refused line ends here, before the system is touched, which is why the bad forms in
        // the table need no files.
        const UnattendedRequest request = ParseCommandLine(arguments);
        if (!request.valid)
            return kExitInvalidCommandLine;
        UnattendedInstallerUi ui(log, nullptr);
        // Neither administrative rights nor a package found beside the program are needed.
        return RunUnattendedAction(request, UnattendedStart(), system, ui, log);
    }

    // The log's lines about drivers and the package.
    Lines Answers() const {
        Lines answers;
        for (const std::string& line : lines) {
            // True only when the line begins with the prefix: searching backwards from position 0
            // can match nowhere else. It takes both the lines for a width and the one for the
            // package.
            if (line.rfind("driver ", 0) == 0)
                answers.push_back(line);
        }
        return answers;
    }

    // Declared before system, which holds a reference to it; kept likewise comes before the two
    // references into it.
    Transcript transcript;
    FakeSystem system{transcript};
    KeptLog kept;
    Lines& lines = kept.lines;
    InstallLog& log = kept.log;
};

TEST_F(StatusVersions, ExitCodesOfTheStatusForms) {
    const std::string package = std::string(kPackage) + "\\Brovalin.gpd";
    const struct {
        const char* what;
        Arguments arguments;
        // An empty description is still an installed file: plain status answers 0 for it. To leave
        // a width uninstalled, leave it out of the map.
        std::map<std::string, std::string> installed; // width -> description file in the spooler's folder
        const char* packageTemplate;                  // nullptr: no package there
        int exitCode;
    } cases[] = {
        {"plain, not installed", {"/status", "72"}, {}, nullptr, 1},
        {"plain, installed", {"/status", "72"}, {{"72", kInstalled101}}, nullptr, 0},
        {"plain, installed without a version", {"/status", "72"}, {{"72", ""}}, nullptr, 0},
        {"version, the same", {"/status", "72", "/version", "1.0.0.1"}, {{"72", kInstalled101}}, nullptr, 0},
        {"version, the same with a zero more",
         {"/status", "72", "/version", "1.0.0.1.0"},
         {{"72", kInstalled101}},
         nullptr,
         0},
        {"version, a newer one asked for",
         {"/status", "72", "/version", "1.0.0.2"},
         {{"72", kInstalled101}},
         nullptr,
         2},
        {"version, an older one asked for",
         {"/status", "72", "/version", "1.0"},
         {{"72", kInstalled101}},
         nullptr,
         3},
        {"version, installed held by another program",
         {"/status", "72", "/version", "1.0.0.2"},
         {{"72", kHeld102}},
         nullptr,
         1603},
        {"plain, installed held by another program", {"/status", "72"}, {{"72", kHeld102}}, nullptr, 0},
        {"version, not installed", {"/status", "72", "/version", "1.0.0.2"}, {}, nullptr, 1},
        {"version, installed without a version line",
         {"/status", "72", "/version", "1.0"},
         {{"72", kInstalledUnversioned}},
         nullptr,
         2},
        {"package, older installed",
         {"/status", "72", "/package", kPackage},
         {{"72", kInstalled101}},
         kTemplate102,
         2},
        {"package, current",
         {"/status", "72", "-PACKAGE", "C:\\Deploy\\Brovalin\\"},
         {{"72", kInstalled102}},
         kTemplate102,
         0},
        {"package, newer installed",
         {"/status", "72", "/package", kPackage},
         {{"72", kInstalled102}},
         "*GPDFileVersion: \"1.0.0.1\"\n",
         3},
        {"package, installed held by another program",
         {"/status", "72", "/package", kPackage},
         {{"72", kHeld102}},
         kTemplate102,
         1603},
        {"package held by another program",
         {"/status", "72", "/package", kPackage},
         {{"72", kInstalled102}},
         kHeld102,
         1603},
        {"package, not installed", {"/status", "72", "/package", kPackage}, {}, kTemplate102, 1},
        {"package without a version, the same bytes",
         {"/status", "72", "/package", kPackage},
         {{"72", kInstalledUnversioned}},
         kTemplateUnversioned,
         0},
        {"package without a version, other bytes",
         {"/status", "72", "/package", kPackage},
         {{"72", kInstalled101}},
         kTemplateUnversioned,
         2},
        {"installed without a version, package with one",
         {"/status", "72", "/package", kPackage},
         {{"72", kInstalledUnversioned}},
         kTemplate102,
         2},
        {"package missing, installed",
         {"/status", "72", "/package", kPackage},
         {{"72", kInstalled102}},
         nullptr,
         1603},
        {"package missing, not installed", {"/status", "72", "/package", kPackage}, {}, nullptr, 1},
        {"all, none installed", {"/status", "all"}, {}, nullptr, 1},
        {"all, one installed", {"/STATUS", "ALL"}, {{"80", ""}}, nullptr, 0},
        {"all with a version, every installed one as asked",
         {"/status", "all", "/version", "1.0.0.2"},
         {{"72", kInstalled102}, {"104", kInstalled102}},
         nullptr,
         0},
        {"all with a version, one older",
         {"/status", "all", "/version", "1.0.0.2"},
         {{"72", kInstalled102}, {"104", kInstalled101}},
         nullptr,
         2},
        {"all with a version, one newer, one the same",
         {"/status", "all", "/version", "1.0.0.1"},
         {{"72", kInstalled102}, {"104", kInstalled101}},
         nullptr,
         3},
        {"all with a version, one newer, one older",
         {"/status", "all", "/version", "1.0.0.2"},
         {{"48", kInstalled101}, {"72", "*GPDFileVersion: \"1.0.0.3\"\r\n"}},
         nullptr,
         2},
        {"all with a version, one older, one held",
         {"/status", "all", "/version", "1.0.0.2"},
         {{"48", kInstalled101}, {"72", kHeld102}},
         nullptr,
         1603},
        {"all with a package, one older",
         {"/status", "all", "/package", kPackage},
         {{"48", kInstalled101}, {"72", kInstalled102}},
         kTemplate102,
         2},
        {"all with a package, none installed", {"/status", "all", "/package", kPackage}, {}, kTemplate102, 1},
        // Bad forms.
        {"version without a value", {"/status", "72", "/version"}, {}, nullptr, 1639},
        {"version before a switch", {"/status", "72", "/version", "/quiet"}, {}, nullptr, 1639},
        {"version with letters", {"/status", "72", "/version", "1.0b"}, {}, nullptr, 1639},
        {"version with an empty part", {"/status", "72", "/version", "1..0"}, {}, nullptr, 1639},
        {"version ending in a dot", {"/status", "72", "/version", "1.0."}, {}, nullptr, 1639},
        {"version empty", {"/status", "72", "/version", ""}, {}, nullptr, 1639},
        {"version with install", {"/install", "72", "/version", "1.0"}, {}, nullptr, 1639},
        {"version with uninstall", {"/uninstall", "72", "/version", "1.0"}, {}, nullptr, 1639},
        {"version with uninstall all", {"/version", "1.0", "/uninstall", "all"}, {}, nullptr, 1639},
        {"version without an action", {"/version", "1.0"}, {}, nullptr, 1639},
        {"version twice", {"/status", "72", "/version", "1", "/version", "1"}, {}, nullptr, 1639},
        {"package with version",
         {"/status", "72", "/package", kPackage, "/version", "1.0"},
         {},
         kTemplate102,
         1639},
        {"package not named Brovalin", {"/status", "72", "/package", "C:\\Deploy"}, {}, nullptr, 1639},
        {"all with install", {"/install", "all"}, {}, nullptr, 1639},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.what);
        // All the cases run on one fake, so every width is cleared first, not only those this case
        // installs; a file left from the case before would change the answers for "all".
        for (const char* mm : {"48", "54", "56", "72", "80", "104"}) {
            system.DeleteFromDisk(SpoolerFile(mm));
            // A hold set by an earlier case is ended too, so that the same path can be read again
            // when the next case puts a file there.
            system.LetGoElsewhere(SpoolerFile(mm));
        }
        // The package gets the same treatment, because the cases with no template rely on its file
        // being absent.
        system.DeleteFromDisk(package);
        system.LetGoElsewhere(package);
        // Used for both the installed files and the package, so either can be the one that is
        // held.
        const auto put = [&](const std::string& path, const std::string& content) {
            system.AddFile(path, content);
            // The text itself is the mark: a row asks for a held file by giving kHeld102. Its
            // "held: " beginning keeps it different from the ordinary text of the same version.
            if (content == kHeld102)
                system.HoldElsewhere(path, FakeSystem::Hold::NoSharing);
        };
        for (const auto& [mm, content] : test.installed)
            put(SpoolerFile(mm), content);
        // A null pointer means that no package file exists, which is not the same as an empty one.
        if (test.packageTemplate != nullptr)
            put(package, test.packageTemplate);
        EXPECT_EQ(Run(test.arguments), test.exitCode);
    }
}

// Five runs on one set of files, each with its own log. Between them they cover every wording for
// a width: older, the same, newer, not installed, without a version line and unreadable.
TEST_F(StatusVersions, TheLogNamesEachWidthsStateAndVersion) {
    system.AddFile(SpoolerFile("48"), kInstalled101);
    system.AddFile(SpoolerFile("72"), kInstalled102);
    system.AddFile(SpoolerFile("80"), "*GPDFileVersion: \"1.0.0.3\"\r\n");
    system.AddFile(SpoolerFile("104"), kInstalledUnversioned);
    system.AddFile(std::string(kPackage) + "\\Brovalin.gpd", kTemplate102);
    EXPECT_EQ(Run({"/status", "all", "/package", kPackage}), kExitOlderVersion);
    // The order is part of the expectation: the package first, then the widths from the smallest
    // to the largest, with those not installed in their places.
    EXPECT_EQ(Answers(),
              (Lines{
                  "driver package description file C:\\Deploy\\Brovalin\\Brovalin.gpd: version 1.0.0.2",
                  "driver for 48 mm is installed, version 1.0.0.1, older than the package's version, "
                  "1.0.0.2",
                  "driver for 54 mm is not installed",
                  "driver for 56 mm is not installed",
                  "driver for 72 mm is installed, version 1.0.0.2, the package's version",
                  "driver for 80 mm is installed, version 1.0.0.3, newer than the package's version, "
                  "1.0.0.2",
                  "driver for 104 mm is installed; its description file has no version line; not the "
                  "description file the package would install (compared byte for byte)",
              }));
    // The exit code is the last thing logged, so it can be read at the end of a log without
    // looking through the rest.
    EXPECT_EQ(lines.back(), "exit code 2: installed, older than asked for: an upgrade is due (/status)");

    // The log grows from run to run. It is emptied before each one, or Answers would return the
    // lines of the earlier runs as well.
    lines.clear();
    EXPECT_EQ(Run({"/status", "72", "/version", "1.0.0.10"}), kExitOlderVersion);
    EXPECT_EQ(Answers(),
              (Lines{"driver for 72 mm is installed, version 1.0.0.2, older than the version asked "
                     "for, 1.0.0.10"}));
    lines.clear();
    // Another program holds the installed file: which version is there cannot be told, and the log says why.
    system.HoldElsewhere(SpoolerFile("72"), FakeSystem::Hold::NoSharing);
    // The held file does hold the version asked for, but since it cannot be read the answer is a
    // failure, neither a match nor an upgrade.
    EXPECT_EQ(Run({"/status", "72", "/version", "1.0.0.2"}), kExitActionFailed);
    EXPECT_EQ(Answers(),
              (Lines{"driver for 72 mm is installed; its description file " + SpoolerFile("72") +
                     " cannot be read: another program holds it open without sharing it: a sharing "
                     "violation (system error 32); which version is installed cannot be told"}));
    lines.clear();
    // Lets the installed file be read again, so that in the next run the package is the only
    // obstacle.
    system.LetGoElsewhere(SpoolerFile("72"));
    // The other kind of hold: the open does not fail with a sharing violation but does not come
    // back in time. The log has to tell the two apart, since one names a system error and the
    // other a timeout.
    system.HoldElsewhere(std::string(kPackage) + "\\Brovalin.gpd", FakeSystem::Hold::Oplock);
    EXPECT_EQ(Run({"/status", "72", "/package", kPackage}), kExitActionFailed);
    // Only the first line is compared, the one about the package; what is said of the width after
    // it is left open here.
    EXPECT_EQ(Answers().front(),
              "driver package description file C:\\Deploy\\Brovalin\\Brovalin.gpd: cannot be "
              "read: the look timed out: its open did not come back within 5 s (another "
              "program holds it)");
    lines.clear();
    // Plain status asks only whether the driver is there, so the missing version line is logged
    // but does not change the code from 0.
    EXPECT_EQ(Run({"/status", "104"}), kExitSuccess);
    EXPECT_EQ(Answers(), (Lines{"driver for 104 mm is installed; its description file has no version line"}));
    // Status reads files only: nothing is staged, started, guarded or protected.
    EXPECT_TRUE(transcript.Only("start ").empty());
    // The transcript, unlike the log, was never emptied, so these checks cover all five runs of
    // this test.
    EXPECT_TRUE(transcript.Only("mkdir ").empty());
    EXPECT_TRUE(transcript.Only("create ").empty());
    // No guard is taken, so asking for the status does not compete with an install or uninstall
    // that holds it.
    EXPECT_TRUE(transcript.Only("take guard").empty());
}

} // namespace
