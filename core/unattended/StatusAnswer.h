// /status: whether a width's driver is installed (or each width's, with all), and whether with the version
// asked for: the one /version names, or the one the package /package names would install.
#pragma once

#include "core/system/SystemServices.h"
#include "core/unattended/InstallLog.h"
#include "core/unattended/UnattendedRequest.h"

// Logs one line per width asked about and answers the exit code: 0 when installed (at least one width, with
// all) and every installed width is as asked; 2 when an installed width is older (an upgrade is due; or,
// where a version line is missing, it has other bytes than the package would install); 3 when it is newer; 1
// when none is installed; 1603 when a description file needed for the comparison (the installed driver's or
// the package's) cannot be read, with the system's reason in the log. With all: 1603 over 2 over 3 over 0.
int AnswerStatus(const UnattendedRequest& request, SystemServices& system, InstallLog& log);
