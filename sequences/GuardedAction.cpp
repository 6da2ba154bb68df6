// One installation at a time on the machine: a second program's action is refused until the first has ended.
#include "sequences/DriverSequences.h"

namespace {
const char kInstallationInProgressMessage[] =
    "Another installation is in progress. Please wait until it has finished.";
}

DriverSequences::GuardedAction::GuardedAction(DriverSequences& sequences) : m_sequences(sequences) {
    if (m_sequences.m_guardedActions == 0) {
        m_sequences.m_installationGuard = m_sequences.m_system.TakeInstallationGuard();
        if (!m_sequences.m_installationGuard) {
            m_sequences.m_ui.ShowMessage(kInstallationInProgressMessage, MessageButtons::Ok);
            return;
        }
    }
    ++m_sequences.m_guardedActions;
    m_held = true;
}

DriverSequences::GuardedAction::~GuardedAction() {
    if (m_held && --m_sequences.m_guardedActions == 0)
        m_sequences.m_installationGuard.reset();
}

void DriverSequences::OnInstall() {
    const GuardedAction action(*this);
    if (action.Held())
        Install();
}

void DriverSequences::OnUninstall() {
    const GuardedAction action(*this);
    if (action.Held())
        Uninstall();
}

void DriverSequences::OnUninstallAll() {
    const GuardedAction action(*this);
    if (action.Held())
        UninstallAll();
}
