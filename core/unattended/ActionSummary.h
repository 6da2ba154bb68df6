// What a finished unattended action knows, for a report beyond the log (an event in the system's log).
#pragma once

#include <string>

struct UnattendedActionSummary {
    // The head-size index asked about (0..5), or -1: every width (/uninstall all, /status all).
    int headSize = -1;
    int exitCode = 0;
    // The looks before and after the action, from LookText: "72 mm: version 1.0.0.2" (one entry per width,
    // joined by "; "). Empty where the run did not come to look at the drivers before acting on them: /status
    // (its log has each width's answer), not an administrator, nothing to remove, no package.
    std::string versionsBefore;
    std::string versionsAfter;
};
