// The program started with switches: one action without the main window, for deployment tools.
#pragma once

#include "core/unattended/UnattendedRequest.h"
#include "dialogs/PrinterInstallProgress.h"

// Runs the request (an invalid one, or any action but None) and answers the process exit code. The progress
// window is shown with /passive only.
int RunUnattendedMode(const UnattendedRequest& request, CPrinterInstallProgress& progressWindow);
