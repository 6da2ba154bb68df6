// Words that are no switches, alone on the command line: ignored, and the main window opens as usual.
#include "tests/e2e/support/UnattendedSteps.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace e2e {
namespace unattended {
namespace {

// Each row of kBareWords becomes one test that launches the program, waits for the main window,
// cancels it and reads the exit code. The window must be found first, because the click is posted
// to its handle.
struct BareWords {
    const char* name;
    const char* arguments;
};
void PrintTo(const BareWords& words, std::ostream* out) {
    *out << words.arguments;
}

const BareWords kBareWords[] = {
    {"OneWord", "hello"},
    {"AnActionWithoutItsSlash", "install 72 quiet"},
};

class UnattendedBareWordTest : public UnattendedFixture, public ::testing::WithParamInterface<BareWords> {};

TEST_P(UnattendedBareWordTest, IsIgnoredAndTheMainWindowOpensAsUsual) {
    LaunchOptions options;
    options.arguments = GetParam().arguments;
    ASSERT_TRUE(LaunchWith(options));
    HWND main = nullptr;
    ASSERT_TRUE(WaitForMainWindow(&main));
    // Exactly one visible window: a message box beside the main one would fail here.
    EXPECT_EQ(VisibleWindows(), std::vector<HWND>{main});
    ASSERT_TRUE(uidriver::PostClick(main, IDCANCEL));
    DWORD exitCode = 1;
    ASSERT_TRUE(WaitForExit(&exitCode));
    EXPECT_EQ(exitCode, kSuccess);
    // No batch ran, so even "install 72 quiet" started no installation.
    EXPECT_EQ(FixtureLogLines(), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Words, UnattendedBareWordTest, ::testing::ValuesIn(kBareWords), CaseName<BareWords>);

} // namespace
} // namespace unattended
} // namespace e2e
