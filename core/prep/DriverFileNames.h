// Every file and folder name derived from a head width. Names are built whole or not at all.
#pragma once

#include <cstddef>
#include <string>

// Windows' path limit: a name that does not fit here could not be opened through the ANSI file calls anyway.
constexpr size_t kNameBufferSize = 260;
// The temporary-folder query can answer up to MAX_PATH + 1 characters.
constexpr size_t kTempFolderBufferSize = 262;
constexpr size_t kLaunchPathBufferSize = 500;
constexpr size_t kProbeNameBufferSize = 100;

// Shown, with exit code 1, when the temporary folder is so long that a name would not fit.
extern const char kTempPathTooLongMessage[];

// The driver package folder's own name: the window reads the package of that name in the folder it was
// started from.
extern const char kPackageFolderName[];
// The package's files, named inside the package folder.
extern const char kPackageInstallBatch[];
extern const char kPackageDescriptionTemplate[];
extern const char kPackageSettingsTemplate[];
extern const char kPackageSetupTemplate[];
extern const char kPackageUninstallBatch[];

enum class StagedName { Folder, InstallBatch, DescriptionFile, SettingsFile, SetupFile, UninstallBatch };

// A file of the package: its folder (as the request names it), a backslash, the name inside it.
bool BuildPackageName(char (&out)[kNameBufferSize], const std::string& packageFolder, const char* name);
// "Brovalin" + mm text + "mm.gpd".
bool BuildProbeName(char (&out)[kProbeNameBufferSize], int headSize);
// The staging folder or a file in it, from the temporary folder text (which ends in a backslash).
bool BuildStagedName(char (&out)[kNameBufferSize], StagedName which, const char* tempFolder, int headSize);
// The install batch as it is handed to the shell: temporary folder, a backslash, "Brovalin\install.bat".
bool BuildLaunchPath(char (&out)[kLaunchPathBufferSize], const char* tempFolder);
