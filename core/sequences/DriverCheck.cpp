/*
 * Judges an action by what its batches left behind, and words the outcome for the log and the
 * progress window. CheckDrivers first sorts the batches' exit codes into restart codes and the
 * first failure, then probes the widths concerned and records a finding for each one that is not
 * as asked. A finding that carries a restartAsked batch is pending, any other is a failure; Failed
 * makes that split, and Holds, RestartPending and CompletionText build on it. FindingLogLine and
 * CompletionText word the same findings. Nothing is kept between calls: the texts depend only on
 * the check handed in.
 */
#include "core/sequences/DriverCheck.h"

#include "core/prep/DriverFileNames.h"
#include "core/prep/DriverProbe.h"
#include "core/prep/HeadSizeCatalogue.h"
#include "core/sequences/DescriptionFiles.h"

namespace {

// Windows Installer's two success codes that involve a restart. Both mean the batch did its work,
// so neither may end up as failedBatch.
constexpr unsigned long kRestartRequired = 3010;
constexpr unsigned long kRestartInitiated = 1641;

// The pieces the log and the window share.
const char kRestartCompletes[] = " restart of the computer completes the action"; // after "a" or "A"
// Ends in an open "and " that the caller completes with "uninstall again" or "install again".
const char kInUseLogAdvice[] =
    "most often a printer that uses it, or a print job, keeps it in use; remove the "
    "printer (or restart the computer) and ";
// Has no subject of its own: the caller puts "It " or "They " in front, to match the number of
// drivers.
const char kInUseWindowAdvice[] = "may be in use by a printer or a print job: remove the printer (or restart "
                                  "the computer), then try again.";
const char kPackageWindowAdvice[] = "Check the driver package, then try again.";

bool IsRestartCode(unsigned long exitCode) {
    return exitCode == kRestartRequired || exitCode == kRestartInitiated;
}

// The last batch of that width that asked for a restart. A later batch of the same width that
// ended with 0 does not cancel it: after 3010 and then 0, the 3010 run is still returned. exitCode
// is looked at only when `known` is set.
std::optional<event::BatchEnded> RestartAskedFor(const std::vector<event::BatchEnded>& batches,
                                                 int headSize) {
    std::optional<event::BatchEnded> asked;
    for (const event::BatchEnded& run : batches) {
        if (run.headSize == headSize && run.known && IsRestartCode(run.exitCode))
            asked = run;
    }
    return asked;
}

// Goes through the whole list, so the latest entry for the width wins, also when its exit code is
// not known.
std::optional<event::BatchEnded> LastRunFor(const std::vector<event::BatchEnded>& batches, int headSize) {
    std::optional<event::BatchEnded> last;
    for (const event::BatchEnded& run : batches) {
        if (run.headSize == headSize)
            last = run;
    }
    return last;
}

// The test of installedBytes comes first because two empty optionals compare equal: without it,
// two unreadable files would pass as the same driver. If either file cannot be read, the answer is
// false.
bool SameBytes(SystemServices& system, const char* installed, const char* staged) {
    const std::optional<std::string> installedBytes = ReadDescriptionFile(system, installed).bytes;
    return installedBytes && installedBytes == ReadDescriptionFile(system, staged).bytes;
}

// How a width's last batch ended, for the log: "batch <path> for 72 mm ended with exit code 0".
std::string HowItEnded(const std::optional<event::BatchEnded>& run) {
    if (!run)
        return "no batch ran for it";
    if (!run->known)
        return DescribeBatch(run->batch, run->headSize) + " ended with an exit code that cannot be told";
    return DescribeBatch(run->batch, run->headSize) + " ended with exit code " +
           std::to_string(run->exitCode);
}

// The same for the window, by the batch's file name: "install.bat ended with exit code 0".
std::string HowItEndedShort(const std::optional<event::BatchEnded>& run) {
    if (!run)
        return "its batch did not run";
    // Without a backslash find_last_of gives npos, and npos + 1 wraps to 0, so the whole string is
    // kept as the name.
    const std::string name = run->batch.substr(run->batch.find_last_of('\\') + 1);
    if (!run->known)
        return name + " ended with an exit code that cannot be told";
    return name + " ended with exit code " + std::to_string(run->exitCode);
}

// "72 mm", "72 mm and 80 mm", "48 mm, 72 mm and 80 mm".
std::string WidthsText(const std::vector<WidthFinding>& findings) {
    std::string text;
    for (size_t i = 0; i < findings.size(); ++i) {
        if (i > 0)
            text += i + 1 == findings.size() ? " and " : ", ";
        text += WidthText(findings[i].headSize);
    }
    return text;
}

// Needs at least one finding, since it takes the front one; CompletionText calls it only with a
// list that is not empty.
std::string FindingWindowText(const std::vector<WidthFinding>& findings) {
    const WidthFinding& first = findings.front();
    if (findings.size() == 1) {
        const std::string width = WidthText(first.headSize);
        switch (first.state) {
        case WidthState::NotInstalled:
            return "The driver for " + width + " was not installed: " + HowItEndedShort(first.lastRun) +
                   " and the driver's files are not there. " + kPackageWindowAdvice;
        case WidthState::StillInstalled:
            return "The driver for " + width + " was not removed: " + HowItEndedShort(first.lastRun) +
                   " and the driver is still there. It " + kInUseWindowAdvice;
        // Leaves the switch for the return below it, so a state added without a case of its own
        // would get the old driver's text.
        case WidthState::OldDriverLeftOver:
            break;
        }
        return "The driver for " + width + " was not replaced: " + HowItEndedShort(first.lastRun) +
               " but the old driver is still installed. It " + kInUseWindowAdvice;
    }
    // Only Uninstall All finds more than one width. Batches that all ended alike are told once, so that six
    // widths still fit the window's place.
    bool alike = true;
    // Compares the finished texts, not the exit codes, so widths without a batch or with an
    // unknown exit code count as alike too.
    for (const WidthFinding& finding : findings)
        alike = alike && HowItEndedShort(finding.lastRun) == HowItEndedShort(first.lastRun);
    std::string runs = alike ? HowItEndedShort(first.lastRun) + " each time" : std::string();
    // Skipped when all ended alike. Otherwise each width gets its own ending, such as "x.bat ended
    // with exit code 0 for 48 mm and x.bat ended with exit code 5 for 72 mm".
    for (size_t i = 0; i < findings.size() && !alike; ++i) {
        if (i > 0)
            runs += i + 1 == findings.size() ? " and " : ", ";
        runs += HowItEndedShort(findings[i].lastRun) + " for " + WidthText(findings[i].headSize);
    }
    return "The drivers for " + WidthsText(findings) + " were not removed: " + runs +
           ", and the drivers are still there. They " + kInUseWindowAdvice;
}

// The findings whose width does not wait for a restart: those the action failed.
std::vector<WidthFinding> Failed(const std::vector<WidthFinding>& findings) {
    std::vector<WidthFinding> failed;
    for (const WidthFinding& finding : findings) {
        if (!finding.restartAsked)
            failed.push_back(finding);
    }
    return failed;
}

// What stays as it is until the restart, for the window: "the old driver for 72 mm stays installed".
std::string PendingText(const std::vector<WidthFinding>& findings) {
    std::string widths;
    for (size_t i = 0; i < findings.size(); ++i) {
        if (i > 0)
            widths += i + 1 == findings.size() ? " and " : ", ";
        widths += WidthText(findings[i].headSize);
    }
    // The first finding's state stands for all: CheckDrivers records more than one finding only
    // for Uninstall All, and those are all StillInstalled.
    switch (findings.front().state) {
    case WidthState::NotInstalled:
        return "the driver for " + widths + " is not installed";
    case WidthState::StillInstalled:
        return (findings.size() == 1 ? "the driver for " : "the drivers for ") + widths +
               (findings.size() == 1 ? " stays" : " stay") + " installed";
    case WidthState::OldDriverLeftOver:
        break;
    }
    return "the old driver for " + widths + " stays installed";
}

} // namespace

