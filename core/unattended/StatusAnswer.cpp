#include "core/unattended/StatusAnswer.h"

#include "core/prep/DriverFileNames.h"
#include "core/prep/HeadSizeCatalogue.h"
#include "core/sequences/DescriptionFiles.h"
#include "core/sequences/DriverCheck.h"
#include "core/unattended/UnattendedExitCodes.h"

#include <algorithm>
#include <optional>

namespace {

// In the order of precedence over /status all, highest last: one width that cannot be told makes the answer
// 1603 whatever the others are; then an older one (2: the upgrade is due wherever it is), then a newer one
// (3: nothing to upgrade, and no downgrade asked for), then the same (0). None installed at all: 1.
enum class Verdict { NotInstalled, AsAsked, Newer, Older, CannotTell };

int ExitCodeOf(Verdict verdict) {
    switch (verdict) {
    case Verdict::NotInstalled:
        return kExitNotInstalled;
    case Verdict::AsAsked:
        return kExitSuccess;
    case Verdict::Newer:
        return kExitNewerVersion;
    case Verdict::Older:
        return kExitOlderVersion;
    case Verdict::CannotTell:
        break;
    }
    return kExitActionFailed;
}

Verdict ByOrder(int order) {
    return order == 0 ? Verdict::AsAsked : order < 0 ? Verdict::Older : Verdict::Newer;
}

// The package's description template, in the folder /package names.
std::string TemplateIn(std::string folder) {
    while (!folder.empty() && (folder.back() == '\\' || folder.back() == '/'))
        folder.pop_back();
    return folder + "\\" + kPackageDescriptionTemplate;
}

// ", version 1.0.0.1" or "; its description file has no version line".
std::string InstalledVersionText(const InstalledDescription& installed) {
    if (!installed.bytes)
        return "; its description file " + installed.path + " cannot be read: " + installed.whyNot;
    if (installed.version.status == VersionLineStatus::Found)
        return ", version " + installed.version.version;
    return "; its description file has " + DescribeVersionLine(installed.version);
}

// ", the version asked for" or ", older than the version asked for, 1.0.0.2".
std::string ComparedText(int order, const std::string& whose, const std::string& version) {
    if (order == 0)
        return ", " + whose;
    return std::string(order < 0 ? ", older than " : ", newer than ") + whose + ", " + version;
}

Verdict JudgeWidth(SystemServices& system, int headSize, const std::string& askedVersion,
                   const std::optional<PackageDescription>& package, InstallLog& log) {
    const InstalledDescription installed = ReadInstalledDescription(system, headSize);
    const std::string subject = "driver for " + WidthText(headSize);
    if (!installed.installed) {
        log.Line(subject + " is not installed");
        return Verdict::NotInstalled;
    }
    std::string line = subject + " is installed" + InstalledVersionText(installed);
    const bool versioned = installed.version.status == VersionLineStatus::Found;
    Verdict verdict = Verdict::AsAsked;
    const bool compared = !askedVersion.empty() || package;
    if (compared && !installed.bytes) {
        // Another program may hold it: which version is there cannot be told, and "another version" would
        // make a deployment tool reinstall (and purge) at every cycle.
        line += "; which version is installed cannot be told";
        verdict = Verdict::CannotTell;
    } else if (!askedVersion.empty()) {
        const int order = versioned ? CompareVersions(installed.version.version, askedVersion) : -1;
        line += versioned ? ComparedText(order, "the version asked for", askedVersion)
                          : ", not the version asked for, " + askedVersion;
        verdict = ByOrder(order);
    } else if (package && !package->bytes) {
        line += "; the package's description file cannot be read";
        verdict = Verdict::CannotTell;
    } else if (package && versioned && package->version.status == VersionLineStatus::Found) {
        const int order = CompareVersions(installed.version.version, package->version.version);
        line += ComparedText(order, "the package's version", package->version.version);
        verdict = ByOrder(order);
    } else if (package) {
        // Without a version on either side, only the bytes tell whether the package's driver is there.
        const bool same = installed.bytes && *installed.bytes == ExpandDescription(*package->bytes, headSize);
        line += same ? "; byte for byte the description file the package would install"
                     : "; not the description file the package would install (compared byte for byte)";
        verdict = same ? Verdict::AsAsked : Verdict::Older;
    }
    log.Line(line);
    return verdict;
}

} // namespace

int AnswerStatus(const UnattendedRequest& request, SystemServices& system, InstallLog& log) {
    std::optional<PackageDescription> package;
    if (!request.packagePath.empty()) {
        package = ReadPackageDescription(system, TemplateIn(request.packagePath));
        log.Line(
            "driver package description file " + package->path + ": " +
            (package->bytes ? DescribeVersionLine(package->version) : "cannot be read: " + package->whyNot));
    }
    Verdict answer = Verdict::NotInstalled;
    for (int width = 0; width < kHeadSizeCount; ++width) {
        if (request.headSize >= 0 && width != request.headSize)
            continue;
        answer = std::max(answer, JudgeWidth(system, width, request.version, package, log));
    }
    return ExitCodeOf(answer);
}
