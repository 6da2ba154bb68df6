#include "core/sequences/WindowExitCode.h"

std::optional<int> WindowExitCode(const ActionResult& result) {
    if (result.status == ActionStatus::Done)
        // A batch that never started did none of its work, whatever the check finds in the spooler's folders.
        return result.check.Holds() && !result.batchNotStarted ? kWindowSuccess : kWindowFailure;
    if (!result.endsRun)
        return std::nullopt;
    return result.status == ActionStatus::Failed ? kWindowFailure : kWindowSuccess;
}
