// Each action with /quiet, as a deployment tool runs it: no window at all, the exit code the tool acts on,
// and what the action says done (batch runs, drivers, OEM INF files; another maker's INF untouched).
#include "tests/e2e/support/SystemState.h"
#include "tests/e2e/support/UnattendedSteps.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace e2e {
namespace unattended {
namespace {

// Another maker's OEM INF, which no removal may touch.
constexpr char kOtherInf[] = "oem60.inf";
constexpr char kOtherProvider[] = "Other Printers Ltd";

struct QuietAction {
    const char* name;
    const char* arguments; // /quiet and /log follow
    std::vector<std::string> installedBefore;
    int batchSeconds;
    DWORD exitCode;
    std::vector<std::string> batchRuns; // the sample package's log lines
    std::vector<std::string> installedAfter;
    std::vector<std::string> oemInfsAfter;
};
void PrintTo(const QuietAction& action, std::ostream* out) {
    *out << action.arguments;
}

const QuietAction kQuietActions[] = {
    {"Install72",
     "/install 72",
     {},
     3,
     kSuccess,
     {"install 72 576 USB001"},
     {"72"},
     {kOtherInf, "oem72.inf"}},
    {"Install104OnAnotherPort",
     "/INSTALL 104 -port COM2:",
     {},
     3,
     kSuccess,
     {"install 104 832 COM2:"},
     {"104"},
     {"oem104.inf", kOtherInf}},
    // The reinstall question is answered Yes: the width's uninstall runs (before any port is chosen), then
    // the install again.
    {"ReinstallOf72",
     "/install 72 /port COM2:",
     {"72"},
     2,
     kSuccess,
     {"uninstall 72 576 USB001", "install 72 576 COM2:"},
     {"72"},
     {kOtherInf, "oem72.inf"}},
    // The purge after the batch removes every OEM INF of the maker, not only the width's.
    {"Uninstall72",
     "/uninstall 72",
     {"72", "104"},
     3,
     kSuccess,
     {"uninstall 72 576 USB001"},
     {"104"},
     {kOtherInf}},
    // A deployment tool's uninstall may run twice: what is not there is not removed again.
    {"UninstallOfAWidthNotInstalled",
     "/uninstall 56",
     {"72"},
     0,
     kSuccess,
     {},
     {"72"},
     {kOtherInf, "oem72.inf"}},
    {"UninstallAll",
     "/uninstall ALL",
     {"48", "72", "104"},
     1,
     kSuccess,
     {"uninstall 48 384 USB001", "uninstall 54 432 USB001", "uninstall 56 448 USB001",
      "uninstall 72 576 USB001", "uninstall 80 640 USB001", "uninstall 104 832 USB001"},
     {},
     {kOtherInf}},
    {"StatusOfAnInstalledWidth", "/status 72", {"72"}, 0, kSuccess, {}, {"72"}, {kOtherInf, "oem72.inf"}},
    {"StatusOfAnotherWidth", "/status 54", {"72"}, 0, kNotInstalled, {}, {"72"}, {kOtherInf, "oem72.inf"}},
};

class UnattendedQuietActionTest : public UnattendedFixture,
                                  public ::testing::WithParamInterface<QuietAction> {};

TEST_P(UnattendedQuietActionTest, ShowsNoWindowAndEndsWithItsExitCodeAfterDoingIt) {
    const QuietAction& action = GetParam();
    for (const std::string& mm : action.installedBefore)
        ASSERT_NO_FATAL_FAILURE(PlaceInstalledDriver(mm));
    ASSERT_TRUE(WriteInf(kOtherInf, kOtherProvider));

    ObservedRun run;
    ASSERT_TRUE(RunToEnd({std::string(action.arguments) + " /quiet", logPath(), action.batchSeconds}, &run));

    EXPECT_EQ(run.exitCode, action.exitCode);
    EXPECT_TRUE(run.windows.empty() && run.progressWindows.empty())
        << WindowsText(run.windows) << "; progress windows seen: " << run.progressWindows.size();
    EXPECT_EQ(FixtureLogLines(), action.batchRuns);
    EXPECT_EQ(InstalledWidths(), action.installedAfter);
    EXPECT_EQ(OemInfNames(), action.oemInfsAfter);
    const std::vector<std::string> log = LogLines(logPath());
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(TextOf(log.back()).rfind("exit code " + std::to_string(action.exitCode) + ": ", 0), 0u)
        << log.back();
}

INSTANTIATE_TEST_SUITE_P(Actions, UnattendedQuietActionTest, ::testing::ValuesIn(kQuietActions),
                         CaseName<QuietAction>);

} // namespace
} // namespace unattended
} // namespace e2e
