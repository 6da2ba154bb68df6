#include "core/unattended/VersionLog.h"

#include "core/prep/DriverFileNames.h"
#include "core/sequences/DriverCheck.h"
#include "core/unattended/UnattendedExitCodes.h"

namespace {

bool AsksAbout(const UnattendedRequest& request, int width) {
    return request.action == UnattendedAction::UninstallAll || width == request.headSize;
}

// "version 1.0.0.2", "no version line", or "a description file that cannot be read: <why>".
std::string Described(const InstalledDescription& installed) {
    return installed.bytes ? DescribeVersionLine(installed.version)
                           : "a description file that cannot be read: " + installed.whyNot;
}

// "installed, version 1.0.0.2" or "not installed".
std::string StateText(const InstalledDescription& installed) {
    return installed.installed ? "installed, " + Described(installed) : std::string("not installed");
}

// "1.0.0.2", or "a driver with no version line".
std::string Named(const VersionLine& line) {
    return line.status == VersionLineStatus::Found ? line.version
                                                   : "a driver with " + DescribeVersionLine(line);
}

bool Versioned(const InstalledDescription& installed) {
    return installed.bytes && installed.version.status == VersionLineStatus::Found;
}

// Whether the look after finds what the look before found: the same bytes, or nothing either time. Files
// that cannot be read cannot be told apart.
std::optional<bool> Unchanged(const InstalledDescription& before, const InstalledDescription& after) {
    if (!before.installed || !after.installed)
        return before.installed == after.installed;
    if (!before.bytes || !after.bytes)
        return std::nullopt;
    return *before.bytes == *after.bytes;
}

// What a successful install did, as the looks show it: "installed, version 1.0.0.2", "replaced 1.0.0.1
// with 1.0.0.2", "reinstalled version 1.0.0.2 (the same version)".
std::string InstallDone(const InstalledDescription& before, const InstalledDescription& after) {
    if (!before.installed)
        return "installed, " + Described(after);
    const bool bothVersioned = Versioned(before) && Versioned(after);
    const int order = bothVersioned ? CompareVersions(after.version.version, before.version.version) : 1;
    if (bothVersioned && order == 0)
        return "reinstalled version " + after.version.version + " (the same version)";
    const std::string old = before.bytes ? Named(before.version) : "a driver whose version could not be read";
    return "replaced " + old + " with " + Named(after.version) + (order < 0 ? " (a downgrade)" : "");
}

// What the look after shows of an action that did not do what it was asked (or waits for the restart).
std::string NotDone(const InstalledDescription& before, const InstalledDescription& after, bool pending) {
    const std::optional<bool> unchanged = Unchanged(before, after);
    const std::string now = StateText(after);
    if (!unchanged)
        return now + " (whether it changed cannot be told)";
    if (*unchanged)
        return now + (pending ? " (unchanged until the restart)" : " (unchanged)");
    return now + " (before: " + StateText(before) + ")";
}

bool Succeeded(int exitCode, bool restartPending) {
    return exitCode == kExitSuccess ||
           ((exitCode == kExitRestartRequired || exitCode == kExitRestartInitiated) && !restartPending);
}

} // namespace

VersionsBefore LogVersionsBefore(SystemServices& system, const UnattendedRequest& request,
                                 const std::string& packageFolder, InstallLog& log) {
    VersionsBefore before;
    for (int width = 0; width < kHeadSizeCount; ++width) {
        if (!AsksAbout(request, width))
            continue;
        before.installed.widths[width] = ReadInstalledDescription(system, width);
        const InstalledDescription& installed = *before.installed.widths[width];
        // Uninstall All names only what is there; a single width is named either way.
        if (installed.installed || request.action != UnattendedAction::UninstallAll)
            log.Line("driver for " + WidthText(width) + " before: " + StateText(installed));
    }
    if (request.action == UnattendedAction::Install) {
        before.package = ReadPackageDescription(system, packageFolder + "\\" + kPackageDescriptionTemplate);
        log.Line("driver package's description file " + before.package->path + ": " +
                 (before.package->bytes ? DescribeVersionLine(before.package->version)
                                        : "cannot be read: " + before.package->whyNot));
    }
    return before;
}

VersionsLook LogVersionsAfter(SystemServices& system, const UnattendedRequest& request,
                              const VersionsBefore& before, int exitCode, bool restartPending,
                              InstallLog& log) {
    VersionsLook after;
    const bool succeeded = Succeeded(exitCode, restartPending);
    for (int width = 0; width < kHeadSizeCount; ++width) {
        if (!before.installed.widths[width])
            continue;
        after.widths[width] = ReadInstalledDescription(system, width);
        const InstalledDescription& was = *before.installed.widths[width];
        const InstalledDescription& now = *after.widths[width];
        // Uninstall All names the widths that were there, and any that is there now.
        if (request.action == UnattendedAction::UninstallAll && !was.installed && !now.installed)
            continue;
        std::string outcome;
        if (!succeeded)
            outcome = NotDone(was, now, restartPending);
        else if (request.action == UnattendedAction::Install)
            outcome = InstallDone(was, now);
        else
            outcome = "removed " + (!was.bytes ? std::string("the driver")
                                    : was.version.status == VersionLineStatus::Found
                                        ? DescribeVersionLine(was.version)
                                        : Named(was.version));
        log.Line("driver for " + WidthText(width) + " after: " + outcome);
    }
    return after;
}

std::string LookText(const VersionsLook& look) {
    std::string text;
    for (int width = 0; width < kHeadSizeCount; ++width) {
        if (!look.widths[width])
            continue;
        const InstalledDescription& installed = *look.widths[width];
        text += (text.empty() ? "" : "; ") + WidthText(width) + ": " +
                (installed.installed ? Described(installed) : std::string("not installed"));
    }
    return text.empty() ? "none" : text;
}
