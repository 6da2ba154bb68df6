/*
 * Builds the names of the driver package's files as they lie in the package folder, in the staging
 * folder below the temporary folder, and in the spooler's folders. The builders pass their pieces
 * to JoinText and hand back its result, so a caller must check for false before using the buffer.
 * The width part comes from g_szHeadSizeMm, whose index is not checked here: it must be 0 to 5.
 */
#include "core/prep/DriverFileNames.h"

#include "core/prep/HeadSizeCatalogue.h"
#include "core/system/FixedText.h"

const char kTempPathTooLongMessage[] = "The TEMP path is too long for installation";

const char kPackageFolderName[] = "Brovalin";
const char kPackageInstallBatch[] = "install.bat";
const char kPackageDescriptionTemplate[] = "Brovalin.gpd";
const char kPackageSettingsTemplate[] = "Brovalin.ini";
const char kPackageSetupTemplate[] = "Brovalin.inf";
const char kPackageUninstallBatch[] = "uninstall.bat";

bool BuildPackageName(char (&out)[kNameBufferSize], const std::string& packageFolder, const char* name) {
    return JoinText(out, {packageFolder.c_str(), "\\", name});
}

// Head size 0 gives "Brovalin48mm.gpd", the same file name that BuildStagedName puts after the
// folder for DescriptionFile.
bool BuildProbeName(char (&out)[kProbeNameBufferSize], int headSize) {
    return JoinText(out, {"Brovalin", g_szHeadSizeMm[headSize], "mm.gpd"});
}

bool BuildStagedName(char (&out)[kNameBufferSize], StagedName which, const char* tempFolder, int headSize) {
    // Read before the switch, so the index must be valid even for the folder and the batches,
    // whose names hold no width.
    const char* mm = g_szHeadSizeMm[headSize];
    switch (which) {
    case StagedName::Folder:
        return JoinText(out, {tempFolder, "Brovalin"});
    case StagedName::InstallBatch:
        return JoinText(out, {tempFolder, "Brovalin", "\\install.bat"});
    case StagedName::DescriptionFile:
        return JoinText(out, {tempFolder, "Brovalin", "\\Brovalin", mm, "mm.gpd"});
    case StagedName::SettingsFile:
        return JoinText(out, {tempFolder, "Brovalin", "\\Brovalin", mm, "mm.ini"});
    case StagedName::SetupFile:
        return JoinText(out, {tempFolder, "Brovalin", "\\Brovalin", mm, "mm.inf"});
    case StagedName::UninstallBatch:
        return JoinText(out, {tempFolder, "Brovalin", "\\uninstall.bat"});
    }
    // Reached only with a value outside the enum; the buffer then holds an empty text, not
    // leftover bytes.
    out[0] = '\0';
    return false;
}

bool BuildLaunchPath(char (&out)[kLaunchPathBufferSize], const char* tempFolder) {
    return JoinText(out, {tempFolder, "\\", "Brovalin", "\\install.bat"});
}
