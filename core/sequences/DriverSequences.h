// The three actions of the main window: install, uninstall one width, uninstall all widths. The main dialog
// owns one and drives it from its buttons; the sequences reach the system and the windows only through the
// two interfaces they are given, learn everything else from each action's request (and tell their steps to
// its log), and hand each action's result back to the front end that asked for it.
#pragma once

#include "core/prep/HeadSizeCatalogue.h"
#include "core/sequences/ActionRequest.h"
#include "core/sequences/ActionResult.h"
#include "core/system/InstallerUi.h"
#include "core/system/SystemServices.h"

#include <memory>
#include <string>

struct StartedBatch;
struct WaitProgress;

// What both front ends tell a user who runs the program without administrative rights.
extern const char kAdministratorRightsMessage[];

class DriverSequences : public HeadSizeSelection {
public:
    DriverSequences(SystemServices& system, InstallerUi& ui) : m_system(system), m_ui(ui) {}
    DriverSequences(const DriverSequences&) = delete;
    DriverSequences& operator=(const DriverSequences&) = delete;

    // One of the three actions, as a front end starts it with its request.
    using Action = ActionResult (DriverSequences::*)(const ActionRequest& request);

    // Sets m_nHeadSize from the width the request names; without one, says so and answers false.
    bool ReadSelectedHeadSize();

    ActionResult OnInstall(const ActionRequest& request) {
        return RunGuarded(&DriverSequences::Install, request);
    }
    ActionResult OnUninstall(const ActionRequest& request) {
        return RunGuarded(&DriverSequences::Uninstall, request);
    }
    ActionResult OnUninstallAll(const ActionRequest& request) {
        return RunGuarded(&DriverSequences::UninstallAll, request);
    }
    void RunUninstallForSize(int headSize);

private:
    // Holds the machine-wide installation guard and the staging folder for the action.
    friend class GuardedAction;
    ActionResult RunGuarded(void (DriverSequences::*action)(), const ActionRequest& request);
    void Install();
    // The install proper, after the probe; `reinstall`: it follows the uninstall of the same width.
    void InstallWidth(bool reinstall);
    void Uninstall();
    // The uninstall proper, after the probe; `judged`: the drivers are checked afterwards (not so when the
    // install of a reinstall follows).
    void UninstallWidth(bool judged);
    void UninstallAll();
    // Opens the progress window: from here on the main window stays hidden.
    void OpenProgress();
    // Moves the progress window's bar; the sequence keeps the position itself rather than read it back.
    void MoveBar(int position);
    // Ends the action as failed with `message`, which the user is shown.
    void Fail(const std::string& message);
    // Fails with `problem` unless it is empty; true when it did.
    bool Stopped(const std::string& problem);
    // Ends the action as `status` without a message of its own.
    void EndAs(ActionStatus status);
    // Runs the batch's wait and keeps its end in the result.
    void WaitAndKeep(StartedBatch& batch, WaitProgress progress);
    // Stages the uninstall batch of the current width: empty when it is there to start, else the message.
    std::string StageUninstallBatch(const char* stagedBatch);
    // Stages a file of the package (named inside the package folder) into `staged`; empty when staged whole,
    // else the message for the user.
    std::string ExpandPackageFile(const char* staged, const char* packageFile);
    // Whether the Print Spooler answers: asked of the service manager first, and where it does not say
    // running, of the spooler itself through its port list.
    bool SpoolerAnswers();
    // Where the action's steps are told: the request's log, or nowhere.
    ActionLog& Log();
    // Makes the run's staging folder at its first use; every later pass and action of the same run uses the
    // same folder. The problem to tell the user when it cannot be made, else empty.
    std::string UseStagingFolder(const char* folder);

    SystemServices& m_system;
    InstallerUi& m_ui;
    std::unique_ptr<HeldResource> m_installationGuard;
    // Held from its first use until the run ends: the reinstall path's uninstall and install, all passes of
    // Uninstall All and every later action stage into the one folder. Emptied when an action goes back to the
    // main window.
    std::unique_ptr<HeldStagingFolder> m_stagingFolder;
    ActionRequest m_request;
    // Where the steps go when the request names no log: the windows tell nothing step by step.
    class : public ActionLog {
        void Report(const SequenceEvent&) override {}
        ProcessOutput* BatchOutput() override { return nullptr; }
    } m_noLog;
    ActionResult m_result;
    // Where the sequence last moved the bar (the waits for a batch step it further on their own).
    int m_nBarPosition = 0;
};
