// The end-to-end fixture: scratch folders, launching, and the waits a test story is made of.
#include "tests/e2e/support/InstallerFixture.h"

#include "tests/e2e/support/ScratchFiles.h"

#include <cstdio>
#include <sstream>
#include <string>

namespace e2e {
namespace {

// Gives each test a scratch folder of its own with a fresh copy of the sample package, starts the
// program there and waits for its windows. SetUp works out the paths, SettingsFor turns them into
// the settings of a launch, and the waits then search for windows by the process ID of m_program,
// so a launch has to come before them. Waits return assertion results whose text says what was
// missing. Program, package and scratch locations come from environment variables, each with a
// default for an empty value. TearDown describes the windows of a failed test before it gives up
// the program.
std::string PackagePath() {
    const std::string configured = EnvironmentVariable("BROVALIN_E2E_PACKAGE");
    return ToWindowsPath(configured.empty() ? BROVALIN_E2E_DEFAULT_PACKAGE : configured);
}

std::string ScratchRoot() {
    const std::string configured = EnvironmentVariable("BROVALIN_E2E_SCRATCH");
    if (!configured.empty())
        return ToWindowsPath(configured);
    // GetTempPathA leaves a backslash at the end, for which the buffer has room beside the
    // terminator.
    char temp[MAX_PATH + 1] = "";
    ::GetTempPathA(sizeof temp, temp);
    return JoinPath(temp, "brovalin-e2e");
}

// A short, stable folder name per test: the program's temporary folder must stay short enough for every
// staged name, and the same test finds the same folder in the next run.
std::string FolderNameFor(const ::testing::TestInfo& test) {
    const std::string name = std::string(test.test_suite_name()) + "." + test.name();
    unsigned long hash = 2166136261UL; // FNV-1a
    // Unsigned, so a byte above 127 is not sign-extended into the hash.
    for (const unsigned char c : name)
        hash = ((hash ^ c) * 16777619UL) & 0xFFFFFFFFUL;
    // The zero-padded format gives eight digits, as in "00001a2b", so every folder name has the
    // same length. The mask above keeps the value to 32 bits even where unsigned long is wider.
    char text[16];
    std::snprintf(text, sizeof text, "%08lx", hash);
    return text;
}

} // namespace

std::string InstallerFixture::BuiltProgram() {
    const std::string configured = EnvironmentVariable("BROVALIN_E2E_PROGRAM");
    return ToWindowsPath(configured.empty() ? BROVALIN_E2E_DEFAULT_PROGRAM : configured);
}

// The paths are set before the first ASSERT because TearDown also runs after a failed SetUp and
// prints the scratch folder.
void InstallerFixture::SetUp() {
    m_programPath = BuiltProgram();
    const ::testing::TestInfo& test = *::testing::UnitTest::GetInstance()->current_test_info();
    m_scratchFolder = JoinPath(ScratchRoot(), FolderNameFor(test));
    m_workFolder = JoinPath(m_scratchFolder, "work");
    m_tempFolder = JoinPath(m_scratchFolder, "temp");
    // Cleared here and not in TearDown, so the files of the last run can still be looked at until
    // the same test starts again.
    ASSERT_TRUE(DeleteTree(m_scratchFolder)) << "cannot clear " << m_scratchFolder;
    ASSERT_TRUE(CreateFolders(m_workFolder) && CreateFolders(m_tempFolder))
        << "cannot create " << m_scratchFolder;
    // The folder's name is only a hash; this file tells which test it belongs to.
    ASSERT_TRUE(WriteWholeFile(JoinPath(m_scratchFolder, "test.txt"),
                               std::string(test.test_suite_name()) + "." + test.name() + "\r\n"));
    ASSERT_TRUE(CopyTree(PackagePath(), JoinPath(m_workFolder, "Brovalin")))
        << "cannot copy the sample package from " << PackagePath();
    // TearDown needs the units to describe windows and controls.
    m_units = uidriver::MeasureBaseUnits();
    ASSERT_GT(m_units.x, 0) << "cannot measure dialog base units";
}

void InstallerFixture::TearDown() {
    // All of this must come before the reset at the end: without m_program, VisibleWindows returns
    // nothing.
    if (HasFailure()) {
        std::printf("[ scratch  ] %s\n", m_scratchFolder.c_str());
        for (HWND window : VisibleWindows()) {
            std::printf("[ window   ] %s\n", uidriver::DescribeWindow(window, m_units).c_str());
            for (const uidriver::ControlInfo& control : uidriver::ListControls(window, m_units))
                std::printf("[ control  ]   %s\n", uidriver::Describe(control).c_str());
        }
        const std::string screenshot = JoinPath(m_scratchFolder, "failure.bmp");
        if (uidriver::SaveScreenshot(screenshot))
            std::printf("[ screen   ] %s\n", screenshot.c_str());
    }
    m_program.reset();
}

::testing::AssertionResult
InstallerFixture::Launch(std::vector<std::pair<std::string, std::string>> variables) {
    LaunchOptions options;
    options.variables = std::move(variables);
    return LaunchWith(options);
}

::testing::AssertionResult InstallerFixture::LaunchWith(const LaunchOptions& options) {
    // The new program goes into m_program, which is the one that the waits and IsRunning look at.
    return LaunchProgram(SettingsFor(options), &m_program);
}

::testing::AssertionResult
InstallerFixture::LaunchAnother(std::unique_ptr<RunningProgram>* program,
                                std::vector<std::pair<std::string, std::string>> variables) {
    // The second program belongs to the caller, while the waits of this fixture go on following
    // m_program. Both share the test's temporary folder and, by default, its work folder.
    LaunchOptions options;
    options.variables = std::move(variables);
    return LaunchProgram(SettingsFor(options), program);
}

// An empty program or current folder in the options falls back to the test's own. The temporary
// folder and the timeout always come from the fixture, so no launch can leave the scratch area
// through its options there.
LaunchSettings InstallerFixture::SettingsFor(const LaunchOptions& options) const {
    LaunchSettings settings;
    settings.program = options.program.empty() ? m_programPath : options.program;
    settings.wideProgram = options.wideProgram;
    settings.arguments = options.arguments;
    settings.workFolder = options.currentFolder.empty() ? m_workFolder : options.currentFolder;
    settings.tempFolder = m_tempFolder;
    settings.wideTempFolder = m_wideTempFolder;
    settings.variables = options.variables;
    settings.timeoutMs = kWaitMs;
    settings.waitForWindow = options.waitForWindow;
    return settings;
}

::testing::AssertionResult InstallerFixture::WaitForMainWindow(HWND* window) {
    if (!m_program)
        return ::testing::AssertionFailure() << "the program was not started";
    uidriver::WindowQuery query;
    query.processId = m_program->processId();
    query.caption = kMainCaption;
    query.className = "#32770";
    *window = uidriver::WaitForWindow(query, kWaitMs);
    // Stored also when the wait failed, so a handle from an earlier launch does not linger.
    m_mainWindow = *window;
    if (*window == nullptr)
        return ::testing::AssertionFailure()
               << "no main window \"" << kMainCaption << "\" within " << kWaitMs << " ms";
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult InstallerFixture::WaitForMessageBox(uidriver::MessageBoxInfo* box) {
    if (!m_program)
        return ::testing::AssertionFailure() << "the program was not started";
    const HWND window = uidriver::WaitForMessageBox(m_program->processId(), kWaitMs);
    if (window == nullptr)
        return ::testing::AssertionFailure() << "no message box within " << kWaitMs << " ms";
    if (!uidriver::ReadMessageBox(window, box))
        return ::testing::AssertionFailure() << "the message box could not be read";
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult InstallerFixture::AnswerMessageBox(const uidriver::MessageBoxInfo& box,
                                                              int buttonId) {
    if (!uidriver::AnswerMessageBox(box.window, buttonId))
        return ::testing::AssertionFailure()
               << "the box \"" << box.text << "\" has no button " << uidriver::ButtonName(buttonId);
    // Without this wait, the next WaitForMessageBox could find the box that was just answered and
    // take it for a new one.
    if (!uidriver::WaitUntilGone(box.window, kWaitMs))
        return ::testing::AssertionFailure()
               << "the box \"" << box.text << "\" stayed after " << uidriver::ButtonName(buttonId);
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult InstallerFixture::WaitForExit(DWORD* exitCode) {
    if (!m_program)
        return ::testing::AssertionFailure() << "the program was not started";
    if (!m_program->WaitForExit(kWaitMs, exitCode))
        return ::testing::AssertionFailure() << "the program still runs after " << kWaitMs << " ms";
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult InstallerFixture::WaitForProgressWindow(HWND* progress) {
    uidriver::WindowQuery query;
    query.processId = processId();
    query.caption = kMainCaption;
    query.className = "#32770";
    const ULONGLONG start = ::GetTickCount64();
    for (;;) {
        for (HWND window : uidriver::FindTopLevelWindows(query)) {
            // The class and caption fit the program's other dialogs too, so the window itself is
            // examined.
            if (IsProgressWindow(window)) {
                *progress = window;
                return ::testing::AssertionSuccess();
            }
        }
        if (!IsRunning())
            return ::testing::AssertionFailure() << "the program ended without a progress window";
        if (::GetTickCount64() - start >= kWaitMs)
            return ::testing::AssertionFailure() << "no progress window within " << kWaitMs << " ms";
        ::Sleep(20);
    }
}

::testing::AssertionResult
InstallerFixture::WatchRunToCompletion(ProgressWatch* watch, DWORD boundMs,
                                       const std::function<void()>& beforeEachSample) {
    const ::testing::AssertionResult shown = WaitForProgressWindow(&watch->window);
    if (!shown)
        return shown;
    // IsRunning gives an AssertionResult, which the lambda reduces to the plain bool the sampling
    // asks for.
    SampleUntilCompleted(
        m_mainWindow, boundMs, [this] { return static_cast<bool>(IsRunning()); }, beforeEachSample, watch);
    // Completion is checked before anything else, so a program that completed and then ended still
    // counts as a success.
    if (watch->completed)
        return ::testing::AssertionSuccess();
    ::testing::AssertionResult failure = ::testing::AssertionFailure();
    // The order matters: a program that has ended has lost its window as well, so the ending is
    // asked for first to name the cause and not its effect.
    if (!IsRunning())
        failure << "the program ended before the progress window completed";
    else if (!::IsWindow(watch->window))
        failure << "the progress window went before it completed";
    else
        failure << "the progress window did not complete within " << boundMs << " ms";
    return failure << "; positions seen: " << PositionsText(watch->positions);
}

::testing::AssertionResult InstallerFixture::IsRunning() const {
    if (!m_program)
        return ::testing::AssertionFailure() << "the program was not started";
    DWORD exitCode = 0;
    // A wait of 0 ms only asks for the present state and does not block, so the polling loops can
    // call this in each round.
    if (m_program->WaitForExit(0, &exitCode))
        return ::testing::AssertionFailure() << "the program has ended with exit code " << exitCode;
    return ::testing::AssertionSuccess();
}

std::vector<HWND> InstallerFixture::VisibleWindows() const {
    // A test that failed before its launch still reaches this from TearDown and simply gets no
    // windows.
    if (!m_program)
        return {};
    uidriver::WindowQuery query;
    query.processId = m_program->processId();
    return uidriver::FindTopLevelWindows(query);
}

std::string InstallerFixture::fixtureLog() const {
    return JoinPath(scratchFolder(), "fixture.log");
}

std::vector<std::string> InstallerFixture::FixtureLogLines() const {
    std::string content;
    // A log that cannot be read gives no lines, the same result as an empty one; a test that must
    // tell the two apart has to look at the file itself.
    if (!ReadWholeFile(fixtureLog(), &content))
        return {};
    std::vector<std::string> lines;
    std::istringstream stream(content);
    for (std::string line; std::getline(stream, line);) {
        // Cuts carriage returns and spaces at the end: "ok \r" becomes "ok". For a line of nothing
        // else the search gives npos, and npos + 1 is 0, so the whole line is erased and an empty
        // entry stays in the list.
        line.erase(line.find_last_not_of("\r ") + 1);
        lines.push_back(line);
    }
    return lines;
}

} // namespace e2e
