// The windows of an unattended run and its log: nobody is there to answer, so every message goes to the log,
// with each step the action tells. With /passive the progress window still shows; with /quiet nothing does.
#pragma once

#include "core/system/InstallerUi.h"
#include "core/system/SequenceEvents.h"
#include "core/unattended/BatchOutputLog.h"
#include "core/unattended/InstallLog.h"

#include <memory>
#include <string>
#include <vector>

// The progress window, where one is shown.
class ProgressDisplay {
public:
    virtual ~ProgressDisplay() = default;
    virtual void Open() = 0;
    virtual void Set(int position) = 0;
    virtual void Close() = 0;
};

class UnattendedInstallerUi : public InstallerUi, public ActionLog {
public:
    // `progress` nullptr: no window at all.
    UnattendedInstallerUi(InstallLog& log, ProgressDisplay* progress) : m_log(log), m_progress(progress) {}

    // Closes the progress window once the action is over.
    void CloseProgressWindow();

    MessageAnswer ShowMessage(const char* text, MessageButtons buttons) override;
    void HideMainWindow() override {}
    void RestoreMainWindow() override {}
    // Never asked: the request names the port.
    bool AskForPort(const std::vector<std::string>&, std::string&) override { return false; }
    void OpenProgressWindow() override;
    void SetInstallProgress(int position) override;
    void DestroyProgressWindow() override { CloseProgressWindow(); }
    // Each event becomes a log line: what an administrator needs to know afterwards.
    void Report(const SequenceEvent& event) override;
    // The batch's standard output and error go to the log: they say why a batch failed.
    ProcessOutput* BatchOutput() override;

private:
    InstallLog& m_log;
    ProgressDisplay* m_progress;
    bool m_progressOpen = false;
    // One for each batch started, kept for the run: a process may hand over output until it is closed.
    std::vector<std::unique_ptr<BatchOutputLog>> m_batchOutputs;
};

// Ends an unattended run: its last log line names the exit code and its meaning.
void LogExitCode(InstallLog& log, int exitCode);
