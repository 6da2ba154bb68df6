// /status before and after an install: 1, then 0, with the answers in the log.
#include "tests/e2e/support/UnattendedSteps.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace e2e {
namespace unattended {
namespace {

class UnattendedStatusTest : public UnattendedFixture {};

TEST_F(UnattendedStatusTest, Answers1BeforeAndZeroAfterAnInstall) {
    // No driver is placed beforehand, so the first run of this request must find 72 absent; the
    // identical request is repeated after the install, so only the install can change the answer.
    const Invocation status{"/status 72 /quiet", logPath()};
    ObservedRun run;
    ASSERT_TRUE(RunToEnd(status, &run));
    EXPECT_EQ(run.exitCode, kNotInstalled);
    ASSERT_TRUE(RunToEnd({"/install 72 /quiet", logPath()}, &run));
    EXPECT_EQ(run.exitCode, kSuccess);
    ASSERT_TRUE(RunToEnd(status, &run));
    EXPECT_EQ(run.exitCode, kSuccess);

    // The three runs appended to one log.
    std::vector<std::string> ends;
    std::vector<std::string> answers;
    for (const std::string& line : LogLines(logPath())) {
        const std::string text = TextOf(line);
        // Searching backwards from position 0 can match only at the start, so a line that merely
        // contains these words further on is not collected.
        if (text.rfind("exit code ", 0) == 0)
            ends.push_back(text);
        if (text.rfind("driver for 72 mm is ", 0) == 0)
            answers.push_back(text);
    }
    // Comparing whole vectors fixes order and count: one exit line per run. The extra parentheses
    // keep the macro from splitting its arguments at the commas inside the braces.
    EXPECT_EQ(ends, (std::vector<std::string>{"exit code 1: not installed (/status)", "exit code 0: success",
                                              "exit code 0: success"}));
    // Three runs but two answers: the install between them must log no line with this prefix.
    EXPECT_EQ(answers, (std::vector<std::string>{"driver for 72 mm is not installed",
                                                 "driver for 72 mm is installed, version 1.0.0.1"}));
}

} // namespace
} // namespace unattended
} // namespace e2e
