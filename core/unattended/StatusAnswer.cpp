#include "core/unattended/StatusAnswer.h"

#include "core/prep/DriverFileNames.h"
#include "core/prep/HeadSizeCatalogue.h"
#include "core/sequences/DescriptionFiles.h"
#include "core/sequences/DriverCheck.h"
#include "core/unattended/UnattendedExitCodes.h"

#include <optional>

namespace {

enum class Verdict { NotInstalled, AsAsked, Differs, CannotTell };

// The package's description template, in the folder /package names.
std::string TemplateIn(std::string folder) {
    while (!folder.empty() && (folder.back() == '\\' || folder.back() == '/'))
        folder.pop_back();
    return folder + "\\" + kPackageDescriptionTemplate;
}

// ", version 1.0.0.1" or "; its description file has no version line".
std::string InstalledVersionText(const InstalledDescription& installed) {
    if (!installed.bytes)
        return "; its description file " + installed.path + " cannot be read";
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
    if (!askedVersion.empty()) {
        const int order = versioned ? CompareVersions(installed.version.version, askedVersion) : 1;
        line += versioned ? ComparedText(order, "the version asked for", askedVersion)
                          : ", not the version asked for, " + askedVersion;
        verdict = order == 0 ? Verdict::AsAsked : Verdict::Differs;
    } else if (package && !package->bytes) {
        line += "; the package's description file cannot be read";
        verdict = Verdict::CannotTell;
    } else if (package && versioned && package->version.status == VersionLineStatus::Found) {
        const int order = CompareVersions(installed.version.version, package->version.version);
        line += ComparedText(order, "the package's version", package->version.version);
        verdict = order == 0 ? Verdict::AsAsked : Verdict::Differs;
    } else if (package) {
        // Without a version on either side, only the bytes tell whether the package's driver is there.
        const bool same = installed.bytes && *installed.bytes == ExpandDescription(*package->bytes, headSize);
        line += same ? "; byte for byte the description file the package would install"
                     : "; not the description file the package would install (compared byte for byte)";
        verdict = same ? Verdict::AsAsked : Verdict::Differs;
    }
    log.Line(line);
    return verdict;
}

} // namespace

int AnswerStatus(const UnattendedRequest& request, SystemServices& system, InstallLog& log) {
    std::optional<PackageDescription> package;
    if (!request.packagePath.empty()) {
        package = ReadPackageDescription(system, TemplateIn(request.packagePath));
        log.Line("driver package description file " + package->path + ": " +
                 (package->bytes ? DescribeVersionLine(package->version) : std::string("cannot be read")));
    }
    bool anyInstalled = false;
    bool anyDiffers = false;
    bool cannotTell = false;
    for (int width = 0; width < kHeadSizeCount; ++width) {
        if (request.headSize >= 0 && width != request.headSize)
            continue;
        const Verdict verdict = JudgeWidth(system, width, request.version, package, log);
        anyInstalled = anyInstalled || verdict != Verdict::NotInstalled;
        anyDiffers = anyDiffers || verdict == Verdict::Differs;
        cannotTell = cannotTell || verdict == Verdict::CannotTell;
    }
    if (cannotTell)
        return kExitActionFailed;
    if (anyDiffers)
        return kExitOtherVersion;
    return anyInstalled ? kExitSuccess : kExitNotInstalled;
}
