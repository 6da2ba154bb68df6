// Installed-driver probe: the three spooler driver folders, asked in order, stopping at the first hit.
#include "core/prep/DriverProbe.h"
#include "tests/unit/fakes/FakeSystem.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Runs the probe against a fake system whose transcript records each question, so the tests check
// not only the answer but also which paths were asked about and in what order. The first test
// varies where the probe file lies, the second how long the system folder is. In both, the
// expected transcript is built from the folders a case lists and compared as a whole, so a
// missing, extra or reordered question fails.
const char kProbeName[] = "Brovalin72mm.gpd";
const std::string kW32X86 = "C:\\Windows\\system32\\spool\\drivers\\W32X86\\3\\";
const std::string kX64 = "C:\\Windows\\system32\\spool\\drivers\\X64\\3\\";
const std::string kIA64 = "C:\\Windows\\system32\\spool\\drivers\\IA64\\3\\";

TEST(DriverProbe, AsksTheDriverFoldersInOrderAndStopsAtTheFirstHit) {
    const struct {
        const char* what;
        std::vector<std::string> files;
        // A folder that bears the probe name counts as a hit just as a file does: the probe cares
        // that the path exists, not what kind of entry it is.
        std::vector<std::string> folders;
        bool installed;
        std::vector<std::string> asked; // the folders whose probe path was asked about, in order
    } cases[] = {
        {"absent everywhere", {}, {}, false, {kW32X86, kX64, kIA64}},
        {"only in X64", {kX64 + kProbeName}, {}, true, {kW32X86, kX64}},
        {"in W32X86 and X64", {kW32X86 + kProbeName, kX64 + kProbeName}, {}, true, {kW32X86}},
        {"only in IA64", {kIA64 + kProbeName}, {}, true, {kW32X86, kX64, kIA64}},
        {"a folder of that name", {}, {kX64 + kProbeName}, true, {kW32X86, kX64}},
        {"another width only",
         {kW32X86 + "Brovalin80mm.gpd", kX64 + "Brovalin80mm.gpd", kIA64 + "Brovalin80mm.gpd"},
         {},
         false,
         {kW32X86, kX64, kIA64}},
        {"another name that begins the same",
         {kW32X86 + "Brovalin72mm.gpd.old"},
         {},
         false,
         {kW32X86, kX64, kIA64}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Transcript transcript;
        FakeSystem system(transcript);
        for (const std::string& file : c.files)
            system.AddFile(file);
        for (const std::string& folder : c.folders)
            system.AddFolder(folder);

        EXPECT_EQ(IsDriverInstalled(system, kProbeName), c.installed);

        // The system folder is asked for once per probe, not once per driver folder.
        std::vector<std::string> expected = {"system folder?"};
        for (const std::string& folder : c.asked)
            expected.push_back("exists? " + folder + kProbeName);
        EXPECT_EQ(transcript.lines, expected);
    }
}

TEST(DriverProbe, PathsBeyondThePathLimitCountAsAbsentAndAreNeverCut) {
    // The probe path is the system folder plus the subfolder (24, 21 or 22 characters) plus the 16-character
    // name; 259 characters fit the path limit.
    const struct {
        const char* what;
        size_t systemFolderLength;
        // The folders whose whole path fits, in probe order. With 220 characters the W32X86 path
        // has 220 + 24 + 16 = 260 and is passed over, but the search goes on: X64 gives 257 and
        // IA64 258. With 222 only X64 fits, at exactly 259.
        std::vector<std::string> askedSubfolders;
    } cases[] = {
        {"every path fits, the longest exactly", 219, {"W32X86", "X64", "IA64"}},
        {"only the W32X86 path is too long", 220, {"X64", "IA64"}},
        {"only the X64 path fits", 222, {"X64"}},
        {"no path fits", 223, {}},
        {"the system folder fits but nothing behind it", 259, {}},
        {"the system folder itself does not fit", 300, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Transcript transcript;
        FakeSystem system(transcript);
        // The three characters of the drive prefix are taken off, so 219 gives 216 fillers. There
        // is no closing backslash; the paths below supply it.
        system.systemFolder = "C:\\" + std::string(c.systemFolderLength - 3, 's');
        // Present everywhere, so that only the length decides which folders are asked.
        for (const char* subfolder : {"W32X86", "X64", "IA64"})
            system.AddFile(system.systemFolder + "\\spool\\drivers\\" + subfolder + "\\3\\" + kProbeName);

        const bool installed = IsDriverInstalled(system, kProbeName);

        std::vector<std::string> expected = {"system folder?"};
        // Since the file is in every folder, the first path that fits is already a hit and must be
        // the only one asked about. If none fits, the system folder is the sole question.
        if (!c.askedSubfolders.empty())
            expected.push_back("exists? " + system.systemFolder + "\\spool\\drivers\\" +
                               c.askedSubfolders.front() + "\\3\\" + kProbeName);
        EXPECT_EQ(transcript.lines, expected);
        // The file does exist behind the paths that are too long, yet with none that fits the
        // answer must be no.
        EXPECT_EQ(installed, !c.askedSubfolders.empty());

        // With the file nowhere, exactly the paths that fit are asked about, every one of them whole.
        transcript.lines.clear();
        // Removing the files takes away the early stop, so the second probe has to walk through
        // all the folders and shows each path it is willing to ask about.
        for (const char* subfolder : {"W32X86", "X64", "IA64"})
            system.DeleteFromDisk(system.systemFolder + "\\spool\\drivers\\" + subfolder + "\\3\\" +
                                  kProbeName);
        EXPECT_FALSE(IsDriverInstalled(system, kProbeName));
        // The second probe asks for the system folder again; nothing is carried over from the
        // first call.
        expected = {"system folder?"};
        for (const std::string& subfolder : c.askedSubfolders)
            expected.push_back("exists? " + system.systemFolder + "\\spool\\drivers\\" + subfolder + "\\3\\" +
                               kProbeName);
        EXPECT_EQ(transcript.lines, expected);
    }
}

} // namespace
