// How long a temporary folder each action can take: every name it needs must fit the path limit, and a folder
// too long for one of them stops the action before anything is written.
#include "tests/unit/SequenceFixture.h"

namespace {

using Lines = std::vector<std::string>;

enum class Action { Install, Uninstall };

struct TempFolderLength {
    Action action;
    size_t length;
    bool completes;
};

std::ostream& operator<<(std::ostream& out, const TempFolderLength& row) {
    return out << (row.action == Action::Install ? "Install, " : "Uninstall, ") << row.length
               << " characters";
}

class TempFolderLengthTest : public SequenceFixture,
                             public ::testing::WithParamInterface<TempFolderLength> {};

// Install's longest names are the 104 mm modules (staged under "\\Brovalin\\AMD64\\pelvanto104mm.dll"): the
// temporary folder plus 33 characters, at most MAX_PATH with the terminator. The uninstall needs only the
// staging folder and the staged batch, the temporary folder plus 22 characters: a folder too long for an
// install's names still serves it.
TEST_P(TempFolderLengthTest, LongFoldersCompleteAndTooLongOnesStopBeforeWriting) {
    const TempFolderLength& row = GetParam();
    const std::string temp = UseTempFolderOfLength(row.length);
    DriverSequences::Action action = &DriverSequences::OnInstall;
    if (row.action == Action::Install) {
        selectedHeadSize = 5;
        ui.portAnswers.push_back(std::string("USB002"));
    } else {
        selectedHeadSize = 3;
        InstallDriver("72");
        action = &DriverSequences::OnUninstall;
    }

    if (!row.completes) {
        EXPECT_EQ(Run(action), ActionStatus::Failed);
        EXPECT_EQ(LinesFrom("progress 10"),
                  (Lines{"progress 10", "temp folder?", "message The TEMP path is too long for installation",
                         "release guard"}));
        EXPECT_TRUE(system.FilesUnder(temp).empty());
        return;
    }
    EXPECT_EQ(Run(action), ActionStatus::Done);
    EXPECT_EQ(transcript.Positions().back(), 100);
    if (row.action == Action::Install) {
        EXPECT_TRUE(system.FileExists(temp + "Brovalin\\Brovalin104mm.inf"));
        EXPECT_EQ(BatchStarts(), (Lines{StartOf(temp + "\\Brovalin\\install.bat")}));
    } else {
        EXPECT_EQ(BatchStarts(), (Lines{StartOf(temp + "Brovalin\\uninstall.bat")}));
    }
}

INSTANTIATE_TEST_SUITE_P(Lengths, TempFolderLengthTest,
                         ::testing::Values(TempFolderLength{Action::Install, 73, true},
                                           TempFolderLength{Action::Install, 226, true},
                                           TempFolderLength{Action::Install, 227, false},
                                           TempFolderLength{Action::Install, 261, false},
                                           TempFolderLength{Action::Install, 400, false},
                                           TempFolderLength{Action::Uninstall, 73, true},
                                           TempFolderLength{Action::Uninstall, 237, true},
                                           TempFolderLength{Action::Uninstall, 238, false}),
                         [](const ::testing::TestParamInfo<TempFolderLength>& row) {
                             return std::string(row.param.action == Action::Install ? "Install"
                                                                                    : "Uninstall") +
                                    std::to_string(row.param.length);
                         });

} // namespace
