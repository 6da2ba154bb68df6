// Platform binaries staging: which package folder each Windows version draws on, and the exact order of the
// folders and copies it makes.
#include "core/prep/BinariesStaging.h"
#include "core/prep/HeadSizeCatalogue.h"
#include "tests/unit/fakes/FakeSystem.h"
#include "tests/unit/fakes/FakeUi.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Widths are passed on as an index, not in millimetres: 0 is 48 mm, 3 is 72 mm and 5 is 104 mm, as
// the staged file names show.
constexpr int k48mm = 0;
constexpr int k72mm = 3;
constexpr int k104mm = 5;
// Product types as Windows numbers them. From 6.1 on, staging treats both alike: not a
// workstation.
constexpr unsigned kDomainController = 2;
constexpr unsigned kServer = 3;

// In the order in which staging copies them; the copy lists are compared in order, so another
// order here breaks them.
const char* const kModules[] = {"Brovalin", "kovrel", "pelvanto"};

// Fixture whose fake disk starts with the staging folder and a full package, so a test adds or
// takes away just what it is about.
class StagingTest : public ::testing::Test {
protected:
    // The body runs after the members below are built, so system can be filled here. Eleven
    // architecture folders with three modules each make 33 files. The winxp folder has X86 and
    // i386 instead of the three architectures of the others.
    StagingTest() {
        system.AddFolder("C:\\Temp\\Brovalin");
        // A complete package; each module's content names where it came from.
        const std::vector<std::pair<std::string, std::vector<std::string>>> package = {
            {"winxp", {"X86", "i386"}},
            {"winserver", {"AMD64", "IA64", "X86"}},
            {"winvista", {"AMD64", "IA64", "X86"}},
            {"win7", {"AMD64", "IA64", "X86"}},
        };
        for (const auto& [osFolder, architectures] : package)
            for (const std::string& architecture : architectures)
                for (const char* module : kModules)
                    system.AddFile(PackageModule(osFolder, architecture, module),
                                   osFolder + "/" + architecture + "/" + module);
    }

    // Relative path inside the package, such as Brovalin\win7\AMD64\kovrel.dll. The name carries
    // no width there; staging adds it on copying.
    static std::string PackageModule(const std::string& osFolder, const std::string& architecture,
                                     const std::string& module) {
        return "Brovalin\\" + osFolder + "\\" + architecture + "\\" + module + ".dll";
    }
    // The path as staging spells it, with two backslashes, because the temporary folder already
    // ends in one. mm is the width as text: AMD64, kovrel and 72 give
    // C:\Temp\\Brovalin\AMD64\kovrel72mm.dll. The fake disk takes the doubled backslash as one, so
    // this form finds files there too.
    static std::string StagedModule(const std::string& architecture, const std::string& module,
                                    const char* mm) {
        return "C:\\Temp\\\\Brovalin\\" + architecture + "\\" + module + mm + "mm.dll";
    }

    // Runs one staging for a Windows version and a width index. The fake disk and the transcript
    // carry over from call to call, so a test that calls it twice sees the effects of both runs.
    void Stage(WindowsVersion version, int headSize) {
        system.version = version;
        HeadSizeSelection dlg;
        dlg.m_nHeadSize = headSize;
        StagePlatformBinaries(system, ui, dlg, "Brovalin");
    }

    // Must stay ahead of system and ui: members are built in the order of declaration, and both
    // fakes are given this transcript on construction.
    Transcript transcript;
    FakeSystem system{transcript};
    FakeUi ui{transcript};
};

