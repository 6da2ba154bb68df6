// The unattended log's lines that name the driver versions of an install or uninstall: the one installed
// before, the package's, the one installed after ("replaced 1.0.0.1 with 1.0.0.2").
#pragma once

#include "core/prep/DriverVersion.h"
#include "core/prep/HeadSizeCatalogue.h"
#include "core/system/SystemServices.h"
#include "core/unattended/InstallLog.h"
#include "core/unattended/UnattendedRequest.h"

#include <optional>

// What was installed before the action, per width (nullopt: not installed).
struct VersionsBefore {
    std::optional<VersionLine> installed[kHeadSizeCount];
    std::optional<VersionLine> package; // Install only: the package's description template
};

// Logs the versions before the action (the widths it is about; an install also the package's) and keeps them.
// `packageFolder`: the package an install reads. `summary`, where given, gets the installed versions on one
// line ("72 mm: installed, version 1.0.0.1; 80 mm: not installed").
VersionsBefore LogVersionsBefore(SystemServices& system, const UnattendedRequest& request,
                                 const std::string& packageFolder, InstallLog& log,
                                 std::string* summary = nullptr);
// Logs what the action left, against what was there before; `summary` as above ("72 mm: replaced 1.0.0.1
// with 1.0.0.2").
void LogVersionsAfter(SystemServices& system, const UnattendedRequest& request, const VersionsBefore& before,
                      InstallLog& log, std::string* summary = nullptr);
