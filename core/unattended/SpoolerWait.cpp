/*
 * Asks for the spooler's state, settles at once the cases that are not waited for, and otherwise
 * alternates a pause with a new query until the spooler runs, no longer looks as if it will, or
 * the pauses add up to the limit. One test of state and start type decides both whether to begin
 * waiting and whether to go on.
 */
#include "core/unattended/SpoolerWait.h"

#include "core/unattended/LogText.h"

#include <string>

namespace {

// Whether the service manager will have it running soon without anybody starting it.
bool WillRunSoon(const SpoolerService& spooler) {
    if (spooler.state == SpoolerState::Starting)
        return true;
    return spooler.state != SpoolerState::Running && spooler.state != SpoolerState::Unknown &&
           spooler.startType == SpoolerStartType::Automatic;
}

} // namespace

bool WaitForStartingSpooler(SystemServices& system, InstallLog& log) {
    SpoolerService spooler = system.QuerySpooler();
    if (spooler.state == SpoolerState::Running || spooler.state == SpoolerState::Unknown)
        return spooler.state == SpoolerState::Running;
    if (!WillRunSoon(spooler)) {
        log.Line(spooler.startType == SpoolerStartType::Disabled
                     ? "print spooler: not running, and disabled: not waited for"
                     : "print spooler: not running, and not set to start automatically: not waited for");
        return false;
    }
    log.Line(std::string("print spooler: not running yet, ") +
             (spooler.state == SpoolerState::Starting ? "starting" : "set to start automatically") +
             ": waiting up to " + SecondsText(kSpoolerWaitMilliseconds));
    // The bound counts the pauses, not a clock: the looks themselves take a moment each.
    unsigned waited = 0;
    // 60000 / 500 allows at most 120 pauses. Each is followed by a query, so the last one counts
    // too, and a stopped spooler that becomes disabled meanwhile ends the wait early.
    while (waited < kSpoolerWaitMilliseconds && WillRunSoon(spooler)) {
        system.Pause(kSpoolerPollMilliseconds);
        waited += kSpoolerPollMilliseconds;
        spooler = system.QuerySpooler();
    }
    const bool running = spooler.state == SpoolerState::Running;
    log.Line("print spooler: " + std::string(running ? "running" : "still not running") + " after " +
             SecondsText(waited));
    return running;
}