// Each architecture takes seven lines: one mkdir, then a remove and a copy for each of three
// modules. With three architectures and the two questions at the start that makes 23. The remove
// comes before its copy even when no earlier file is there.
TEST_F(StagingTest, Windows7WorkstationIn72mmWorksInThisExactOrder) {
    Stage({true, 6, 1, kProductTypeWorkstation}, k72mm);
    EXPECT_EQ(transcript.lines,
              (std::vector<std::string>{
                  "version?",
                  "temp folder?",
                  "mkdir C:\\Temp\\\\Brovalin\\AMD64",
                  "remove C:\\Temp\\\\Brovalin\\AMD64\\Brovalin72mm.dll",
                  "copy Brovalin\\win7\\AMD64\\Brovalin.dll -> C:\\Temp\\\\Brovalin\\AMD64\\Brovalin72mm.dll",
                  "remove C:\\Temp\\\\Brovalin\\AMD64\\kovrel72mm.dll",
                  "copy Brovalin\\win7\\AMD64\\kovrel.dll -> C:\\Temp\\\\Brovalin\\AMD64\\kovrel72mm.dll",
                  "remove C:\\Temp\\\\Brovalin\\AMD64\\pelvanto72mm.dll",
                  "copy Brovalin\\win7\\AMD64\\pelvanto.dll -> C:\\Temp\\\\Brovalin\\AMD64\\pelvanto72mm.dll",
                  "mkdir C:\\Temp\\\\Brovalin\\IA64",
                  "remove C:\\Temp\\\\Brovalin\\IA64\\Brovalin72mm.dll",
                  "copy Brovalin\\win7\\IA64\\Brovalin.dll -> C:\\Temp\\\\Brovalin\\IA64\\Brovalin72mm.dll",
                  "remove C:\\Temp\\\\Brovalin\\IA64\\kovrel72mm.dll",
                  "copy Brovalin\\win7\\IA64\\kovrel.dll -> C:\\Temp\\\\Brovalin\\IA64\\kovrel72mm.dll",
                  "remove C:\\Temp\\\\Brovalin\\IA64\\pelvanto72mm.dll",
                  "copy Brovalin\\win7\\IA64\\pelvanto.dll -> C:\\Temp\\\\Brovalin\\IA64\\pelvanto72mm.dll",
                  "mkdir C:\\Temp\\\\Brovalin\\X86",
                  "remove C:\\Temp\\\\Brovalin\\X86\\Brovalin72mm.dll",
                  "copy Brovalin\\win7\\X86\\Brovalin.dll -> C:\\Temp\\\\Brovalin\\X86\\Brovalin72mm.dll",
                  "remove C:\\Temp\\\\Brovalin\\X86\\kovrel72mm.dll",
                  "copy Brovalin\\win7\\X86\\kovrel.dll -> C:\\Temp\\\\Brovalin\\X86\\kovrel72mm.dll",
                  "remove C:\\Temp\\\\Brovalin\\X86\\pelvanto72mm.dll",
                  "copy Brovalin\\win7\\X86\\pelvanto.dll -> C:\\Temp\\\\Brovalin\\X86\\pelvanto72mm.dll",
              }));
    // The doubled backslash lands in the staging folder itself.
    EXPECT_EQ(system.FilesUnder("C:\\Temp\\Brovalin").size(), 9u);
    EXPECT_EQ(system.Content("C:\\Temp\\Brovalin\\AMD64\\pelvanto72mm.dll"), "win7/AMD64/pelvanto");
}

