#include "core/unattended/VersionLog.h"

#include "core/prep/DriverFileNames.h"
#include "core/sequences/DescriptionFiles.h"
#include "core/sequences/DriverCheck.h"

namespace {

bool AsksAbout(const UnattendedRequest& request, int width) {
    return request.action == UnattendedAction::UninstallAll || width == request.headSize;
}

std::optional<VersionLine> InstalledVersion(SystemServices& system, int width, std::string* described) {
    const InstalledDescription installed = ReadInstalledDescription(system, width);
    if (!installed.installed)
        return std::nullopt;
    *described =
        installed.bytes ? DescribeVersionLine(installed.version) : "a description file that cannot be read";
    return installed.version;
}

// "1.0.0.2", or "a driver with no version line".
std::string Named(const VersionLine& line) {
    return line.status == VersionLineStatus::Found ? line.version
                                                   : "a driver with " + DescribeVersionLine(line);
}

std::string InstallOutcome(const std::optional<VersionLine>& before, const VersionLine& after) {
    if (!before)
        return "installed, " + DescribeVersionLine(after);
    const bool bothVersioned =
        before->status == VersionLineStatus::Found && after.status == VersionLineStatus::Found;
    const int order = bothVersioned ? CompareVersions(after.version, before->version) : 1;
    if (bothVersioned && order == 0)
        return "reinstalled version " + after.version + " (the same version)";
    return "replaced " + Named(*before) + " with " + Named(after) + (order < 0 ? " (a downgrade)" : "");
}

// Adds "72 mm: text" to a summary line, after a "; " where it holds another width already.
void Summarise(std::string* summary, int width, const std::string& text) {
    if (summary == nullptr)
        return;
    *summary += (summary->empty() ? "" : "; ") + WidthText(width) + ": " + text;
}

} // namespace

VersionsBefore LogVersionsBefore(SystemServices& system, const UnattendedRequest& request,
                                 const std::string& packageFolder, InstallLog& log, std::string* summary) {
    VersionsBefore before;
    for (int width = 0; width < kHeadSizeCount; ++width) {
        if (!AsksAbout(request, width))
            continue;
        std::string described;
        before.installed[width] = InstalledVersion(system, width, &described);
        // Uninstall All names only what is there; a single width is named either way.
        if (before.installed[width] || request.action != UnattendedAction::UninstallAll) {
            const std::string state =
                before.installed[width] ? "installed, " + described : std::string("not installed");
            log.Line("driver for " + WidthText(width) + " before: " + state);
            Summarise(summary, width, state);
        }
    }
    if (summary != nullptr && summary->empty())
        *summary = "no width installed";
    if (request.action == UnattendedAction::Install) {
        const PackageDescription package =
            ReadPackageDescription(system, packageFolder + "\\" + kPackageDescriptionTemplate);
        before.package = package.version;
        log.Line("driver package's description file " + package.path + ": " +
                 (package.bytes ? DescribeVersionLine(package.version) : std::string("cannot be read")));
    }
    return before;
}

void LogVersionsAfter(SystemServices& system, const UnattendedRequest& request, const VersionsBefore& before,
                      InstallLog& log, std::string* summary) {
    for (int width = 0; width < kHeadSizeCount; ++width) {
        if (!AsksAbout(request, width) ||
            (!before.installed[width] && request.action != UnattendedAction::Install))
            continue;
        std::string described;
        const std::optional<VersionLine> after = InstalledVersion(system, width, &described);
        std::string state;
        if (request.action == UnattendedAction::Install)
            state = after ? InstallOutcome(before.installed[width], *after) : "not installed";
        else
            state = after ? "still installed, " + described
                          : "removed " + (before.installed[width]->status == VersionLineStatus::Found
                                              ? DescribeVersionLine(*before.installed[width])
                                              : Named(*before.installed[width]));
        log.Line("driver for " + WidthText(width) + " after: " + state);
        Summarise(summary, width, state);
    }
    if (summary != nullptr && summary->empty())
        *summary = "no width installed";
}
