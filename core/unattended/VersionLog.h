// The unattended log's lines that name the driver versions of an install or uninstall: the one installed
// before, the package's, and, as the log's last word, what a fresh look after the action finds.
#pragma once

#include "core/prep/HeadSizeCatalogue.h"
#include "core/sequences/DescriptionFiles.h"
#include "core/system/SystemServices.h"
#include "core/unattended/InstallLog.h"
#include "core/unattended/UnattendedRequest.h"

#include <optional>
#include <string>

// One look at the widths an action is about (every width with Uninstall All): nullopt for the others.
struct VersionsLook {
    std::optional<InstalledDescription> widths[kHeadSizeCount];
};
struct VersionsBefore {
    VersionsLook installed;
    std::optional<PackageDescription> package; // Install only: the package's description template
};

// Looks at the widths the action is about, logs what is installed (an install also the package's version)
// and keeps it. `packageFolder`: the package an install reads.
VersionsBefore LogVersionsBefore(SystemServices& system, const UnattendedRequest& request,
                                 const std::string& packageFolder, InstallLog& log);

// Looks again after the action and logs, for each width it was about, what is installed now and what that
// means against the look before: what the action did where it succeeded (`exitCode` 0, or a restart code
// with the driver already as asked), else "unchanged" or what it was before. Never a word the look does not
// show. Answers the look.
VersionsLook LogVersionsAfter(SystemServices& system, const UnattendedRequest& request,
                              const VersionsBefore& before, int exitCode, bool restartPending,
                              InstallLog& log);

// "72 mm: version 1.0.0.2; 80 mm: not installed": a look in one line, for the action's summary; "none"
// when the look was about no width.
std::string LookText(const VersionsLook& look);
