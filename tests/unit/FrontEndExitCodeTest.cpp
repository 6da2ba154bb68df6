// The exit code each front end derives from an action's result, side by side over the result's fields: the
// window ends with 0 or 1 (or stays), the unattended mode with its installer codes, and the two agree on
// success and failure for every result that ends the run.
#include "core/sequences/WindowExitCode.h"
#include "core/unattended/ActionOutcome.h"
#include "core/unattended/UnattendedExitCodes.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

namespace {

struct ResultCase {
    const char* what;
    ActionStatus status;
    bool endsRun;
    bool batchNotStarted;
    std::optional<unsigned long> batchExitCode; // the one batch that ran to its end, if any
    bool widthLeftOver;                         // the check found a width not as asked
    std::optional<int> window;                  // nothing: the main window stays
    int unattended;
};
std::ostream& operator<<(std::ostream& out, const ResultCase& row) {
    return out << row.what;
}

constexpr std::optional<int> kStays = std::nullopt;

const ResultCase kResultCases[] = {
    {"done, 0, as asked", ActionStatus::Done, true, false, 0ul, false, 0, kExitSuccess},
    {"done, 3010, as asked", ActionStatus::Done, true, false, 3010ul, false, 0, kExitRestartRequired},
    {"done, 1641, as asked", ActionStatus::Done, true, false, 1641ul, false, 0, kExitRestartInitiated},
    {"done, 5, as asked", ActionStatus::Done, true, false, 5ul, false, 1, kExitActionFailed},
    {"done, 0, width left over", ActionStatus::Done, true, false, 0ul, true, 1, kExitActionFailed},
    // The batch asked for the restart that replaces the file in use: the width is pending, not failed.
    {"done, 3010, width left over", ActionStatus::Done, true, false, 3010ul, true, 0, kExitRestartRequired},
    {"done, 1641, width left over", ActionStatus::Done, true, false, 1641ul, true, 0, kExitRestartInitiated},
    // A reinstall whose uninstall batch never started and whose install is verified: the batch did none of
    // its work, which no check of the spooler's folders can see.
    {"done, a batch never started, the rest as asked", ActionStatus::Done, true, true, 0ul, false, 1,
     kExitActionFailed},
    {"done, the only batch never started", ActionStatus::Done, true, true, std::nullopt, false, 1,
     kExitActionFailed},
    {"failed after the main window was left", ActionStatus::Failed, true, false, std::nullopt, false, 1,
     kExitActionFailed},
    {"failed, a batch never started", ActionStatus::Failed, true, true, std::nullopt, false, 1,
     kExitActionFailed},
    {"reinstall declined", ActionStatus::NothingToDo, true, false, std::nullopt, false, 0, kExitSuccess},
    {"failed at the main window", ActionStatus::Failed, false, false, std::nullopt, false, kStays,
     kExitActionFailed},
    {"nothing to do at the main window", ActionStatus::NothingToDo, false, false, std::nullopt, false, kStays,
     kExitSuccess},
    {"cancelled", ActionStatus::Cancelled, false, false, std::nullopt, false, kStays, kExitActionFailed},
    {"busy", ActionStatus::Busy, false, false, std::nullopt, false, kStays, kExitInstallInProgress},
    {"blocked by another account", ActionStatus::BlockedByOtherAccount, false, false, std::nullopt, false,
     kStays, kExitActionFailed},
};

class FrontEndExitCode : public ::testing::TestWithParam<ResultCase> {};

TEST_P(FrontEndExitCode, FollowsTheSameFieldsOfTheResult) {
    const ResultCase& c = GetParam();
    ActionResult result;
    result.status = c.status;
    result.endsRun = c.endsRun;
    result.batchNotStarted = c.batchNotStarted;
    std::optional<event::BatchEnded> restartAsked;
    if (c.batchExitCode) {
        event::BatchEnded batch;
        batch.batch = "C:\\Temp\\Brovalin\\install.bat";
        batch.headSize = 3;
        batch.known = true;
        batch.exitCode = *c.batchExitCode;
        result.batches.push_back(batch);
        if (*c.batchExitCode == 3010 || *c.batchExitCode == 1641) {
            result.check.restartCode = *c.batchExitCode;
            restartAsked = batch;
        } else if (*c.batchExitCode != 0)
            result.check.failedBatch = batch;
    }
    if (c.widthLeftOver)
        result.check.findings.push_back({3, WidthState::NotInstalled, std::nullopt, restartAsked});

    EXPECT_EQ(WindowExitCode(result), c.window);
    InstallLog log(LogWriter(), [] { return LocalTime{}; });
    const int unattended = JudgeActionOutcome(result, log);
    EXPECT_EQ(unattended, c.unattended);
    // Wherever the window ends the run, both say the same: success or failure.
    if (c.window) {
        const bool unattendedSucceeded = unattended == kExitSuccess || unattended == kExitRestartRequired ||
                                         unattended == kExitRestartInitiated;
        EXPECT_EQ(*c.window == 0, unattendedSucceeded);
    }
}

INSTANTIATE_TEST_SUITE_P(Results, FrontEndExitCode, ::testing::ValuesIn(kResultCases));

} // namespace
