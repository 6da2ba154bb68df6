// /? and /help: the usage, shown unless /quiet, and exit code 0.
#include "core/unattended/UnattendedRequest.h"
#include "tests/e2e/support/UnattendedSteps.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace e2e {
namespace unattended {
namespace {

// Each row of kHelpRequests takes one of two paths, chosen by boxShown. A quiet request runs to
// its end and must show no window; the others are launched, and their message box is checked and
// answered before the exit code is read.
struct HelpRequest {
    const char* name;
    const char* arguments;
    bool boxShown;
};
void PrintTo(const HelpRequest& request, std::ostream* out) {
    *out << request.arguments;
}

const HelpRequest kHelpRequests[] = {
    {"QuestionMark", "/?", true},
    {"HelpInCapitals", "-HELP", true},
    // Whoever asks for the usage gets it, whatever options the line holds (beside an action it is refused).
    {"WithAnOption", "/log help.log /?", true},
    {"Quiet", "/? /quiet", false},
};

class UnattendedHelpTest : public UnattendedFixture, public ::testing::WithParamInterface<HelpRequest> {};

TEST_P(UnattendedHelpTest, ShowsTheUsageUnlessQuietAndEndsWithZero) {
    if (!GetParam().boxShown) {
        ObservedRun run;
        ASSERT_TRUE(RunToEnd({GetParam().arguments}, &run));
        EXPECT_EQ(run.exitCode, kSuccess);
        EXPECT_TRUE(run.windows.empty()) << WindowsText(run.windows);
        return;
    }
    LaunchOptions options;
    options.arguments = GetParam().arguments;
    ASSERT_TRUE(LaunchWith(options));
    uidriver::MessageBoxInfo box;
    ASSERT_TRUE(WaitForMessageBox(&box));
    // The box is the sole visible window, so the main window did not open behind it.
    EXPECT_EQ(VisibleWindows(), std::vector<HWND>{box.window});
    EXPECT_EQ(box.title, kMessageBoxTitle);
    // Compared with the program's own usage function, so rewording the usage needs no change here.
    EXPECT_EQ(box.text, UnattendedUsage());
    // Comparing names makes a mismatch print readable icon names.
    EXPECT_STREQ(uidriver::IconName(box.icon), uidriver::IconName(uidriver::MessageBoxIcon::Information));
    EXPECT_EQ(box.buttons, std::vector<int>{IDOK});
    // The answer must precede WaitForExit, as the open box keeps the program running.
    ASSERT_TRUE(AnswerMessageBox(box, IDOK));
    DWORD exitCode = 1;
    ASSERT_TRUE(WaitForExit(&exitCode));
    EXPECT_EQ(exitCode, kSuccess);
}

INSTANTIATE_TEST_SUITE_P(Requests, UnattendedHelpTest, ::testing::ValuesIn(kHelpRequests),
                         CaseName<HelpRequest>);

} // namespace
} // namespace unattended
} // namespace e2e
