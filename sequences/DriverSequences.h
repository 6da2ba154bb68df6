// The three actions of the main window: install, uninstall one width, uninstall all widths. The main dialog
// derives from this class, so these are its members; the windows are reached through InstallerUi only.
#pragma once

#include "platform/InstallerUi.h"
#include "platform/SystemServices.h"
#include "prep/HeadSizeCatalogue.h"

class DriverSequences : public HeadSizeSelection {
public:
    DriverSequences(SystemServices& system, InstallerUi& ui) : m_system(system), m_ui(ui) {}

    // Sets m_nHeadSize from the first checked radio button; without one, says so and answers false.
    bool ReadSelectedHeadSize();

    void OnInstall();
    void OnUninstall();
    void OnUninstallAll();
    void RunUninstallForSize(int headSize);

protected:
    SystemServices& m_system;
    InstallerUi& m_ui;
};
