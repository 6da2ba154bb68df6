#include "unattended/UnattendedInstallerUi.h"

#include "unattended/EventLog.h"
#include "unattended/UnattendedExitCodes.h"

#include <algorithm>
#include <cstdlib>

void LogExitCode(InstallLog& log, int exitCode) {
    log.Line("exit code " + std::to_string(exitCode) + ": " + ExitCodeMeaning(exitCode));
}

void UnattendedInstallerUi::CloseProgressWindow() {
    if (m_progress != nullptr && m_progressOpen)
        m_progress->Close();
    m_progressOpen = false;
}

MessageAnswer UnattendedInstallerUi::ShowMessage(const char* text, MessageButtons buttons) {
    if (buttons == MessageButtons::YesNo) {
        // The one question: whether to reinstall a width that is installed. The first time the answer is Yes,
        // as an administrator deploying the width would give; asked again, the uninstall left the driver in
        // place, and asking forever would never end.
        if (!m_reinstallAnswered) {
            m_reinstallAnswered = true;
            m_log.Line(std::string("question: ") + text + " -> Yes");
            return MessageAnswer::Yes;
        }
        m_log.Line("the driver is still installed after its uninstall; the reinstall is given up");
        EndProcess(1);
    }
    m_messageShown = true;
    m_log.Line(std::string("message: ") + text);
    return MessageAnswer::Ok;
}

bool UnattendedInstallerUi::AskForPort(const std::vector<std::string>& ports, std::string& port) {
    port = m_request.port;
    const bool listed = std::find(ports.begin(), ports.end(), port) != ports.end();
    m_log.Line("port " + port + (listed ? "" : " (not among the ports the system lists)"));
    return true;
}

void UnattendedInstallerUi::OpenProgressWindow() {
    m_position = 0;
    m_completed = false;
    m_progressOpen = true;
    if (m_progress != nullptr)
        m_progress->Open();
}

void UnattendedInstallerUi::SetInstallProgress(int position) {
    m_position = position;
    m_completed = position == 100;
    if (m_progress != nullptr)
        m_progress->Set(position);
}

void UnattendedInstallerUi::EndProcess(int exitCode) {
    const int unattendedCode = exitCode == 0 ? kExitSuccess : kExitActionFailed;
    LogExitCode(m_log, unattendedCode);
    m_endProcess(unattendedCode);
    std::abort(); // the handler must not return
}

void UnattendedInstallerUi::Report(const SequenceEvent& event) {
    if (const auto* ended = std::get_if<event::BatchEnded>(&event)) {
        // What the batch said comes before how it ended.
        if (!m_batchOutputs.empty())
            m_batchOutputs.back()->Finish();
        m_batchRuns.push_back(*ended);
    } else if (std::holds_alternative<event::BatchNotStarted>(event)) {
        m_batchNotStarted = true;
    }
    LogEvent(m_log, event);
}

ProcessOutput* UnattendedInstallerUi::BatchOutput() {
    m_batchOutputs.push_back(std::make_unique<BatchOutputLog>(m_log));
    return m_batchOutputs.back().get();
}
