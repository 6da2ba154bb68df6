// A command line that is not valid: 1639, silently with /quiet, with the problem and the usage without it.
#include "core/unattended/UnattendedRequest.h"
#include "tests/e2e/support/ScratchFiles.h"
#include "tests/e2e/support/UnattendedSteps.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace e2e {
namespace unattended {
namespace {

// Runs the program with command lines it must reject and checks that each ends with the
// invalid-command-line code and leaves no staging folder. One table feeds two parameterised tests:
// the first appends /quiet and expects no window, the second leaves it off and expects one message
// box. Only the second compares the problem text, because a quiet run shows nothing to read.
struct BadCommandLine {
    const char* name;
    const char* arguments;
    const char* problem; // the first line of the usage box
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the struct's namespace; a
// failing case then prints its command line instead of raw bytes.
void PrintTo(const BadCommandLine& line, std::ostream* out) {
    *out << line.arguments;
}

// Problem texts are compared in full, so a reworded message must be changed here too. The accepted
// widths differ by switch: /uninstall also offers "(or all)", /install does not.
const BadCommandLine kBadCommandLines[] = {
    {"WidthNotInTheList", "/install 73", "\"73\" is not a print-head width: use 48, 54, 56, 72, 80 or 104"},
    {"WidthWithUnit", "/uninstall 72mm",
     "\"72mm\" is not a print-head width: use 48, 54, 56, 72, 80 or 104 (or all)"},
    {"PortWithAPipe", "/install 72 /port US|B1", "The port name contains characters that are not allowed"},
    {"PortTooLong", "/install 72 /port USB0000000000000000001",
     "The port name \"USB0000000000000000001\" is longer than 20 characters"},
    {"UnknownSwitch", "/install 72 /force", "Unknown switch \"/force\""},
    {"LogSwitchWithAColon", "/install 72 /log:C:\\b.log", "Unknown switch \"/log:C:\\b.log\""},
    {"WidthMissing", "/install", "/install needs a print-head width"},
    {"LogFileMissing", "/status 72 /log", "/log needs a file name"},
    {"PortWithoutInstall", "/status 72 /port USB001", "/port goes only with /install"},
    {"TwoActions", "/install 72 /uninstall 72", "Only one of /install, /uninstall and /status can be given"},
    // A stray /? on a deployment line must not answer success for an action that did not run.
    {"HelpBesideAnAction", "/install 72 /?",
     "/? and /help go alone (or with options only), not with /install, /uninstall or /status: nothing was "
     "done"},
};

class UnattendedBadCommandLineTest : public UnattendedFixture,
                                     public ::testing::WithParamInterface<BadCommandLine> {};

TEST_P(UnattendedBadCommandLineTest, WithQuietEndsWith1639AndShowsNothing) {
    ObservedRun run;
    // With /quiet last, the /log row becomes "/status 72 /log /quiet": the switch must still
    // silence the run and not pass for the missing file name.
    ASSERT_TRUE(RunToEnd({std::string(GetParam().arguments) + " /quiet"}, &run));

    EXPECT_EQ(run.exitCode, kInvalidCommandLine);
    EXPECT_TRUE(run.windows.empty() && run.progressWindows.empty()) << WindowsText(run.windows);
    EXPECT_EQ(FixtureLogLines(), std::vector<std::string>{});
    EXPECT_FALSE(PathExists(stagingFolder()));
}

TEST_P(UnattendedBadCommandLineTest, WithoutQuietShowsTheProblemAndTheUsageThenEndsWith1639) {
    LaunchOptions options;
    options.arguments = GetParam().arguments;
    ASSERT_TRUE(LaunchWith(options));
    uidriver::MessageBoxInfo box;
    ASSERT_TRUE(WaitForMessageBox(&box));
    // Comparing the whole list also proves that no main window opened beside the box.
    EXPECT_EQ(VisibleWindows(), std::vector<HWND>{box.window});
    EXPECT_EQ(box.title, kMessageBoxTitle);
    // For "/install 73" this is the width message, an empty line, then the usage taken from the
    // program's own function, so usage changes need no edit here.
    EXPECT_EQ(box.text, std::string(GetParam().problem) + "\n\n" + UnattendedUsage());
    EXPECT_EQ(box.buttons, std::vector<int>{IDOK});
    // The box is modal, so it has to be answered before the wait for the exit below.
    ASSERT_TRUE(AnswerMessageBox(box, IDOK));

    DWORD exitCode = 0;
    ASSERT_TRUE(WaitForExit(&exitCode));
    EXPECT_EQ(exitCode, kInvalidCommandLine);
    EXPECT_FALSE(PathExists(stagingFolder()));
}

INSTANTIATE_TEST_SUITE_P(Lines, UnattendedBadCommandLineTest, ::testing::ValuesIn(kBadCommandLines),
                         CaseName<BadCommandLine>);

} // namespace
} // namespace unattended
} // namespace e2e
