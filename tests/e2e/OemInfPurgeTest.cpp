// The purge of the maker's OEM INF files with real files in Wine's INF folder: after Uninstall and after
// Uninstall All, exactly the INFs named oem* whose provider is the maker's, in any case of its letters, are
// gone; every other INF stays. Wine's ANSI INF listing answers the size query with 0, so these runs also
// show that the purge gets its list another way.
#include "tests/e2e/support/RemovalSteps.h"
#include "tests/e2e/support/ScratchFiles.h"
#include "tests/e2e/support/SystemState.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

namespace e2e {
namespace removal {
namespace {

constexpr int k72mm = 3;
constexpr DWORD kRunMs = 120000;
constexpr char kMaker[] = "Brovalin System ApS";

struct InfFile {
    std::string name;
    std::string provider;             // empty: no provider line
    bool makers;                      // the purge must remove it
    bool providerFromStrings = false; // Provider=%Maker% with the text in [Strings], as the package writes it
};

bool WriteInfFile(const InfFile& inf) {
    if (!inf.providerFromStrings)
        return WriteInf(inf.name, inf.provider);
    return WriteWholeFile(
        JoinPath(InfFolder(), inf.name),
        "[Version]\r\nSignature=\"$Windows NT$\"\r\nClass=Printer\r\nProvider=%Maker%\r\n\r\n"
        "[Strings]\r\nMaker=\"" +
            inf.provider + "\"\r\n");
}

// One INF of each kind a purge has to tell apart.
const std::vector<InfFile>& MixedInfs() {
    static const std::vector<InfFile> infs = {
        {"oem48.inf", kMaker, true},
        {"OEM72.inf", "BROVALIN SYSTEM APS", true},
        {"oEm104.inf", kMaker, true, true},
        {"oem60.inf", "Other Printers Ltd", false},
        {"oem61.inf", "", false},
        {"oem62.inf", "Brovalin System ApS Denmark", false},
        {"oem63.inf", "Brovalin  System ApS", false},
        {"xoem5.inf", kMaker, false},
        {"printer.inf", "brovalin system aps", false},
    };
    return infs;
}

// `count` INFs, half named oem* and half not; every `makersEvery`-th oem* one is the maker's. Names are
// padded to `nameLength` characters.
std::vector<InfFile> ManyInfs(int count, int makersEvery, size_t nameLength) {
    std::vector<InfFile> infs;
    for (int i = 0; i < count; ++i) {
        const bool oem = i % 2 == 0;
        const bool makers = oem && (i / 2) % makersEvery == 0;
        char stem[32];
        std::snprintf(stem, sizeof stem, "%s%04d-", oem ? "oem" : "vendor", i);
        std::string name = stem;
        if (name.size() + 4 < nameLength)
            name.append(nameLength - 4 - name.size(), 'x');
        name += ".inf";
        // The names that are not oem* carry the maker's provider too: the name alone keeps them.
        infs.push_back({name, makers || !oem ? kMaker : "Other Printers Ltd", makers});
    }
    return infs;
}

// How a user gets the purge to run.
struct Removal {
    const char* name;
    bool uninstallAll;
};
void PrintTo(const Removal& removal, std::ostream* out) {
    *out << removal.name;
}
std::string NameOf(const ::testing::TestParamInfo<Removal>& info) {
    return info.param.name;
}

class OemInfPurgeTest : public RemovalFixture, public ::testing::WithParamInterface<Removal> {
protected:
    // The INF folder is shared with every later test: what this test wrote goes again, whatever happened.
    void TearDown() override {
        for (const InfFile& inf : m_written) {
            const std::string path = JoinPath(InfFolder(), inf.name);
            DeleteTree(path);
            DeleteTree(path.substr(0, path.size() - 4) + ".pnf");
        }
        RemovalFixture::TearDown();
    }

    void Write(const std::vector<InfFile>& infs) {
        for (const InfFile& inf : infs) {
            m_written.push_back(inf);
            ASSERT_TRUE(WriteInfFile(inf)) << inf.name;
        }
    }

