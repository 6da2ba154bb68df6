// Installed-driver probe: is a width's GPD file in one of the spooler's driver folders?
#pragma once

#include "core/prep/DriverFileNames.h"
#include "core/system/SystemServices.h"

// True when a file or folder named `probeName` lies in the W32X86, X64 or IA64 driver folder (asked in that
// order, stopping at the first hit).
bool IsDriverInstalled(SystemServices& system, const char* probeName);
// The same, and where the first hit lies.
bool FindInstalledDriver(SystemServices& system, const char* probeName, char (&path)[kNameBufferSize]);
