#include "core/unattended/UnattendedInstallerUi.h"

#include "core/unattended/EventLog.h"
#include "core/unattended/UnattendedExitCodes.h"

void LogExitCode(InstallLog& log, int exitCode) {
    log.Line("exit code " + std::to_string(exitCode) + ": " + ExitCodeMeaning(exitCode));
}

void UnattendedInstallerUi::CloseProgressWindow() {
    if (m_progress != nullptr && m_progressOpen)
        m_progress->Close();
    m_progressOpen = false;
}

MessageAnswer UnattendedInstallerUi::ShowMessage(const char* text, MessageButtons buttons) {
    // The one question: whether to reinstall a width that is installed. The answer is Yes, as an
    // administrator deploying the width would give; whether the new driver took the old one's place is
    // checked afterwards.
    if (buttons == MessageButtons::YesNo) {
        m_log.Line(std::string("question: ") + text + " -> Yes");
        return MessageAnswer::Yes;
    }
    m_log.Line(std::string("message: ") + text);
    return MessageAnswer::Ok;
}

void UnattendedInstallerUi::OpenProgressWindow() {
    m_progressOpen = true;
    if (m_progress != nullptr)
        m_progress->Open();
}

void UnattendedInstallerUi::SetInstallProgress(int position) {
    if (m_progress != nullptr)
        m_progress->Set(position);
}

void UnattendedInstallerUi::Report(const SequenceEvent& event) {
    // What the batch said comes before how it ended.
    if (std::holds_alternative<event::BatchEnded>(event) && !m_batchOutputs.empty())
        m_batchOutputs.back()->Finish();
    LogEvent(m_log, event);
}

ProcessOutput* UnattendedInstallerUi::BatchOutput() {
    m_batchOutputs.push_back(std::make_unique<BatchOutputLog>(m_log));
    return m_batchOutputs.back().get();
}
