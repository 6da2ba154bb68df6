// The purge of the maker's OEM INF files: which names are opened, which providers match, and how the list is
// read when the system's answers about its size cannot be trusted.
#include "core/sequences/OemInfPurge.h"
#include "tests/unit/fakes/FakeSystem.h"
#include "tests/unit/fakes/FakeUi.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

// The provider name these tests expect the purge to match. It is also the default provider of an
// added INF, so a test that gives only a name leaves the name alone to decide.
const std::string kMaker = "Brovalin System ApS";

class OemInfPurge : public ::testing::Test {
protected:
    // Must stay the first member: members are built in declaration order, and both fakes are
    // constructed with it. Sharing one transcript puts their calls in a single order that the
    // tests can compare.
    Transcript transcript;
    FakeSystem system{transcript};
    FakeUi ui{transcript};

    // Appends to the fake's INFs. A provider of nullopt stands for one that cannot be read, unlike
    // an empty string, which is read and is empty; `opens` false makes the open itself fail.
    void AddInf(const std::string& name, std::optional<std::string> provider = kMaker, bool opens = true) {
        system.infs.push_back({name, std::move(provider), opens});
    }

    // Names that are not the maker's OEM INFs and are never opened, `bytes` of list in all.
    std::vector<FakeInf> Filler(size_t bytes, const std::string& stem) {
        std::vector<FakeInf> filler;
        // Each name counts with its terminating zero, so "machine0.inf" uses 13 bytes. The last
        // name may pass `bytes` by less than its own length.
        for (size_t used = 0; used < bytes;) {
            // The maker's provider is set on purpose: if the purge opened a filler by mistake, it
            // would be uninstalled and show up in the transcript.
            FakeInf inf{stem + std::to_string(filler.size()) + ".inf", kMaker, true};
            used += inf.name.size() + 1;
            filler.push_back(inf);
        }
        return filler;
    }
};

TEST_F(OemInfPurge, OnlyNamesBeginningWithOemInAnyCaseAreOpened) {
    // The rejected names each miss the prefix in their own way: it stands later in the name, one
    // letter differs, or the name ends before three letters. In the last one, \326 is a single
    // non-ASCII byte; an octal escape takes at most three digits, so the E after it stays a
    // letter.
    for (const char* name : {"OEM1.inf", "oem2.inf", "oEm3.inf", "xOEM4.inf", "prnoem.inf", "OEX5.inf",
                             "oXm6.inf", "OA.inf", "oe", "o", "OE", "\326EM7.inf"})
        AddInf(name);
    RemoveProviderOemInfs(system, ui);
    EXPECT_EQ(transcript.Only("inf open "),
              (Lines{"inf open OEM1.inf", "inf open oem2.inf", "inf open oEm3.inf"}));
    EXPECT_EQ(transcript.Only("inf uninstall "),
              (Lines{"inf uninstall OEM1.inf", "inf uninstall oem2.inf", "inf uninstall oEm3.inf"}));
}

TEST_F(OemInfPurge, WalkStopsAtTheFirstEmptyName) {
    AddInf("oem1.inf");
    AddInf("");
    // This one would match by name and provider, so its absence below shows that the empty name
    // ended the walk rather than being skipped.
    AddInf("oem2.inf");
    RemoveProviderOemInfs(system, ui);
    EXPECT_EQ(transcript.Only("inf open "), (Lines{"inf open oem1.inf"}));
}

struct ProviderCase {
    const char* provider;
    bool removed;
};

TEST_F(OemInfPurge, ProviderMustBeTheMakersWholeNameUpToAsciiCase) {
    // The byte \xC1 is the ASCII 'A' (0x41) with the top bit set, so a comparison that dropped
    // that bit would wrongly match.
    const ProviderCase cases[] = {
        {"brovalin system aps", true},
        {"Brovalin System ApS", true},
        {"BROVALIN SYSTEM APS", true},
        {"bRoVaLiN sYsTeM aPs", true},
        {"Brovalin System ApS Denmark", false}, // one more word
        {"Brovalin  System ApS", false},        // one more space
        {"Brovalin System ApS ", false},        // trailing space
        {" Brovalin System ApS", false},
        {"Brovalin System", false},
        {"Brovalin System Åps", false},    // a non-ASCII letter where the name has an ASCII one
        {"Brovalin System \xC1pS", false}, // the same in an 8-bit code page
        {"", false},
        {"Another Maker", false},
    };
    for (const ProviderCase& row : cases) {
        SCOPED_TRACE(row.provider);
        // One fixture serves all rows, so both the transcript and the INFs are emptied; otherwise
        // the second row would also count the first row's uninstall.
        transcript.lines.clear();
        system.infs.clear();
        AddInf("oem1.inf", std::string(row.provider));
        RemoveProviderOemInfs(system, ui);
        EXPECT_EQ(transcript.Only("inf uninstall ").size(), row.removed ? 1u : 0u);
    }
}

TEST_F(OemInfPurge, UnreadableProviderBetweenTwoOfTheMakersIsClosedAndKept) {
    AddInf("oem1.inf");
    AddInf("oem2.inf", std::nullopt);
    AddInf("oem3.inf");
    RemoveProviderOemInfs(system, ui);
    // Each INF is removed while open, then closed, before the next one is opened.
    EXPECT_EQ(transcript.lines, (Lines{
                                    "inf list 0",
                                    "inf list 65536",
                                    "inf open oem1.inf",
                                    "inf read oem1.inf Version provider",
                                    "inf uninstall oem1.inf",
                                    "inf close oem1.inf",
                                    "inf open oem2.inf",
                                    "inf read oem2.inf Version provider",
                                    "inf close oem2.inf",
                                    "inf open oem3.inf",
                                    "inf read oem3.inf Version provider",
                                    "inf uninstall oem3.inf",
                                    "inf close oem3.inf",
                                }));
}

