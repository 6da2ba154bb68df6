// The three actions of the main window: install, uninstall one width, uninstall all widths. The main dialog
// owns one and drives it from its buttons; the sequences reach the system and the windows only through the
// two interfaces they are given.
#pragma once

#include "platform/InstallerUi.h"
#include "platform/SystemServices.h"
#include "prep/HeadSizeCatalogue.h"

#include <memory>

class DriverSequences : public HeadSizeSelection {
public:
    DriverSequences(SystemServices& system, InstallerUi& ui) : m_system(system), m_ui(ui) {}
    DriverSequences(const DriverSequences&) = delete;
    DriverSequences& operator=(const DriverSequences&) = delete;

    // Sets m_nHeadSize from the first checked radio button; without one, says so and answers false.
    bool ReadSelectedHeadSize();

    void OnInstall() { RunGuarded(&DriverSequences::Install); }
    void OnUninstall() { RunGuarded(&DriverSequences::Uninstall); }
    void OnUninstallAll() { RunGuarded(&DriverSequences::UninstallAll); }
    void RunUninstallForSize(int headSize);

private:
    // Holds the machine-wide installation guard and the staging folder for the outermost action of a run.
    friend class GuardedAction;
    void RunGuarded(void (DriverSequences::*action)());
    void Install();
    void Uninstall();
    void UninstallAll();
    // Makes the run's staging folder at its first use (ending the program when it cannot be made); every
    // later pass of the same action uses the same folder.
    void UseStagingFolder(const char* folder);

    SystemServices& m_system;
    InstallerUi& m_ui;
    std::unique_ptr<HeldResource> m_installationGuard;
    int m_guardedActions = 0;
    // Held from its first use until the outermost action ends: the reinstall path's uninstall and install,
    // and all passes of Uninstall All, stage into the one folder.
    std::unique_ptr<HeldResource> m_stagingFolder;
};
