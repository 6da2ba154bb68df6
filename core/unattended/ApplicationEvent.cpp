/*
 * Builds one event from an install or uninstall and hands it to the writer it was given.
 * ActionEventReport takes the action, width and log path from the request when it is made, and
 * Write adds the exit code and the driver versions once the run has them. ApplicationEventOf turns
 * these facts into ID, type and text without touching the system. m_due, set from the request and
 * cleared by the first write, decides whether the writer is called.
 */
#include "core/unattended/ApplicationEvent.h"

#include "core/sequences/DriverCheck.h"
#include "core/unattended/LogText.h"
#include "core/unattended/UnattendedExitCodes.h"

namespace {

// Each text from outside the program (a path, a version line) on one line of the event, as in the log.
constexpr size_t kMaxPartChars = 600;

bool WritesEvent(const UnattendedRequest& request) {
    return request.valid &&
           (request.action == UnattendedAction::Install || request.action == UnattendedAction::Uninstall ||
            request.action == UnattendedAction::UninstallAll);
}

// Takes every action but Install and Uninstall as UninstallAll, as EventIdOf does; WritesEvent
// keeps the others away when the event comes through ActionEventReport.
std::string ActionText(const ApplicationEventFacts& facts) {
    switch (facts.action) {
    case UnattendedAction::Install:
        return "Install of the driver for " + WidthText(facts.headSize);
    case UnattendedAction::Uninstall:
        return "Uninstall of the driver for " + WidthText(facts.headSize);
    default:
        break;
    }
    return "Uninstall of the drivers of all widths";
}

unsigned EventIdOf(UnattendedAction action) {
    return action == UnattendedAction::Install     ? kInstallEventId
           : action == UnattendedAction::Uninstall ? kUninstallEventId
                                                   : kUninstallAllEventId;
}

std::string Part(const std::string& text, const char* whenEmpty) {
    return text.empty() ? std::string(whenEmpty) : CutForLog(text, kMaxPartChars);
}

} // namespace

// A code without a case here is an Error, so a new exit code reports as a failure until it gets
// its own case.
ApplicationEventType ApplicationEventTypeOf(int exitCode) {
    switch (exitCode) {
    case kExitSuccess:
    case kExitRestartRequired:
    case kExitRestartInitiated:
        return ApplicationEventType::Information;
    case kExitInstallInProgress:
    case kExitDowngradeRefused:
        return ApplicationEventType::Warning;
    default:
        break;
    }
    return ApplicationEventType::Error;
}

ApplicationEvent ApplicationEventOf(const ApplicationEventFacts& facts) {
    ApplicationEvent event;
    event.id = EventIdOf(facts.action);
    event.type = ApplicationEventTypeOf(facts.exitCode);
    // An empty part keeps its labelled line: with nothing read and no log, the event ends in
    // "Before: not read", "After: not read" and "Log: no log".
    event.text = ActionText(facts) + " ended with exit code " + std::to_string(facts.exitCode) + ": " +
                 ExitCodeMeaning(facts.exitCode) + ".\r\n" +
                 "Before: " + Part(facts.versionsBefore, "not read") + "\r\n" +
                 "After: " + Part(facts.versionsAfter, "not read") + "\r\n" +
                 "Log: " + Part(facts.logPath, "no log");
    return event;
}

ActionEventReport::ActionEventReport(const UnattendedRequest& request, ApplicationEventWriter writer)
    : m_writer(std::move(writer)), m_due(WritesEvent(request)) {
    m_facts.action = request.action;
    m_facts.headSize = request.headSize;
    m_facts.logPath = request.logPath;
}

void ActionEventReport::Write(const UnattendedActionSummary& summary, InstallLog& log) {
    if (!m_due || !m_writer)
        return;
    // Cleared before the writer runs, so a failed write is not tried again by a later call.
    m_due = false;
    m_facts.exitCode = summary.exitCode;
    m_facts.versionsBefore = summary.versionsBefore;
    m_facts.versionsAfter = summary.versionsAfter;
    const std::string problem = m_writer(ApplicationEventOf(m_facts));
    if (!problem.empty())
        log.Line("Application event " + problem);
}
