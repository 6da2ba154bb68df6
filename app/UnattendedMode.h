// The program started with switches: one action without the main window, for deployment tools.
#pragma once

#include "unattended/UnattendedRequest.h"

// Runs the request (an invalid one, or any action but None) and answers the process exit code.
int RunUnattendedMode(const UnattendedRequest& request);
