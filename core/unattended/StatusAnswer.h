// /status: whether a width's driver is installed (or each width's, with all), and whether with the version
// asked for: the one /version names, or the one the package /package names would install.
#pragma once

#include "core/system/SystemServices.h"
#include "core/unattended/InstallLog.h"
#include "core/unattended/UnattendedRequest.h"

// Logs one line per width asked about and answers the exit code: 0 when installed (at least one width, with
// all) and every installed width is as asked; 2 when an installed width has another version (or, where a
// version line is missing, other bytes than the package would install); 1 when none is installed; 1603 when
// the package's description file is needed and cannot be read.
int AnswerStatus(const UnattendedRequest& request, SystemServices& system, InstallLog& log);
