// Whether the driver package of an unattended run can be trusted: a run as SYSTEM runs what the package
// holds, so an account other than an administrator must not be able to change, rename or replace any of it
// before or while it is read.
#pragma once

#include "core/unattended/InstallLog.h"

#include <string>
#include <vector>

// Reads the security of the package folder, of each entry the action reads in it (a folder with everything it
// holds; an entry that is not there is passed over, as adding one needs the folder's rights) and of every
// folder above it, and judges it (core/unattended/PackageAccess.h). `packageFolder` is its final path: with
// `linksResolved` every link on the way was followed, so each folder above is the one the run reads through;
// without (Windows XP has no final-path query) a link above counts against the package, as what it leads to
// cannot be told. The first finding is logged with its path and account: as SYSTEM the package is refused
// (false); an administrator's own run is warned and goes on (true).
bool MayRunPackage(const std::string& packageFolder, const std::vector<std::string>& entries,
                   bool linksResolved, bool asSystem, InstallLog& log);