    // Runs Uninstall (of an installed 72 mm driver) or Uninstall All to its completed window, then Finish.
    void RunRemoval(bool uninstallAll) {
        HWND main = nullptr;
        if (!uninstallAll) {
            ASSERT_TRUE(PlaceInstalledGpd("x64", "72"));
        }
        ASSERT_TRUE(StartProgram(0, &main));
        if (!uninstallAll) {
            ASSERT_TRUE(CheckHeadSize(main, k72mm));
        }
        ASSERT_TRUE(uidriver::PostClick(main, uninstallAll ? kUninstallAllButtonId : kUninstallButtonId));
        ProgressWatch watch;
        ASSERT_TRUE(WatchRunToCompletion(&watch, kRunMs));
        ASSERT_TRUE(uidriver::PostClick(watch.window, IDOK));
        DWORD exitCode = 1;
        ASSERT_TRUE(WaitForExit(&exitCode));
        EXPECT_EQ(exitCode, 0u);
    }

    // Every maker's oem* INF gone and every other INF still there; on failure, how many were wrong and
    // the first few of them.
    static ::testing::AssertionResult ExactlyTheMakersRemoved(const std::vector<InfFile>& infs) {
        constexpr size_t kNamesShown = 5;
        std::vector<std::string> mistakes;
        for (const InfFile& inf : infs) {
            const bool present = PathExists(JoinPath(InfFolder(), inf.name));
            if (inf.makers == present)
                mistakes.push_back((present ? "kept " : "removed ") + inf.name);
        }
        if (mistakes.empty())
            return ::testing::AssertionSuccess();
        ::testing::AssertionResult failure = ::testing::AssertionFailure();
        failure << mistakes.size() << " of " << infs.size() << " INFs wrong:";
        for (size_t i = 0; i < mistakes.size() && i < kNamesShown; ++i)
            failure << "\n  " << mistakes[i];
        return failure;
    }

private:
    std::vector<InfFile> m_written;
};

TEST_P(OemInfPurgeTest, RemovesExactlyTheMakersOemInfs) {
    ASSERT_NO_FATAL_FAILURE(Write(MixedInfs()));
    ASSERT_NO_FATAL_FAILURE(RunRemoval(GetParam().uninstallAll));

    EXPECT_TRUE(ExactlyTheMakersRemoved(MixedInfs()));
    EXPECT_EQ(OemInfNames(), (std::vector<std::string>{"oem60.inf", "oem61.inf", "oem62.inf", "oem63.inf"}));
}

INSTANTIATE_TEST_SUITE_P(Removals, OemInfPurgeTest,
                         ::testing::Values(Removal{"Uninstall", false}, Removal{"UninstallAll", true}),
                         NameOf);

TEST_F(OemInfPurgeTest, ManyInfsStillLoseExactlyTheMakersOemInfs) {
    // 2,000 INFs, a dozen of them the maker's OEM INFs.
    const std::vector<InfFile> infs = ManyInfs(2000, 84, 16);
    ASSERT_EQ(std::count_if(infs.begin(), infs.end(), [](const InfFile& inf) { return inf.makers; }), 12);
    ASSERT_NO_FATAL_FAILURE(Write(infs));
    ASSERT_NO_FATAL_FAILURE(RunRemoval(true));

    EXPECT_TRUE(ExactlyTheMakersRemoved(infs));
}

// A list of INF names of about a quarter megabyte. Wine's SetupGetInfFileListA, given a buffer too small for
// the list, returns TRUE with a required size of 0 and fills the buffer with the names that fit, closed by
// an empty name: a complete-looking list of the first names only (the error code says
// ERROR_INSUFFICIENT_BUFFER). A first list buffer of 64 KiB holds about 270 of these names; the maker's INFs
// further on must still go.
TEST_F(OemInfPurgeTest, InfListLongerThanAFirstGuessIsPurgedWhole) {
    // 1000 INFs with names of 240 characters, a hundred of them the maker's OEM INFs.
    const std::vector<InfFile> infs = ManyInfs(1000, 5, 240);
    ASSERT_NO_FATAL_FAILURE(Write(infs));
    ASSERT_NO_FATAL_FAILURE(RunRemoval(true));

    EXPECT_TRUE(ExactlyTheMakersRemoved(infs));
}

} // namespace
} // namespace removal
} // namespace e2e
