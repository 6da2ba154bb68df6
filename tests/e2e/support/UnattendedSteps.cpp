// Starting the program with switches, watching the desktop while it runs, and reading its log.
#include "tests/e2e/support/UnattendedSteps.h"

#include "tests/e2e/driver/UiDriver.h"
#include "tests/e2e/support/ScratchFiles.h"
#include "tests/e2e/support/SystemState.h"

#include <cstdio>

namespace e2e {
namespace unattended {
namespace {

// With kRunMs as the bound, a run is looked at no more than about 12000 times (120000 / 10).
constexpr DWORD kLookIntervalMs = 10;
constexpr int kStartAttempts = 4;
const char* const kWidths[] = {"48", "54", "56", "72", "80", "104"};
// "2026-12-16 09:41:07.123" and the two blanks after it.
constexpr size_t kTimeStampChars = 23;
constexpr char kAfterTimeStamp[] = "  ";

// A set, because the observer asks for each window whether it was there before.
std::set<HWND> VisibleTopLevelWindows() {
    uidriver::WindowQuery anyProcess;
    const std::vector<HWND> windows = uidriver::FindTopLevelWindows(anyProcess);
    return std::set<HWND>(windows.begin(), windows.end());
}

std::string Describe(HWND window, DWORD programId) {
    DWORD processId = 0;
    ::GetWindowThreadProcessId(window, &processId);
    return "\"" + uidriver::CaptionOf(window) + "\" [" + uidriver::ClassNameOf(window) + "] (" +
           (processId == programId ? std::string("the program") : "process " + std::to_string(processId)) +
           ")";
}

} // namespace

// The windows shown now are the baseline that Look ignores, so the observer has to be made before
// the program is started.
RunObserver::RunObserver() : m_before(VisibleTopLevelWindows()) {}

void RunObserver::Look(DWORD processId, ObservedRun* run) {
    for (HWND window : VisibleTopLevelWindows()) {
        // The insert succeeds only the first time a window is met, so a window shown during many
        // looks is reported once.
        if (m_before.count(window) != 0 || !m_seen.insert(window).second)
            continue;
        DWORD owner = 0;
        ::GetWindowThreadProcessId(window, &owner);
        // Ownership counts as well as the kind of window: a progress window of another process is
        // listed among the ordinary windows. Those are described at once, since the caption and
        // class can no longer be read after the window is gone.
        if (owner == processId && IsProgressWindow(window))
            run->progressWindows.push_back(window);
        else
            run->windows.push_back(Describe(window, processId));
    }
    // Every progress window found so far is asked again at each look, as its bar moves on after
    // the window was first seen. A position is added only when it differs from the last one:
    // readings of 0, 0, 40, 40, 60 are kept as 0, 40, 60, and a bar that jumps back shows up as a
    // smaller number.
    for (HWND progress : run->progressWindows) {
        int position = -1;
        if (::IsWindowVisible(progress) &&
            uidriver::QueryProgress(::GetDlgItem(progress, kProgressBarId), &position) &&
            (run->positions.empty() || run->positions.back() != position))
            run->positions.push_back(position);
    }
}

bool RunObserver::WatchUntilEnd(const RunningProgram& program, DWORD boundMs, ObservedRun* run) {
    const ULONGLONG start = ::GetTickCount64();
    for (;;) {
        // Looking comes before the check for the end, so even a program that ends at once is
        // followed by one look at what it left on the desktop.
        Look(program.processId(), run);
        // The program has ended, so the exit code is fetched without any waiting time.
        if (program.HasEnded())
            return program.WaitForExit(0, &run->exitCode);
        // Counts only looks after which the program was still running; a run that was over by the
        // first look leaves 0.
        ++run->looks;
        if (::GetTickCount64() - start >= boundMs)
            return false;
        ::Sleep(kLookIntervalMs);
    }
}

void UnattendedFixture::SetUp() {
    InstallFlowFixture::SetUp();
    // A failed ASSERT in the base class returns only from the base's SetUp, so this one has to
    // stop by itself.
    if (HasFatalFailure())
        return;
    const std::string program = JoinPath(workFolder(), "BrovalinPrintInstaller.exe");
    // TRUE makes the copy fail when the file already exists, so a program left in the working
    // folder is not silently replaced.
    ASSERT_TRUE(::CopyFileA(programPath().c_str(), program.c_str(), TRUE)) << program;
    UseProgram(program);
}

std::string UnattendedFixture::logPath() const {
    return JoinPath(scratchFolder(), "unattended.log");
}

std::string UnattendedFixture::ArgumentsOf(const Invocation& run) {
    if (run.log.empty())
        return run.arguments;
    // Quotes are added only when the path needs them: C:\a b.log gives /log "C:\a b.log", while
    // C:\a.log stays bare.
    const bool blank = run.log.find_first_of(" \t") != std::string::npos;
    return run.arguments + " /log " + (blank ? "\"" + run.log + "\"" : run.log);
}

::testing::AssertionResult UnattendedFixture::Start(const Invocation& run,
                                                    std::unique_ptr<RunningProgram>* program) {
    LaunchOptions options;
    options.arguments = ArgumentsOf(run);
    options.program = run.program;
    options.wideProgram = run.wideProgram;
    options.currentFolder = run.currentFolder;
    options.variables = {{"BROVALIN_FIXTURE_LOG", fixtureLog()}};
    if (run.batchSeconds > 0)
        options.variables.emplace_back("BROVALIN_FIXTURE_SECONDS", std::to_string(run.batchSeconds));
    options.variables.insert(options.variables.end(), run.variables.begin(), run.variables.end());
    // A /quiet run shows no window, so there would be nothing to wait for.
    options.waitForWindow = false;
    return LaunchProgram(SettingsFor(options), program);
}

::testing::AssertionResult UnattendedFixture::RunToEnd(const Invocation& run, ObservedRun* observed) {
    // Success means that the program ran to its end, not that it exited with 0; callers check the
    // exit code themselves. At most kStartAttempts starts are made, and the last result is handed
    // back even when it is still 1.
    for (int attempt = 1;; ++attempt) {
        // Counted anew for each attempt, because the log may already hold lines of earlier runs. A
        // log that does not exist yet counts as 0 lines.
        const size_t linesBefore = run.log.empty() ? 0 : LogLines(run.log).size();
        *observed = ObservedRun{};
        RunObserver observer;
        std::unique_ptr<RunningProgram> program;
        const ::testing::AssertionResult started = Start(run, &program);
        if (!started)
            return started;
        if (!observer.WatchUntilEnd(*program, kRunMs, observed))
            return ::testing::AssertionFailure()
                   << "\"" << ArgumentsOf(run) << "\" still runs after " << kRunMs
                   << " ms; windows seen: " << WindowsText(observed->windows);
        const bool logUnchanged = run.log.empty() || LogLines(run.log).size() == linesBefore;
        // An exit code 1 with a log that grew, say from 0 lines to 1, is a real answer and returns
        // after the first attempt. Without a log the two cases look alike, so such a run is
        // started four times before its 1 is accepted.
        if (observed->exitCode != 1 || !logUnchanged || attempt == kStartAttempts)
            return ::testing::AssertionSuccess();
        std::fprintf(stderr,
                     "[ launcher ] \"%s\" ended with exit code 1 and wrote no log line (Wine's start "
                     "failure?), starting it again\n",
                     ArgumentsOf(run).c_str());
    }
}

// The results go through pointers because ASSERT macros need a function that returns void. The
// exit code is preset to 1 so that an assertion that ends the function early does not leave a
// value that reads as success.
void UnattendedFixture::InstallAs(RunMode mode,
                                  const std::vector<std::pair<std::string, std::string>>& variables,
                                  std::string* port, DWORD* exitCode) {
    *exitCode = 1;
    if (mode == RunMode::Unattended) {
        *port = "USB001"; // the first of the system's ports
        Invocation install{"/install 72 /quiet", logPath()};
        install.variables = variables;
        ObservedRun run;
        ASSERT_TRUE(RunToEnd(install, &run));
        *exitCode = run.exitCode;
        return;
    }
    std::vector<std::pair<std::string, std::string>> environment = {{"BROVALIN_FIXTURE_LOG", fixtureLog()}};
    environment.insert(environment.end(), variables.begin(), variables.end());
    ASSERT_TRUE(Launch(environment));
    HWND main = nullptr;
    ASSERT_TRUE(WaitForMainWindow(&main));
    // The helper reports through fatal failures of its own, which would not stop this function
    // without the macro.
    ASSERT_NO_FATAL_FAILURE(InstallWithThePreselectedPort(main, install::kRadio72mm, port));
    ProgressWatch watch;
    ASSERT_TRUE(WatchRunToCompletion(&watch));
    ASSERT_TRUE(FinishAndExit(watch.window, exitCode));
}

// For "72" this writes Brovalin72mm.gpd and oem72.inf, both names that ResetDriverState removes
// again.
void UnattendedFixture::PlaceInstalledDriver(const std::string& mm) {
    ASSERT_TRUE(PlaceInstalledGpd("x64", mm)) << mm << " mm";
    ASSERT_TRUE(WriteInf("oem" + mm + ".inf", kMaker)) << mm << " mm";
}

// The result follows the order of kWidths, not that of the folder, so tests can compare it with a
// fixed list.
std::vector<std::string> UnattendedFixture::InstalledWidths() {
    std::vector<std::string> installed;
    for (const char* mm : kWidths) {
        if (IsGpdInstalled("x64", mm))
            installed.push_back(mm);
    }
    return installed;
}

void UnattendedFixture::MakeBatchFail(const std::string& batch, int exitCode) {
    std::string text;
    ASSERT_TRUE(ReadWholeFile(packageFile(batch), &text));
    // Looks for the batch's own log command as plain text. If that command is worded differently,
    // the assertion fails here instead of letting the batch do its real work.
    const size_t logLine = text.find("BROVALIN_FIXTURE_LOG%\" echo");
    ASSERT_NE(logLine, std::string::npos) << batch;
    const size_t afterLog = text.find('\n', logLine);
    ASSERT_NE(afterLog, std::string::npos) << batch;
    // Inserted at the start of the line after the log command, so the run is still logged but
    // nothing after it is executed.
    text.insert(afterLog + 1, "exit /b " + std::to_string(exitCode) + "\n");
    ASSERT_TRUE(WriteWholeFile(packageFile(batch), text));
}

// The target is deleted before the run, so a file found afterwards must come from this run, and
// deleted again at the end for the tests that follow.
void UnattendedFixture::ExpectLogThroughLinkRefused(const std::string& asked,
                                                    const std::string& whereItLeads) {
    ::DeleteFileA(whereItLeads.c_str());
    ObservedRun run;
    ASSERT_TRUE(RunToEnd({"/install 72 /quiet", asked}, &run));
    EXPECT_EQ(run.exitCode, kLogNotWritable);
    EXPECT_FALSE(PathExists(whereItLeads)) << "a file was left where the link leads";
    // The sample package logs each batch it runs, so an empty list shows that none was started.
    EXPECT_EQ(FixtureLogLines(), std::vector<std::string>{});
    EXPECT_FALSE(IsGpdInstalled("x64", "72"));
    ::DeleteFileA(whereItLeads.c_str());
}

// A file that cannot be read gives no lines, just like an empty one. "a\r\nb" and "a\r\nb\r\n"
// both give two lines: a missing last line end loses nothing, and a present one adds no empty
// line.
std::vector<std::string> LogLines(const std::string& path) {
    std::string content;
    if (!ReadWholeFile(path, &content))
        return {};
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < content.size()) {
        size_t end = content.find('\n', start);
        if (end == std::string::npos)
            end = content.size();
        std::string line = content.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

std::string TextOf(const std::string& line) {
    // 23 characters of time stamp and 2 blanks make 25; sizeof also counts the terminating zero,
    // hence the - 1.
    const size_t prefix = kTimeStampChars + sizeof kAfterTimeStamp - 1;
    // Only the length and the two blanks are tested, not the digits of the stamp. The length check
    // also keeps compare from throwing on short lines.
    if (line.size() < prefix ||
        line.compare(kTimeStampChars, sizeof kAfterTimeStamp - 1, kAfterTimeStamp) != 0)
        return line;
    return line.substr(prefix);
}

std::vector<std::string> TextsOf(const std::vector<std::string>& lines) {
    std::vector<std::string> texts;
    for (const std::string& line : lines)
        texts.push_back(TextOf(line));
    return texts;
}

std::vector<std::string> LinesStartingWith(const std::string& log, const std::string& prefix) {
    std::vector<std::string> found;
    for (const std::string& text : TextsOf(LogLines(log))) {
        // rfind with position 0 can match only at the start of the text.
        if (text.rfind(prefix, 0) == 0)
            found.push_back(text);
    }
    return found;
}

// Expects whole lines as LogLines gives them, since it removes the time stamps itself, and
// compares the full text, not a part of it.
bool HasLine(const std::vector<std::string>& lines, const std::string& text) {
    for (const std::string& line : lines) {
        if (TextOf(line) == text)
            return true;
    }
    return false;
}

// Each field is padded with zeros to a fixed width, so the text is 23 characters long, as
// kTimeStampChars expects, and two such texts compare in order of time.
std::string LocalTimeText() {
    SYSTEMTIME now;
    ::GetLocalTime(&now);
    char text[32];
    std::snprintf(text, sizeof text, "%04u-%02u-%02u %02u:%02u:%02u.%03u", now.wYear, now.wMonth, now.wDay,
                  now.wHour, now.wMinute, now.wSecond, now.wMilliseconds);
    return text;
}

std::string WindowsText(const std::vector<std::string>& windows) {
    if (windows.empty())
        return "no windows";
    std::string text;
    for (const std::string& window : windows)
        text += (text.empty() ? "" : ", ") + window;
    return text;
}

const char* RunModeName(RunMode mode) {
    return mode == RunMode::Interactive ? "Interactive" : "Unattended";
}

// googletest finds this function by argument-dependent lookup, so it has to stay in the namespace
// of RunMode.
void PrintTo(RunMode mode, std::ostream* out) {
    *out << RunModeName(mode);
}

} // namespace unattended
} // namespace e2e