// What the purge reports of each OEM INF it judged: the provider it read and what became of the INF.
TEST_F(OemInfPurge, EveryJudgedInfIsReportedWithItsProviderAndOutcome) {
    AddInf("oem1.inf");
    AddInf("oem2.inf", std::string("Another Maker"));
    AddInf("oem3.inf", std::nullopt);
    AddInf("oem4.inf");
    // Applies to the INF added last, so it has to follow oem4.inf directly, before oem5.inf is
    // added.
    system.infs.back().uninstalls = false;
    AddInf("oem5.inf", kMaker, false); // cannot be opened: not judged
    RemoveProviderOemInfs(system, ui);
    std::vector<std::string> reported;
    for (const SequenceEvent& event : ui.events) {
        // std::get throws if the event holds another type, so the test also fails when the purge
        // reports anything but judged INFs.
        const auto& judged = std::get<event::OemInfJudged>(event);
        const char* outcome = judged.outcome == event::InfOutcome::Removed ? "removed"
                              : judged.outcome == event::InfOutcome::Kept  ? "kept"
                                                                           : "removal failed";
        reported.push_back(judged.name + " [" + judged.provider + "] " + outcome);
    }
    // An unreadable provider is reported as an empty one and its INF as kept. A refused removal
    // has its own outcome and does not pass for removed.
    EXPECT_EQ(reported, (Lines{"oem1.inf [Brovalin System ApS] removed", "oem2.inf [Another Maker] kept",
                               "oem3.inf [] kept", "oem4.inf [Brovalin System ApS] removal failed"}));
}

TEST_F(OemInfPurge, InfThatCannotBeOpenedIsSkipped) {
    AddInf("oem1.inf", kMaker, false);
    AddInf("oem2.inf");
    RemoveProviderOemInfs(system, ui);
    // There is no close for oem1.inf, since a failed open leaves nothing to close, and the walk
    // goes on to the next name.
    EXPECT_EQ(transcript.lines,
              (Lines{"inf list 0", "inf list 65536", "inf open oem1.inf", "inf open oem2.inf",
                     "inf read oem2.inf Version provider", "inf uninstall oem2.inf", "inf close oem2.inf"}));
}

TEST_F(OemInfPurge, ProviderTooLongForItsBufferDoesNotMatch) {
    // The value is 19 + 1100 = 1119 characters long and begins with the maker's whole name, so
    // comparing only the first 19 characters would wrongly match.
    AddInf("oem1.inf", kMaker + std::string(1100, ' '));
    RemoveProviderOemInfs(system, ui);
    EXPECT_TRUE(transcript.Only("inf uninstall ").empty());
    // The INF was opened, so it has to be closed even though its provider was of no use.
    EXPECT_EQ(transcript.Only("inf close ").size(), 1u);
}

TEST_F(OemInfPurge, EmptyListOpensNothing) {
    RemoveProviderOemInfs(system, ui);
    // The list is still requested with a 64 KB buffer after the size query, even when there are no
    // INFs.
    EXPECT_EQ(transcript.lines, (Lines{"inf list 0", "inf list 65536"}));
}

TEST_F(OemInfPurge, FolderGrowingBetweenTheQueriesIsReadWhole) {
    // 60 KB fits the 65536-byte buffer, but the 10 KB arriving after the size query brings the
    // list to at least 71680 bytes, so a second read with twice the room is needed.
    system.infs = Filler(60 * 1024, "machine");
    system.infsArrivingAfterSizeQuery = Filler(10 * 1024, "late");
    // Placed after all the late filler, so it is found only if the list is read to its end.
    system.infsArrivingAfterSizeQuery.push_back({"oem42.inf", kMaker, true});
    RemoveProviderOemInfs(system, ui);
    EXPECT_EQ(transcript.Only("inf list "), (Lines{"inf list 0", "inf list 65536", "inf list 131072"}));
    EXPECT_EQ(transcript.Only("inf uninstall "), (Lines{"inf uninstall oem42.inf"}));
}

TEST_F(OemInfPurge, ListCutShortIsNotWalkedEvenWhenTheSystemSaysItSucceeded) {
    system.infListing = InfListingStyle::Truncating;
    AddInf("oem1.inf");
    system.infsArrivingAfterSizeQuery = Filler(70 * 1024, "machine");
    system.infsArrivingAfterSizeQuery.push_back({"oem99.inf", kMaker, true});
    RemoveProviderOemInfs(system, ui);
    EXPECT_EQ(transcript.Only("inf list "), (Lines{"inf list 0", "inf list 65536", "inf list 131072"}));
    // Each name is uninstalled once: oem1.inf at the front was not already handled from the cut
    // list, and oem99.inf at the end was reached in the whole one.
    EXPECT_EQ(transcript.Only("inf uninstall "),
              (Lines{"inf uninstall oem1.inf", "inf uninstall oem99.inf"}));
}

TEST_F(OemInfPurge, ListThatNeverArrivesWholeIsLeftAloneAfterABoundedNumberOfTries) {
    system.infListing = InfListingStyle::Failing;
    AddInf("oem1.inf");
    RemoveProviderOemInfs(system, ui);
    Lines expected = {"inf list 0"};
    // Doubling from 64 KB to 16 MB gives nine reads after the size query. Comparing the full
    // transcript also proves that oem1.inf was never opened.
    for (size_t size = 64 * 1024; size <= 16 * 1024 * 1024; size *= 2)
        expected.push_back("inf list " + std::to_string(size));
    EXPECT_EQ(transcript.lines, expected);
}

} // namespace
