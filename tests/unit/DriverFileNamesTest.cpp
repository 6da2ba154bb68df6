// The head-size catalogue and every name derived from a width.
#include "core/prep/DriverFileNames.h"
#include "core/prep/HeadSizeCatalogue.h"
#include "core/system/FixedText.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Checks the per-width tables and the names built from them against literals written out here. One
// table of widths drives both: its index picks the catalogue row, and its text is spliced into the
// expected names. Later tests use temporary folders of an exact length to reach the path limit,
// where a builder must either give the whole name or fail and leave an empty string. The joining
// helper is held to the same rule at the end, on a six-byte buffer.
struct WidthRow {
    int index;
    const char* mm;
    const char* dots;
};
const WidthRow kWidths[] = {{0, "48", "384"}, {1, "54", "432"}, {2, "56", "448"},
                            {3, "72", "576"}, {4, "80", "640"}, {5, "104", "832"}};

TEST(HeadSizeCatalogue, TablesHoldTheSixWidthsAndEightDotsPerMillimetre) {
    for (const WidthRow& row : kWidths) {
        SCOPED_TRACE(row.mm);
        EXPECT_STREQ(g_szHeadSizeMm[row.index], row.mm);
        EXPECT_STREQ(g_szHeadDots[row.index], row.dots);
        EXPECT_EQ(std::atoi(g_szHeadDots[row.index]), 8 * std::atoi(g_szHeadSizeMm[row.index]));
        // Fixed 5-byte fields, zero behind the text.
        for (size_t i = std::strlen(row.mm); i < 5; ++i)
            EXPECT_EQ(g_szHeadSizeMm[row.index][i], '\0');
    }
}

TEST(HeadSizeCatalogue, PortNameStartsAsUsb001) {
    EXPECT_STREQ(g_szPortName, "USB001");
}

TEST(DriverFileNames, EveryNameForEveryWidth) {
    const std::string temp = "C:\\Temp\\";
    for (const WidthRow& row : kWidths) {
        SCOPED_TRACE(row.mm);
        const std::string mm = row.mm;
        char probe[kProbeNameBufferSize];
        // A failed build leaves nothing worth comparing, so ASSERT ends the test here and the
        // remaining widths go unchecked.
        ASSERT_TRUE(BuildProbeName(probe, row.index));
        EXPECT_EQ(std::string(probe), "Brovalin" + mm + "mm.gpd");

        const struct {
            StagedName which;
            std::string expected;
        } names[] = {
            {StagedName::Folder, "C:\\Temp\\Brovalin"},
            {StagedName::InstallBatch, "C:\\Temp\\Brovalin\\install.bat"},
            {StagedName::DescriptionFile, "C:\\Temp\\Brovalin\\Brovalin" + mm + "mm.gpd"},
            {StagedName::SettingsFile, "C:\\Temp\\Brovalin\\Brovalin" + mm + "mm.ini"},
            {StagedName::SetupFile, "C:\\Temp\\Brovalin\\Brovalin" + mm + "mm.inf"},
            {StagedName::UninstallBatch, "C:\\Temp\\Brovalin\\uninstall.bat"},
        };
        // Only the description, settings and setup names change with the width; the folder and the
        // two batches must come out the same for all six indexes.
        for (const auto& name : names) {
            char built[kNameBufferSize];
            ASSERT_TRUE(BuildStagedName(built, name.which, temp.c_str(), row.index));
            EXPECT_EQ(std::string(built), name.expected);
        }
    }
    char launch[kLaunchPathBufferSize];
    ASSERT_TRUE(BuildLaunchPath(launch, temp.c_str()));
    // The doubled backslash is expected: the folder already ends in one and the launch path adds
    // its own, while the staged names above have a single one.
    EXPECT_EQ(std::string(launch), "C:\\Temp\\\\Brovalin\\install.bat");
}

// A temporary folder of n characters (ending in a backslash).
std::string TempFolderOfLength(size_t n) {
    std::string temp = "C:\\";
    // The drive prefix and the closing backslash take four characters, so n = 73 gives 69 fillers.
    // n must be at least 4, as the unsigned subtraction would wrap to a huge count below that.
    temp += std::string(n - temp.size() - 1, 'x');
    temp += "\\";
    return temp;
}

TEST(DriverFileNames, SeventyThreeCharacterTempFolderGivesComplete104mmNames) {
    const std::string temp = TempFolderOfLength(73);
    char built[kNameBufferSize];
    ASSERT_TRUE(BuildStagedName(built, StagedName::SetupFile, temp.c_str(), 5));
    // 73 for the folder, 9 for the subfolder with its backslash and 17 for Brovalin104mm.inf make
    // 99.
    EXPECT_EQ(std::strlen(built), 99u);
    EXPECT_EQ(std::string(built), temp + "Brovalin\\Brovalin104mm.inf");
}

TEST(DriverFileNames, NamesUpToThePathLimitAreWholeAndLongerOnesAreNotBuilt) {
    // The longest name is the temporary folder plus 26 characters; 259 characters fit the path limit.
    char built[kNameBufferSize];
    const std::string longest = TempFolderOfLength(233);
    ASSERT_TRUE(BuildStagedName(built, StagedName::SettingsFile, longest.c_str(), 5));
    EXPECT_EQ(std::strlen(built), 259u);
    EXPECT_EQ(std::string(built), longest + "Brovalin\\Brovalin104mm.ini");

    const std::string tooLong = TempFolderOfLength(234);
    // 234 + 26 = 260 is one character too many, while uninstall.bat in the same folder needs only
    // 234 + 22 = 256.
    EXPECT_FALSE(BuildStagedName(built, StagedName::SettingsFile, tooLong.c_str(), 5));
    // The buffer still held the 259-character name built above, so an empty string shows that a
    // failed build clears it.
    EXPECT_STREQ(built, "");
    // Shorter names of the same folder still fit.
    EXPECT_TRUE(BuildStagedName(built, StagedName::UninstallBatch, tooLong.c_str(), 5));
}

TEST(FixedText, JoinsWholeOrLeavesEmpty) {
    char buffer[6];
    // Five characters and the terminating zero fill the six bytes exactly; abcdef would need a
    // seventh.
    EXPECT_TRUE(JoinText(buffer, {"ab", "cde"}));
    EXPECT_STREQ(buffer, "abcde");
    EXPECT_FALSE(JoinText(buffer, {"abc", "def"}));
    EXPECT_STREQ(buffer, "");
    EXPECT_TRUE(JoinText(buffer, {}));
    EXPECT_STREQ(buffer, "");
}

} // namespace
