// Copies the driver modules built for the running Windows version into the staging folder, under names that
// carry the selected width. A module missing from the package is passed over; one that is there but cannot
// be copied stops the run, since the batch would install an incomplete driver.
#pragma once

#include "core/prep/HeadSizeCatalogue.h"
#include "core/system/SequenceEvents.h"
#include "core/system/SystemServices.h"

#include <string>

// Empty when every module the package has for this Windows was staged; otherwise the message that says which
// path stopped the staging: the first architecture subfolder that cannot be made, or module present in the
// package that cannot be staged whole. Every module's outcome is reported to `log`.
// The package's folder of modules for this Windows version ("win7"); nullptr when the package has none for
// it.
const char* PackageModulesFolder(const WindowsVersion& version);

// Whether the longest name a module is staged under in `tempFolder` (which ends in a backslash) is a path
// the file calls take: MAX_PATH characters with the terminator. Asked before anything is staged, so that a
// temporary folder too long for the modules stops the run as one too long for the staged files does.
bool StagedModuleNamesFit(const char* tempFolder, int headSize);

std::string StagePlatformBinaries(SystemServices& system, ActionLog& log, const HeadSizeSelection& dlg,
                                  const std::string& packageFolder);
