// UnattendedFixture: the fixture of the tests of the unattended mode, the program started with switches by a
// deployment tool. A run is watched from before its start to its end, on the whole desktop: a /quiet run must
// show nothing at all, a /passive run its progress window and nothing else. Every test starts without an
// installed driver or OEM INF, with the sample package logging each batch run to fixtureLog().
#pragma once

#include "tests/e2e/support/InstallSteps.h"
#include "tests/e2e/support/ProgramLauncher.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace e2e {
// Its own namespace: other areas' helpers live beside it in the same test program.
namespace unattended {

constexpr char kMaker[] = "Brovalin System ApS";
// The bound of one whole run: Uninstall All runs six batches.
constexpr DWORD kRunMs = 120000;

// The exit codes an unattended run answers, as deployment tools read them: written out here, not taken from
// the program's sources, so a changed number fails the tests.
constexpr DWORD kSuccess = 0;
constexpr DWORD kNotInstalled = 1;
constexpr DWORD kActionFailed = 1603;
constexpr DWORD kInstallInProgress = 1618;
constexpr DWORD kLogNotWritable = 1622;
constexpr DWORD kInvalidCommandLine = 1639;
constexpr DWORD kRestartRequired = 3010;

// A table row's name, for INSTANTIATE_TEST_SUITE_P.
template <class Case> std::string CaseName(const ::testing::TestParamInfo<Case>& info) {
    return info.param.name;
}

// One start of the program with switches.
struct Invocation {
    Invocation(std::string argumentText, std::string logFile = std::string(), int seconds = 0)
        : arguments(std::move(argumentText)), log(std::move(logFile)), batchSeconds(seconds) {}

    std::string arguments;
    // The file given with /log after the arguments; empty: no log.
    std::string log;
    // How long the sample package's batches keep running, so that there is time to look; 0: no longer than
    // they need.
    int batchSeconds = 0;
    std::string program;       // empty: the program under test
    std::wstring wideProgram;  // a copy in a folder the ANSI code page cannot spell; empty: none
    std::string currentFolder; // empty: the working folder with the package
    // Added to the program's environment, after the sample package's own.
    std::vector<std::pair<std::string, std::string>> variables;
};

// What was seen of one run from before its start to its end.
struct ObservedRun {
    DWORD exitCode = 0;
    // Every visible top-level window that appeared meanwhile, of the program or of any other process (a
    // batch's console, a crash dialog), as "caption [class] (process N)"; the program's progress windows
    // are not among them.
    std::vector<std::string> windows;
    // The program's progress windows, and the bar positions they showed in the order seen, each once.
    std::vector<HWND> progressWindows;
    std::vector<int> positions;
    // How often the desktop was looked at while the program ran.
    size_t looks = 0;
};

// Looks at the desktop over and over while one program runs. Windows already shown when it is made (another
// program of the test) are not the run's.
class RunObserver {
public:
    RunObserver();
    // Until the program has ended; false when it still runs after `boundMs`.
    bool WatchUntilEnd(const RunningProgram& program, DWORD boundMs, ObservedRun* run);

private:
    void Look(DWORD processId, ObservedRun* run);

    std::set<HWND> m_before;
    std::set<HWND> m_seen;
};

enum class RunMode { Interactive, Unattended };
const char* RunModeName(RunMode mode);
void PrintTo(RunMode mode, std::ostream* out);

class UnattendedFixture : public install::InstallFlowFixture {
protected:
    // A copy of the program beside the package in the working folder, as a deployment tool's content has it:
    // an unattended run takes its package from beside the program, never from its current folder.
    void SetUp() override;
    // The program's log in the scratch folder.
    std::string logPath() const;
    // The full argument text of a run, "/log FILE" included: what follows the program's name.
    static std::string ArgumentsOf(const Invocation& run);

    // Starts the run without waiting for a window, the observer made first.
    ::testing::AssertionResult Start(const Invocation& run, std::unique_ptr<RunningProgram>* program);
    // Starts the run and watches it to its end. Wine's rare start failure ends a program with exit code 1
    // before any of its code runs, and the unattended mode has no window to tell it by: an exit code 1
    // that added no line to the run's log (or of a run without a log) is started again. A real exit 1
    // (/status: not installed) writes its log line, and without a log it comes back every time.
    ::testing::AssertionResult RunToEnd(const Invocation& run, ObservedRun* observed);
    // Places an installed driver of that width, as its batch leaves it: its description file in the spooler
    // folder and the maker's OEM INF oem<mm>.inf.
    void PlaceInstalledDriver(const std::string& mm);
    // The widths whose description file is in the spooler folder, in catalogue order.
    static std::vector<std::string> InstalledWidths();
    // Adds "exit /b CODE" to the package's batch right after its log line, before its work.
    void MakeBatchFail(const std::string& batch, int exitCode);
    // Installs 72 mm unattended with /log `asked`, a path that a link leads to `whereItLeads`, and expects it
    // refused: 1622, not even an empty file where the link leads (the one the refused open created is deleted
    // again), no batch run and no driver installed.
    void ExpectLogThroughLinkRefused(const std::string& asked, const std::string& whereItLeads);
    // Installs 72 mm to its end, the sample package logging to fixtureLog() and `variables` added to the
    // program's environment: unattended with /quiet and /log logPath() on the first of the system's ports, or
    // interactively on the port the dialog preselects, Finish pressed. Gives the port and the exit code.
    void InstallAs(RunMode mode, const std::vector<std::pair<std::string, std::string>>& variables,
                   std::string* port, DWORD* exitCode);
};

// A log's lines without their line ends.
std::vector<std::string> LogLines(const std::string& path);
// The text of a log line after its time stamp; the whole line when it has none.
std::string TextOf(const std::string& line);
// The lines' texts.
std::vector<std::string> TextsOf(const std::vector<std::string>& lines);
// The texts of the log's lines that begin with `prefix`, in order.
std::vector<std::string> LinesStartingWith(const std::string& log, const std::string& prefix);
// Whether a line of the log holds that text, after its time stamp.
bool HasLine(const std::vector<std::string>& lines, const std::string& text);
// The local time as the log writes it: "2026-12-16 09:41:07.123".
std::string LocalTimeText();
// "no windows" or the list, for failure messages.
std::string WindowsText(const std::vector<std::string>& windows);

// How a case drives the program: through its windows, or with switches. Named in the case's name.
} // namespace unattended
} // namespace e2e