// Pending widths do not count against the check; a failed batch does, even when every width is as
// asked.
bool DriverCheck::Holds() const {
    return !failedBatch && Failed(findings).empty();
}

// Once Holds is true no finding is a failure, so whatever findings remain are all pending. A
// restart code without a finding is not pending here; CompletionText covers it by restartCode.
bool DriverCheck::RestartPending() const {
    return Holds() && !findings.empty();
}

// A width whose probe name cannot be built counts as not installed, and the system is not asked.
bool IsWidthInstalled(SystemServices& system, int headSize) {
    char probeName[kProbeNameBufferSize];
    return BuildProbeName(probeName, headSize) && IsDriverInstalled(system, probeName);
}

DriverCheck CheckDrivers(SystemServices& system, CheckedAction action, int headSize,
                         const std::vector<event::BatchEnded>& batches, const char* stagedDescription) {
    DriverCheck check;
    for (const event::BatchEnded& run : batches) {
        // Restart codes are taken out first, so the branch below sees only unknown codes and codes
        // other than 0, 1641 and 3010.
        if (run.known && IsRestartCode(run.exitCode)) {
            // Keeps the higher code whatever the order: 1641 and 3010 give 3010.
            check.restartCode = run.exitCode > check.restartCode ? run.exitCode : check.restartCode;
        } else if ((!run.known || run.exitCode != 0) && !check.failedBatch) {
            // Only the first failure is kept; later ones do not replace it.
            check.failedBatch = run;
        }
    }
    // Both lookups search all the action's batches. For a reinstall the list can hold the
    // uninstall's and the install's batch for one width, so a 3010 from either makes the finding
    // pending.
    const auto notAsAsked = [&](int width, WidthState state) {
        check.findings.push_back({width, state, LastRunFor(batches, width), RestartAskedFor(batches, width)});
    };
    if (action == CheckedAction::Install || action == CheckedAction::Reinstall) {
        char probeName[kProbeNameBufferSize];
        char installed[kNameBufferSize];
        // The order matters: the probe name must be built before the search, and the search fills
        // `installed`, which the comparison below reads.
        if (!BuildProbeName(probeName, headSize) || !FindInstalledDriver(system, probeName, installed))
            notAsAsked(headSize, WidthState::NotInstalled);
        else if (action == CheckedAction::Reinstall && !SameBytes(system, installed, stagedDescription))
            notAsAsked(headSize, WidthState::OldDriverLeftOver);
        return check;
    }
    // Uninstall All ignores headSize and probes every width. A single uninstall probes only its
    // own, and an index outside the catalogue matches none, which leaves no finding.
    for (int width = 0; width < kHeadSizeCount; ++width) {
        const bool asked = action == CheckedAction::UninstallAll || width == headSize;
        if (asked && IsWidthInstalled(system, width))
            notAsAsked(width, WidthState::StillInstalled);
    }
    return check;
}