// The table pins these rules: 5.1 draws on winxp and 5.2 on winserver whatever the product type,
// and 6.0 on winvista. From 6.1 on, a workstation draws on win7 and other product types on
// winvista. With 4.0, 5.0 or a failed query the three folders are made but nothing is copied.
TEST_F(StagingTest, EachVersionDrawsOnItsPackageFolder) {
    const struct {
        const char* what;
        // Success of the query, major version, minor version, product type. When the first is
        // false the others must be ignored: the last row holds the numbers of Windows 7 and still
        // expects no copy.
        WindowsVersion version;
        const char* osFolder; // nullptr: folders only, no copy tried
        std::vector<std::string> architectures;
    } cases[] = {
        {"XP", {true, 5, 1, kProductTypeWorkstation}, "winxp", {"X86", "i386"}},
        {"XP reported as a server", {true, 5, 1, kServer}, "winxp", {"X86", "i386"}},
        {"Server 2003 and XP x64", {true, 5, 2, kServer}, "winserver", {"AMD64", "IA64", "X86"}},
        {"XP x64 as a workstation",
         {true, 5, 2, kProductTypeWorkstation},
         "winserver",
         {"AMD64", "IA64", "X86"}},
        {"Vista", {true, 6, 0, kProductTypeWorkstation}, "winvista", {"AMD64", "IA64", "X86"}},
        {"Server 2008", {true, 6, 0, kServer}, "winvista", {"AMD64", "IA64", "X86"}},
        {"Windows 7", {true, 6, 1, kProductTypeWorkstation}, "win7", {"AMD64", "IA64", "X86"}},
        {"Server 2008 R2", {true, 6, 1, kServer}, "winvista", {"AMD64", "IA64", "X86"}},
        {"6.1 domain controller", {true, 6, 1, kDomainController}, "winvista", {"AMD64", "IA64", "X86"}},
        {"Windows 8 to 11 (6.2)", {true, 6, 2, kProductTypeWorkstation}, "win7", {"AMD64", "IA64", "X86"}},
        {"Server 2012 and later (6.2)", {true, 6, 2, kServer}, "winvista", {"AMD64", "IA64", "X86"}},
        {"6.3 workstation", {true, 6, 3, kProductTypeWorkstation}, "win7", {"AMD64", "IA64", "X86"}},
        {"10.0 server", {true, 10, 0, kServer}, "winvista", {"AMD64", "IA64", "X86"}},
        {"Windows 2000 (5.0)", {true, 5, 0, kProductTypeWorkstation}, nullptr, {"AMD64", "IA64", "X86"}},
        {"NT 4 (4.0)", {true, 4, 0, kProductTypeWorkstation}, nullptr, {"AMD64", "IA64", "X86"}},
        {"failed query", {false, 0, 0, 0}, nullptr, {"AMD64", "IA64", "X86"}},
        {"failed query with stale fields",
         {false, 6, 1, kProductTypeWorkstation},
         nullptr,
         {"AMD64", "IA64", "X86"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // One fixture serves the whole table, so the lines of the row before have to go. The disk
        // is not reset.
        transcript.lines.clear();
        // The rows write to the same 104-mm names, so a file left unreplaced would show the wrong
        // package folder in the content check below.
        Stage(c.version, k104mm);

        std::vector<std::string> expectedFolders;
        std::vector<std::string> expectedCopies;
        for (const std::string& architecture : c.architectures) {
            expectedFolders.push_back("mkdir C:\\Temp\\\\Brovalin\\" + architecture);
            // expectedCopies stays empty for such a row, so the comparison below fails on a mere
            // attempt. Contents are not looked at, since files of earlier rows are still on the
            // disk.
            if (c.osFolder == nullptr)
                continue;
            for (const char* module : kModules) {
                expectedCopies.push_back("copy " + PackageModule(c.osFolder, architecture, module) + " -> " +
                                         StagedModule(architecture, module, "104"));
                EXPECT_EQ(system.Content(StagedModule(architecture, module, "104")),
                          std::string(c.osFolder) + "/" + architecture + "/" + module);
            }
        }
        EXPECT_EQ(transcript.Only("mkdir "), expectedFolders);
        EXPECT_EQ(transcript.Only("copy "), expectedCopies);
        for (const std::string& architecture : c.architectures)
            EXPECT_TRUE(system.FolderExists("C:\\Temp\\Brovalin\\" + architecture));
    }
}

TEST_F(StagingTest, MissingIA64PackageFolderLeavesAnEmptyFolderAndTheRestIsStaged) {
    for (const char* module : kModules)
        system.DeleteFromDisk(PackageModule("win7", "IA64", module));
    Stage({true, 6, 1, kProductTypeWorkstation}, k72mm);

    EXPECT_EQ(transcript.Only("mkdir ").size(), 3u);
    // Attempts are counted, not successes: three modules for three architectures give nine,
    // although the three for IA64 fail. A failed copy must not end the run, or the X86 modules,
    // which come last, would be missing.
    EXPECT_EQ(transcript.Only("copy ").size(), 9u);
    EXPECT_TRUE(system.FolderExists("C:\\Temp\\Brovalin\\IA64"));
    EXPECT_TRUE(system.FilesUnder("C:\\Temp\\Brovalin\\IA64").empty());
    for (const char* module : kModules) {
        EXPECT_TRUE(system.FileExists(StagedModule("AMD64", module, "72")));
        EXPECT_TRUE(system.FileExists(StagedModule("X86", module, "72")));
    }
}

TEST_F(StagingTest, ReplacesEarlierFilesOfTheSameWidthAndKeepsOtherWidths) {
    system.AddFolder("C:\\Temp\\Brovalin\\X86");
    // An older file under the exact name that the 48-mm run writes; notes.txt beside it has a name
    // that no run writes.
    system.AddFile(StagedModule("X86", "kovrel", "48"), "from an earlier run");
    system.AddFile("C:\\Temp\\Brovalin\\X86\\notes.txt", "not ours");
    Stage({true, 5, 1, kProductTypeWorkstation}, k48mm);
    // The second run removes its own destination names, not the folder's contents, so the 48-mm
    // files of the first run survive it.
    Stage({true, 5, 1, kProductTypeWorkstation}, k104mm);

    EXPECT_EQ(system.Content(StagedModule("X86", "kovrel", "48")), "winxp/X86/kovrel");
    EXPECT_EQ(system.Content("C:\\Temp\\Brovalin\\X86\\notes.txt"), "not ours");
    for (const char* architecture : {"X86", "i386"})
        for (const char* module : kModules)
            for (const char* mm : {"48", "104"})
                EXPECT_TRUE(system.FileExists(StagedModule(architecture, module, mm)))
                    << architecture << module << mm;
    EXPECT_FALSE(system.FolderExists("C:\\Temp\\Brovalin\\AMD64"));
    EXPECT_FALSE(system.FolderExists("C:\\Temp\\Brovalin\\IA64"));
}

// A destination that is too long loses both its remove and its copy, while shorter names in the
// same folder still go ahead.
TEST_F(StagingTest, PathsThatWouldNotFitAreSkippedNotCut) {
    // With 228 characters of temporary folder, 104-mm destinations are the folder plus 29 to 33 characters;
    // 259 fit (MAX_PATH with the terminator).
    system.tempFolder = "C:\\" + std::string(224, 't') + "\\";
    // 3 + 224 + 1 characters. It is an ASSERT because the list expected below holds for exactly
    // this length.
    ASSERT_EQ(system.tempFolder.size(), 228u);
    system.AddFolder(system.tempFolder + "Brovalin");
    Stage({true, 6, 1, kProductTypeWorkstation}, k104mm);

    const std::string staging = system.tempFolder + "\\Brovalin\\";
    // The staging folder adds 10 characters to the 228. AMD64\Brovalin104mm.dll has 23 more, which
    // makes 261 and is skipped; AMD64\kovrel104mm.dll has 21 and just fits at 259. Under IA64 the
    // two long names reach 260 and are skipped, under X86 259 and are copied.
    EXPECT_EQ(transcript.lines,
              (std::vector<std::string>{
                  "version?",
                  "temp folder?",
                  "mkdir " + staging + "AMD64",
                  "remove " + staging + "AMD64\\kovrel104mm.dll",
                  "copy Brovalin\\win7\\AMD64\\kovrel.dll -> " + staging + "AMD64\\kovrel104mm.dll",
                  "mkdir " + staging + "IA64",
                  "remove " + staging + "IA64\\kovrel104mm.dll",
                  "copy Brovalin\\win7\\IA64\\kovrel.dll -> " + staging + "IA64\\kovrel104mm.dll",
                  "mkdir " + staging + "X86",
                  "remove " + staging + "X86\\Brovalin104mm.dll",
                  "copy Brovalin\\win7\\X86\\Brovalin.dll -> " + staging + "X86\\Brovalin104mm.dll",
                  "remove " + staging + "X86\\kovrel104mm.dll",
                  "copy Brovalin\\win7\\X86\\kovrel.dll -> " + staging + "X86\\kovrel104mm.dll",
                  "remove " + staging + "X86\\pelvanto104mm.dll",
                  "copy Brovalin\\win7\\X86\\pelvanto.dll -> " + staging + "X86\\pelvanto104mm.dll",
              }));
}

// The folder name has 3 + 1100 + 1 = 1104 characters. Staging has to give up as a whole here, not
// path by path as in the test above.
TEST_F(StagingTest, TemporaryFolderTooLongForItsBufferStagesNothing) {
    system.tempFolder = "C:\\" + std::string(1100, 't') + "\\";
    Stage({true, 6, 1, kProductTypeWorkstation}, k72mm);
    // The version is asked before the folder, so both questions appear; without a usable folder
    // not even a mkdir follows.
    EXPECT_EQ(transcript.lines, (std::vector<std::string>{"version?", "temp folder?"}));
}

} // namespace
