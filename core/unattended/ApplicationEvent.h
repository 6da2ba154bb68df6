// The event an install or uninstall leaves in the system's Application log, where deployment engineers read
// the results of the system's own installer: its ID, type and text are built here, platform/ writes it.
#pragma once

#include "core/unattended/ActionSummary.h"
#include "core/unattended/InstallLog.h"
#include "core/unattended/UnattendedRequest.h"

#include <functional>
#include <string>

// What the event tells of one unattended action.
struct ApplicationEventFacts {
    UnattendedAction action = UnattendedAction::Install; // Install, Uninstall or UninstallAll
    int headSize = 0;                                    // the width, unless UninstallAll
    int exitCode = 0;
    std::string versionsBefore; // "72 mm: version 1.0.0.1"; empty: not read
    std::string versionsAfter;  // "72 mm: version 1.0.0.2"; empty: not read
    std::string logPath;        // as /log gave it; empty: no log
};

enum class ApplicationEventType { Information, Warning, Error };

// The message file every Windows has whose event IDs 1 to 1000 each show their first string as it is: the
// one the system's eventcreate.exe registers for its sources. Our IDs stay in that range.
constexpr char kEventMessageFile[] = "%SystemRoot%\\System32\\EventCreate.exe";
constexpr char kEventSourceName[] = "BrovalinPrintInstaller";
constexpr unsigned kInstallEventId = 1;
constexpr unsigned kUninstallEventId = 2;
constexpr unsigned kUninstallAllEventId = 3;

struct ApplicationEvent {
    unsigned id = 0;
    ApplicationEventType type = ApplicationEventType::Error;
    std::string text; // lines ended by CR LF but the last, in the ANSI code page like the log
};

// Information for success (0) and the two restart codes (3010, 1641), a warning for another installation in
// progress (1618) and another version already installed (1638), an error for the rest.
ApplicationEventType ApplicationEventTypeOf(int exitCode);
ApplicationEvent ApplicationEventOf(const ApplicationEventFacts& facts);

// Writes one event to the Application log; answers what went wrong, for the log ("not written: ..."), or
// nothing when all went well.
using ApplicationEventWriter = std::function<std::string(const ApplicationEvent& event)>;

// The event of one unattended run: the facts gathered as the run goes, written once when its exit code is
// known. A run that is no install or uninstall (/status, help, a refused line) writes none.
class ActionEventReport {
public:
    ActionEventReport(const UnattendedRequest& request, ApplicationEventWriter writer);

    // Writes the event with what the finished action knows (its exit code, the looks before and after), the
    // first time only. An event that cannot be written fails nothing: the log says so, and the run ends as it
    // would have.
    void Write(const UnattendedActionSummary& summary, InstallLog& log);

private:
    ApplicationEventFacts m_facts;
    ApplicationEventWriter m_writer;
    bool m_due;
};
