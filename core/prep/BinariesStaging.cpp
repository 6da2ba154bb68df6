#include "core/prep/BinariesStaging.h"

#include "core/prep/DriverFileNames.h"
#include "core/prep/TemplateExpansion.h"
#include "core/system/FixedText.h"

namespace {

// Every path the file calls take: MAX_PATH with the terminator, as for the staged files' names.
constexpr size_t kStagingPathBufferSize = kNameBufferSize;

const char kArchitectureFolders[4][10] = {"AMD64", "IA64", "X86", "i386"};

// The package folder a Windows version draws on, and the architecture entries it stages.
struct StagingPlan {
    const char* osFolder; // nullptr: the package has nothing for this version
    int firstArchitecture;
    int lastArchitecture;
};

StagingPlan PlanFor(const WindowsVersion& version) {
    constexpr StagingPlan kNoPackageFolder{nullptr, 0, 2};
    if (!version.queried)
        return kNoPackageFolder;
    const unsigned major = version.major;
    const unsigned minor = version.minor;
    if (major == 5 && minor == 1)
        return {"winxp", 2, 3};
    if (major == 5 && minor == 2)
        return {"winserver", 0, 2};
    if (major == 6 && minor == 0)
        return {"winvista", 0, 2};
    // Windows 8 to 11 report 6.2 to a program without a compatibility manifest; the newest modules of the
    // package suit them best, split by product type as for 6.1.
    if ((major == 6 && minor >= 1) || major > 6) {
        const bool workstation = version.productType == kProductTypeWorkstation;
        return {workstation ? "win7" : "winvista", 0, 2};
    }
    return kNoPackageFolder;
}

struct DriverModule {
    const char* packageName; // appended to the package's architecture folder
    const char* stagedStem;  // followed by the mm text and "mm.dll"
};
const DriverModule kDriverModules[] = {
    {"\\Brovalin.dll", "\\Brovalin"},
    {"\\kovrel.dll", "\\kovrel"},
    {"\\pelvanto.dll", "\\pelvanto"},
};

// A path that would not fit its buffer is skipped rather than cut short: a truncated name could create or
// overwrite the wrong file. The staging folder is the run's own, so a subfolder already there is one this run
// made.
std::string StageArchitecture(SystemServices& system, ActionLog& log, const char* tempFolder,
                              const std::string& packageFolder, const char* osFolder,
                              const char* architecture, const char* mm) {
    // The temporary folder already ends in a backslash; Windows reads the doubled one as a single separator.
    char destination[kStagingPathBufferSize];
    if (JoinText(destination, {tempFolder, "\\", "Brovalin", "\\", architecture})) {
        const CreateFolderResult created = system.CreateFolder(destination);
        if (created != CreateFolderResult::Created && created != CreateFolderResult::AlreadyExists)
            return std::string("Unable to create folder ") + destination;
    }
    if (osFolder == nullptr)
        return std::string();
    for (const DriverModule& module : kDriverModules) {
        // A module whose name in the package does not fit cannot be told missing: the run stops there.
        char source[kStagingPathBufferSize];
        if (!JoinText(source,
                      {packageFolder.c_str(), "\\", osFolder, "\\", architecture, module.packageName}))
            return "Unable to copy file " + packageFolder + "\\" + osFolder + "\\" + architecture +
                   module.packageName;
        if (!JoinText(destination,
                      {tempFolder, "\\", "Brovalin", "\\", architecture, module.stagedStem, mm, "mm.dll"}))
            continue;
        // Written anew, never over the old file: the spooler loads these modules as SYSTEM.
        const RemoveResult removed = system.RemoveFile(destination);
        if (removed == RemoveResult::Failed || removed == RemoveResult::Held) {
            log.Report(event::FileNotRemoved{destination, removed == RemoveResult::Held});
            return removed == RemoveResult::Held ? HeldFileMessage(destination) : kCannotCreateFileMessage;
        }
        // A module the package does not have for this Windows is not needed by its batch.
        const event::ModuleOutcome outcome = system.CopyToNewFile(source, destination)
                                                 ? event::ModuleOutcome::Copied
                                             : system.Exists(source) ? event::ModuleOutcome::NotCopied
                                                                     : event::ModuleOutcome::NotInPackage;
        log.Report(event::ModuleStaged{source, destination, outcome});
        if (outcome == event::ModuleOutcome::NotCopied)
            return std::string("Unable to copy file ") + source + " to " + destination;
    }
    return std::string();
}

} // namespace

bool StagedModuleNamesFit(const char* tempFolder, int headSize) {
    // The longest architecture folder and the longest module stem.
    char longest[kStagingPathBufferSize];
    return JoinText(longest, {tempFolder, "\\", "Brovalin", "\\", kArchitectureFolders[0],
                              kDriverModules[2].stagedStem, g_szHeadSizeMm[headSize], "mm.dll"});
}

const char* PackageModulesFolder(const WindowsVersion& version) {
    return PlanFor(version).osFolder;
}

std::string StagePlatformBinaries(SystemServices& system, ActionLog& log, const HeadSizeSelection& dlg,
                                  const std::string& packageFolder) {
    const StagingPlan plan = PlanFor(system.QueryVersion());
    char tempFolder[kStagingPathBufferSize];
    const TempFolderResult temp = system.GetTempFolder(tempFolder, sizeof tempFolder);
    log.Report(event::TempFolderRead{temp, temp == TempFolderResult::Found ? tempFolder : ""});
    // Every destination is longer than the temporary folder, so none would fit either.
    if (temp != TempFolderResult::Found)
        return std::string();
    const char* mm = g_szHeadSizeMm[dlg.m_nHeadSize];
    for (int index = plan.firstArchitecture; index <= plan.lastArchitecture; ++index) {
        const std::string problem = StageArchitecture(system, log, tempFolder, packageFolder, plan.osFolder,
                                                      kArchitectureFolders[index], mm);
        if (!problem.empty())
            return problem;
    }
    return std::string();
}
