// What one action holds for its whole run: the machine-wide guard (a second program's action is refused
// until the first has ended) and the staging folder.
#include "sequences/DriverSequences.h"

#include "sequences/SequenceSteps.h"

namespace {
const char kInstallationInProgressMessage[] =
    "Another installation is in progress. Please wait until it has finished.";
const char kGuardSquattedMessage[] =
    "Installation is blocked by a program of another user account. Restart the computer and try again.";
} // namespace

// The reinstall path runs an uninstall and an install inside one Install: only the outermost action takes the
// guard, and its end releases the guard and the staging folder.
class GuardedAction {
public:
    explicit GuardedAction(DriverSequences& sequences);
    ~GuardedAction();
    GuardedAction(const GuardedAction&) = delete;
    GuardedAction& operator=(const GuardedAction&) = delete;
    // False when another program's installation holds the guard (the user has been told).
    bool Held() const { return m_held; }

private:
    DriverSequences& m_sequences;
    bool m_held = false;
};

GuardedAction::GuardedAction(DriverSequences& sequences) : m_sequences(sequences) {
    if (m_sequences.m_guardedActions == 0) {
        switch (m_sequences.m_system.TakeInstallationGuard(m_sequences.m_installationGuard)) {
        case GuardResult::Taken:
            break;
        case GuardResult::Busy:
            m_sequences.m_ui.ShowMessage(kInstallationInProgressMessage, MessageButtons::Ok);
            return;
        case GuardResult::OtherAccount:
            m_sequences.m_ui.ShowMessage(kGuardSquattedMessage, MessageButtons::Ok);
            return;
        }
    }
    ++m_sequences.m_guardedActions;
    m_held = true;
}

GuardedAction::~GuardedAction() {
    if (m_held && --m_sequences.m_guardedActions == 0) {
        m_sequences.m_stagingFolder.reset();
        m_sequences.m_installationGuard.reset();
    }
}

void DriverSequences::RunGuarded(void (DriverSequences::*action)()) {
    const GuardedAction guarded(*this);
    if (guarded.Held())
        (this->*action)();
}

void DriverSequences::UseStagingFolder(const char* folder) {
    if (m_stagingFolder)
        return;
    StagingFolder made = m_system.MakeStagingFolder(folder);
    m_ui.Report(event::StagingFolderMade{folder, made.status});
    EndUnlessStagingFolderReady(m_ui, made.status, folder);
    m_stagingFolder = std::move(made.held);
}
