// The Application log's event of an unattended action: its type by exit code, its text, and which runs write
// one.
#include "core/unattended/ApplicationEvent.h"
#include "core/unattended/UnattendedExitCodes.h"
#include "tests/unit/fakes/KeptLog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The type depends on the exit code alone: success and both restart codes give Information, an
// installation in progress and 1638 give Warning, the remaining rows Error. The last row, -1, has
// no constant here, so it pins that a code outside the named ones falls to Error.
TEST(ApplicationEvent, TypeByExitCode) {
    const struct {
        int exitCode;
        ApplicationEventType type;
    } cases[] = {
        {kExitSuccess, ApplicationEventType::Information},
        {kExitRestartRequired, ApplicationEventType::Information},
        {kExitRestartInitiated, ApplicationEventType::Information},
        {kExitInstallInProgress, ApplicationEventType::Warning},
        {1638, ApplicationEventType::Warning},
        {kExitActionFailed, ApplicationEventType::Error},
        {kExitLogNotWritable, ApplicationEventType::Error},
        {kExitNotAdministrator, ApplicationEventType::Error},
        {kExitInvalidCommandLine, ApplicationEventType::Error},
        {kExitNotInstalled, ApplicationEventType::Error},
        {-1, ApplicationEventType::Error},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.exitCode);
        EXPECT_EQ(ApplicationEventTypeOf(c.exitCode), c.type);
    }
}

// Each row lists the facts in this order: action, width index, exit code, state before, state
// after, log path. Index 3 is spelt as 72 mm, 0 as 48 mm, and -1 as the drivers of all widths.
// Empty states become "not read" and an empty log path "no log", so the text keeps its four lines,
// joined by CR LF with none after the last.
TEST(ApplicationEvent, TextIdAndType) {
    const struct {
        const char* what;
        ApplicationEventFacts facts;
        unsigned id;
        ApplicationEventType type;
        const char* text;
    } cases[] = {
        {"upgrade",
         {UnattendedAction::Install, 3, 0, "72 mm: installed, version 1.0.0.1",
          "72 mm: replaced 1.0.0.1 with 1.0.0.2", "C:\\Windows\\Logs\\Brovalin\\b.log"},
         kInstallEventId,
         ApplicationEventType::Information,
         "Install of the driver for 72 mm ended with exit code 0: success.\r\n"
         "Before: 72 mm: installed, version 1.0.0.1\r\n"
         "After: 72 mm: replaced 1.0.0.1 with 1.0.0.2\r\n"
         "Log: C:\\Windows\\Logs\\Brovalin\\b.log"},
        {"uninstall while another installation runs, without a log",
         {UnattendedAction::Uninstall, 0, kExitInstallInProgress, "48 mm: installed, version 1.0.0.1",
          "48 mm: still installed, version 1.0.0.1", ""},
         kUninstallEventId,
         ApplicationEventType::Warning,
         "Uninstall of the driver for 48 mm ended with exit code 1618: another installation is in "
         "progress.\r\n"
         "Before: 48 mm: installed, version 1.0.0.1\r\n"
         "After: 48 mm: still installed, version 1.0.0.1\r\n"
         "Log: no log"},
        {"uninstall all whose log is refused",
         {UnattendedAction::UninstallAll, -1, kExitLogNotWritable, "", "", "C:\\logs\\b.log"},
         kUninstallAllEventId,
         ApplicationEventType::Error,
         "Uninstall of the drivers of all widths ended with exit code 1622: the log cannot be written.\r\n"
         "Before: not read\r\n"
         "After: not read\r\n"
         "Log: C:\\logs\\b.log"},
        {"a path with a line end in it stays on its line",
         {UnattendedAction::Install, 3, kExitActionFailed, "", "", "C:\\a\r\nb.log"},
         kInstallEventId,
         ApplicationEventType::Error,
         "Install of the driver for 72 mm ended with exit code 1603: the action failed.\r\n"
         "Before: not read\r\n"
         "After: not read\r\n"
         "Log: C:\\a<CR><LF>b.log"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const ApplicationEvent event = ApplicationEventOf(c.facts);
        // The id follows the action, not the outcome: the install rows with exit codes 0 and 1603
        // expect the same id and differ in type.
        EXPECT_EQ(event.id, c.id);
        EXPECT_EQ(event.type, c.type);
        // The whole text is compared, so a line end in the log path has to come out as visible
        // marks; copied raw it would start a fifth line.
        EXPECT_EQ(event.text, c.text);
    }
}

// Only an install or uninstall writes, once; what went wrong is told in the log, and nothing else is.
TEST(ApplicationEvent, WhichRunsWriteOneAndWhatTheLogSays) {
    // Builds a parsed request with width index 3 (72 mm), or -1 for all widths. A refused line is
    // made here with its action still filled in, so the report has to look at valid as well as at
    // the action.
    const auto request = [](UnattendedAction action, bool valid = true) {
        UnattendedRequest r;
        r.action = action;
        r.valid = valid;
        r.headSize = action == UnattendedAction::UninstallAll ? -1 : 3;
        r.logPath = "C:\\logs\\b.log";
        return r;
    };
    const struct {
        const char* what;
        UnattendedRequest request;
        std::string problem; // the writer's answer
        // Writer calls expected from the two Write calls below together, so 1 means that the
        // second was dropped.
        size_t events;
        std::vector<std::string> logLines;
    } cases[] = {
        {"install", request(UnattendedAction::Install), "", 1, {}},
        {"uninstall", request(UnattendedAction::Uninstall), "", 1, {}},
        {"uninstall all", request(UnattendedAction::UninstallAll), "", 1, {}},
        {"status", request(UnattendedAction::Status), "", 0, {}},
        {"help", request(UnattendedAction::Help), "", 0, {}},
        {"a refused line", request(UnattendedAction::Install, false), "", 0, {}},
        {"not written",
         request(UnattendedAction::Install),
         "not written (error 5)",
         1,
         {"Application event not written (error 5)"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<ApplicationEvent> written;
        // The writer captures written and c by reference; both are declared before the report and
        // outlive it. An empty answer means the event was written, other text ends up in the log.
        ActionEventReport report(c.request, [&](const ApplicationEvent& event) {
            written.push_back(event);
            return c.problem;
        });
        UnattendedActionSummary done;
        done.versionsBefore = "72 mm: not installed";
        UnattendedActionSummary failed = done;
        failed.exitCode = kExitActionFailed;
        KeptLog sink;
        report.Write(done, sink.log);
        // A second Write on the same report adds no event, even where the writer refused the
        // first: that row expects one event and one log line, so there is no retry.
        report.Write(failed, sink.log);
        ASSERT_EQ(written.size(), c.events);
        EXPECT_EQ(sink.lines, c.logLines);
        if (!written.empty()) {
            // The failed summary would give Error, so Information proves that the first Write was
            // the one that counted.
            EXPECT_EQ(written[0].type, ApplicationEventType::Information) << written[0].text;
        }
    }
}

} // namespace
