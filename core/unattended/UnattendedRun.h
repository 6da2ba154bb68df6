// An unattended run: one action from the command line, without the main window, its result as an exit code
// that deployment tools understand.
#pragma once

#include "core/system/SystemServices.h"
#include "core/unattended/ApplicationEvent.h"
#include "core/unattended/InstallLog.h"
#include "core/unattended/UnattendedInstallerUi.h"
#include "core/unattended/UnattendedRequest.h"

// Runs a valid request's action (Install, Uninstall, UninstallAll or Status) and answers its exit code; the
// log gets a line per step.
// `packageFolder` is the full path of the driver package the caller found and judged; without one (empty; the
// caller has logged where it looked) an action that has something to do ends with 1603 before anything is
// staged. `event`, where given, gets the versions before and after and is written, an install's or
// uninstall's only, before the log's exit-code line.
int RunUnattendedAction(const UnattendedRequest& request, bool isAdministrator,
                        const std::string& packageFolder, SystemServices& system, UnattendedInstallerUi& ui,
                        InstallLog& log, ActionEventReport* event = nullptr);