// headSize is an index into the catalogue, not millimetres, and is not checked here: it must lie
// from 0 to kHeadSizeCount - 1.
std::string WidthText(int headSize) {
    return std::string(g_szHeadSizeMm[headSize]) + " mm";
}

// An index outside the catalogue has no width to name, so the text stops at the batch and
// WidthText is not called.
std::string DescribeBatch(const std::string& batch, int headSize) {
    if (headSize < 0 || headSize >= kHeadSizeCount)
        return "batch " + batch;
    return "batch " + batch + " for " + WidthText(headSize);
}

std::string FindingLogLine(const WidthFinding& finding) {
    const std::string width = WidthText(finding.headSize);
    // The pending line quotes the batch that asked for the restart, not lastRun, which may be a
    // later one that ended with 0.
    if (finding.restartAsked) {
        const std::string asked =
            HowItEnded(finding.restartAsked) + ": a restart of the computer completes it; ";
        const char* const afterwards = "; /status tells afterwards";
        switch (finding.state) {
        case WidthState::NotInstalled:
            return asked + "the driver for " + width + " is not installed until then" + afterwards;
        case WidthState::StillInstalled:
            return asked + "the driver for " + width + " stays installed until then (in use)" + afterwards;
        case WidthState::OldDriverLeftOver:
            break;
        }
        return asked + "the old driver for " + width + " stays installed until then (in use)" + afterwards;
    }
    switch (finding.state) {
    case WidthState::NotInstalled:
        return HowItEnded(finding.lastRun) + " but the driver for " + width + " is not installed";
    case WidthState::StillInstalled:
        return HowItEnded(finding.lastRun) + " but the driver for " + width +
               " is still installed: " + kInUseLogAdvice + "uninstall again";
    case WidthState::OldDriverLeftOver:
        break;
    }
    return HowItEnded(finding.lastRun) + " but the old driver for " + width +
           " is still installed: the spooler's description file is not the one this run staged; " +
           kInUseLogAdvice + "install again";
}

std::string RestartLogLine(unsigned long restartCode) {
    return "a" + std::string(kRestartCompletes) + " (batch exit code " + std::to_string(restartCode) +
           "); the installer does not restart it";
}

// The order of the tests sets what the user is told: a driver in the wrong state comes before a
// failed batch, and both come before any restart. A text with a restart keeps the template text
// and adds a line to it.
std::string CompletionText(const DriverCheck& check, const char* templateText) {
    const std::vector<WidthFinding> failed = Failed(check.findings);
    if (!failed.empty())
        return FindingWindowText(failed);
    if (check.failedBatch)
        return HowItEndedShort(check.failedBatch) + " for " + WidthText(check.failedBatch->headSize) +
               ": the driver package reported a failure. " + kPackageWindowAdvice;
    // No failure is left at this point, so this asks only whether there are findings. Each has a
    // batch with a restart code, which CheckDrivers has also counted, so restartCode is not 0.
    if (check.RestartPending())
        return std::string(templateText) + "\n" + "A" + kRestartCompletes + " (batch exit code " +
               std::to_string(check.restartCode) + "); until then " + PendingText(check.findings) + ".";
    // Every width is already as asked, but some batch still wants a restart: with 3010 and the
    // driver in place, only the restart is mentioned.
    if (check.restartCode != 0)
        return std::string(templateText) + "\n" + "A" + kRestartCompletes + " (batch exit code " +
               std::to_string(check.restartCode) + ").";
    return std::string();
}
