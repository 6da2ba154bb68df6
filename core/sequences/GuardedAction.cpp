// What one action holds for its whole run: the machine-wide guard (a second program's action is refused
// until the first has ended) and the staging folder, made at the run's first need and emptied when an action
// goes back to the main window.
#include "core/sequences/DriverSequences.h"

#include "core/prep/DriverFileNames.h"
#include "core/prep/TemplateExpansion.h"
#include "core/sequences/SequenceSteps.h"

const char kAdministratorRightsMessage[] =
    "Please run the printer installation setup using administrative rights";

namespace {
const char kInstallationInProgressMessage[] =
    "Another installation is in progress. Please wait until it has finished.";
const char kGuardSquattedMessage[] =
    "Installation is blocked by a program of another user account. Restart the computer and try again.";
} // namespace

// The guard is taken once per action, here; the action's end releases the staging folder and the guard.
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
    const char* message = nullptr;
    switch (m_sequences.m_system.TakeInstallationGuard(m_sequences.m_installationGuard)) {
    case GuardResult::Taken:
        m_held = true;
        return;
    case GuardResult::Busy:
        m_sequences.m_result.status = ActionStatus::Busy;
        message = kInstallationInProgressMessage;
        break;
    case GuardResult::OtherAccount:
        m_sequences.m_result.status = ActionStatus::BlockedByOtherAccount;
        message = kGuardSquattedMessage;
        break;
    }
    m_sequences.m_ui.ShowMessage(message, MessageButtons::Ok);
}

GuardedAction::~GuardedAction() {
    if (!m_held)
        return;
    // An action that goes back to the main window empties the staging folder and keeps holding it: the next
    // action of the same run stages into the same folder, which a scanner or the indexer may still have open
    // (deleted, its name would stay taken). An action that ends the run leaves what it staged for whoever
    // looks afterwards.
    if (m_sequences.m_stagingFolder) {
        if (m_sequences.m_result.endsRun) {
            m_sequences.m_stagingFolder.reset();
        } else {
            for (const std::string& left : m_sequences.m_stagingFolder->Empty())
                m_sequences.Log().Report(event::StagedFileLeft{left});
        }
    }
    m_sequences.m_installationGuard.reset();
}

ActionResult DriverSequences::RunGuarded(void (DriverSequences::*action)(), const ActionRequest& request) {
    m_request = request;
    m_result = ActionResult();
    {
        const GuardedAction guarded(*this);
        if (guarded.Held())
            (this->*action)();
    }
    return std::move(m_result);
}

std::string DriverSequences::UseStagingFolder(const char* folder) {
    if (m_stagingFolder)
        return std::string();
    StagingFolder made = m_system.MakeStagingFolder(folder);
    Log().Report(event::StagingFolderMade{folder, made.status});
    m_stagingFolder = std::move(made.held);
    return StagingFolderProblem(made.status, folder);
}

std::string DriverSequences::ExpandPackageFile(const char* staged, const char* packageFile) {
    char source[kNameBufferSize];
    if (!BuildPackageName(source, m_request.packageFolder, packageFile)) {
        Log().Report(event::FileNotOpened{m_request.packageFolder + "\\" + packageFile});
        return kCannotOpenFileMessage;
    }
    return ExpandTemplateFile(m_system, Log(), staged, *this, source);
}

bool DriverSequences::SpoolerAnswers() {
    return m_system.QuerySpooler().state == SpoolerState::Running ||
           m_system.EnumeratePorts().status != PortListStatus::SpoolerNotRunning;
}

ActionLog& DriverSequences::Log() {
    return m_request.log != nullptr ? *m_request.log : m_noLog;
}
