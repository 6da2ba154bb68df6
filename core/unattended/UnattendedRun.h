// An unattended run: one action from the command line, without the main window, its result as an exit code
// that deployment tools understand.
#pragma once

#include "core/system/SystemServices.h"
#include "core/unattended/ApplicationEvent.h"
#include "core/unattended/InstallLog.h"
#include "core/unattended/UnattendedInstallerUi.h"
#include "core/unattended/UnattendedRequest.h"

#include <optional>
#include <string>

// What the caller found out before the run, handed on so that nothing is looked at twice.
struct UnattendedStart {
    bool isAdministrator = false;
    // The full path of the driver package the caller found and judged; empty: none (the caller has logged
    // where it looked), and an action that has something to do ends with 1603 before anything is staged.
    std::string packageFolder;
    // Uninstall: whether the width was installed at the caller's look (which decided whether a package was
    // needed); none: the run looks itself.
    std::optional<bool> widthInstalled;
};

// Runs a valid request's action (Install, Uninstall, UninstallAll or Status) and answers its exit code; the
// log gets a line per step and ends with what a fresh look after the action found. `event`, where given, gets
// the looks before and after and is written, an install's or uninstall's only, before the log's exit-code
// line.
int RunUnattendedAction(const UnattendedRequest& request, const UnattendedStart& start,
                        SystemServices& system, UnattendedInstallerUi& ui, InstallLog& log,
                        ActionEventReport* event = nullptr);
