// A Brovalin folder that any user of the machine left in the temporary folder before the run, full of files
// of its own, with a hard link to a file outside it and a subfolder: the program sets it aside whole under a
// new name beside it and never opens, changes or follows anything in it. The batch runs from a folder the
// program created for the run, which holds none of the planted names; the outside file keeps its bytes and
// its permissions (under Wine its Unix mode), which a walk over the planted folder would have changed through
// the link.
#include "tests/e2e/support/ScratchFiles.h"
#include "tests/e2e/support/StagingAttackerProcess.h"
#include "tests/e2e/support/SystemState.h"
#include "tests/e2e/support/UnattendedSteps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace e2e {
namespace unattended {
namespace {

constexpr char kOutsideBytes[] = "a file of another user, outside the temporary folder\r\n";
constexpr char kListingStart[] = "the batch's folder holds:";
// Names of the planted folder that nothing staged carries.
const char* const kPlantedOnly[] = {"planted.txt", "linked.txt", "sub"};

class PlantedStagingFolderTest : public UnattendedTest {
protected:
    std::string outsideFile() const { return JoinPath(JoinPath(scratchFolder(), "outside"), "kept.txt"); }

    // Every planted name, each file with content of its own, the staged names among them.
    void PlantFolder() {
        ASSERT_TRUE(CreateFolders(JoinPath(stagingFolder(), "sub")));
        const std::pair<const char*, const char*> files[] = {
            {"planted.txt", "planted by another user\r\n"},
            {"install.bat", "@echo off\r\nrem planted by another user\r\n"},
            {"Brovalin72mm.gpd", "*% planted by another user\r\n"},
            {"sub\\inner.txt", "planted one level down\r\n"},
        };
        for (const auto& file : files)
            ASSERT_TRUE(WriteWholeFile(JoinPath(stagingFolder(), file.first), file.second)) << file.first;
        ASSERT_TRUE(::CreateHardLinkA(JoinPath(stagingFolder(), "linked.txt").c_str(), outsideFile().c_str(),
                                      nullptr))
            << "error " << ::GetLastError();
    }

    // The package's install.bat also lists the folder it runs from into the fixture's log, after its own
    // line.
    void ListTheBatchsFolder() {
        std::string text;
        ASSERT_TRUE(ReadWholeFile(packageFile("install.bat"), &text));
        const size_t logLine = text.find("BROVALIN_FIXTURE_LOG%\" echo");
        ASSERT_NE(logLine, std::string::npos);
        const size_t afterLog = text.find('\n', logLine);
        ASSERT_NE(afterLog, std::string::npos);
        text.insert(afterLog + 1, std::string(">>\"%BROVALIN_FIXTURE_LOG%\" echo ") + kListingStart +
                                      "\n>>\"%BROVALIN_FIXTURE_LOG%\" dir /b /a \"%~dp0\"\n");
        ASSERT_TRUE(WriteWholeFile(packageFile("install.bat"), text));
    }

    // The names the batch listed, sorted.
    std::vector<std::string> ListedByTheBatch() const {
        const std::vector<std::string> lines = FixtureLogLines();
        const auto start = std::find(lines.begin(), lines.end(), kListingStart);
        if (start == lines.end())
            return {};
        std::vector<std::string> names(start + 1, lines.end());
        std::sort(names.begin(), names.end());
        return names;
    }

    // The folders beside the staging folder whose names start with "Brovalin.".
    std::vector<std::string> SetAsideFolders() const {
        std::vector<std::string> folders;
        for (const std::string& name : ListFolder(tempFolder())) {
            if (name.compare(0, 9, "Brovalin.") == 0)
                folders.push_back(name);
        }
        return folders;
    }
};

TEST_F(PlantedStagingFolderTest, IsSetAsideWholeAndTheBatchRunsFromAFolderOfItsOwn) {
    ASSERT_TRUE(CreateFolders(JoinPath(scratchFolder(), "outside")));
    ASSERT_TRUE(WriteWholeFile(outsideFile(), kOutsideBytes));
    const std::string outsidePermissions = FilePermissionsText(outsideFile());
    ASSERT_FALSE(outsidePermissions.empty());
    ASSERT_NO_FATAL_FAILURE(PlantFolder());
    const auto planted = install::SnapshotTree(stagingFolder());
    ASSERT_NO_FATAL_FAILURE(ListTheBatchsFolder());

    ObservedRun run;
    ASSERT_TRUE(RunToEnd({"/install 72 /quiet", logPath()}, &run));
    const std::vector<std::string> log = LogLines(logPath());
    EXPECT_EQ(run.exitCode, 0u) << ::testing::PrintToString(TextsOf(log));

    // The batch ran from the staging folder as it is now, which holds none of the planted names.
    const std::vector<std::string> listed = ListedByTheBatch();
    ASSERT_FALSE(FixtureLogLines().empty()) << "no batch ran";
    EXPECT_EQ(FixtureLogLines().front(), "install 72 576 USB001");
    EXPECT_EQ(listed, ListFolder(stagingFolder()));
    for (const char* name : kPlantedOnly)
        EXPECT_EQ(std::count(listed.begin(), listed.end(), name), 0) << name << " is in the batch's folder";
    EXPECT_TRUE(StagedTemplatesMatch("72", "576", "USB001"));
    EXPECT_TRUE(IsGpdInstalled("x64", "72"));

    // The outside file, reached through the hard link, is untouched.
    std::string outside;
    EXPECT_TRUE(ReadWholeFile(outsideFile(), &outside));
    EXPECT_EQ(outside, kOutsideBytes);
    EXPECT_EQ(FilePermissionsText(outsideFile()), outsidePermissions);

    // The planted folder is beside it under a name of its own, as it was, and the log names it.
    const std::vector<std::string> setAside = SetAsideFolders();
    ASSERT_EQ(setAside.size(), 1u) << ::testing::PrintToString(ListFolder(tempFolder()));
    EXPECT_EQ(install::SnapshotTree(JoinPath(tempFolder(), setAside.front())), planted);
    EXPECT_TRUE(std::any_of(log.begin(), log.end(), [&](const std::string& line) {
        return line.find(setAside.front()) != std::string::npos;
    })) << ::testing::PrintToString(TextsOf(log));
}

} // namespace
} // namespace unattended
} // namespace e2e
