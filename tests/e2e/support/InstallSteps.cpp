// The steps of an install as a user goes through them, the port dialog's combo box, and the expected result
// of staging the sample package.
#include "tests/e2e/support/InstallSteps.h"

#include "tests/e2e/support/RunFolders.h"
#include "tests/e2e/support/ScratchFiles.h"
#include "tests/e2e/support/SystemState.h"

#include <utility>

namespace e2e {
namespace install {
namespace {

// Drives another process's windows from the test: a click is sent, then a loop looks every few
// milliseconds until the expected window or state shows, the program ends or the time runs out.
// ChooseHeadSize and PressInstall lead from the main window to the port dialog, whose combo box
// the free functions then read and set through messages with a time bound, so a hung program fails
// a test instead of blocking it. After the run, StagedTemplatesMatch compares the files on disk
// with what ExpectedStagedText makes of the package's templates.
constexpr DWORD kPollIntervalMs = 20;
// As long as the tests wait for a window.
constexpr DWORD kListReadMs = 20000;

// Callers ask this only after a look at the windows, so even a timeout of 0 gives one full look.
bool ElapsedSince(ULONGLONG start, DWORD timeoutMs) {
    return ::GetTickCount64() - start >= timeoutMs;
}

// True says only that an answer came in time. The answer may still be CB_ERR, so callers check it
// as well, cast to LRESULT because CB_ERR is negative and DWORD_PTR is not.
bool SendQuery(HWND window, UINT message, WPARAM wParam, LPARAM lParam, DWORD_PTR* answer) {
    return ::SendMessageTimeoutW(window, message, wParam, lParam, SMTO_ABORTIFHUNG, uidriver::kSendTimeoutMs,
                                 answer) != 0;
}

std::string Narrow(const std::wstring& text) {
    // WideCharToMultiByte fails for a length of 0, so an empty text must not reach it.
    if (text.empty())
        return std::string();
    // With an explicit length the count leaves out a terminator, so the string gets exactly the
    // converted characters.
    const int size = ::WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                           nullptr, nullptr);
    std::string narrow(static_cast<size_t>(size), '\0');
    ::WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), &narrow[0], size, nullptr,
                          nullptr);
    return narrow;
}

// The search goes on behind the inserted value, so a value that contains the token is not replaced
// again: "\n" can become "\r\n" without an endless loop. The token must not be empty, as it would
// be found at every position.
void ReplaceAll(std::string& text, const std::string& token, const std::string& value) {
    for (size_t at = text.find(token); at != std::string::npos; at = text.find(token, at + value.size()))
        text.replace(at, token.size(), value);
}

// Goes depth first and adds files only; an empty folder leaves no entry. Paths are relative to
// `root`, so snapshots of two different folders can be compared.
void CollectTree(const std::string& root, const std::string& relative,
                 std::vector<std::pair<std::string, std::string>>* files) {
    const std::string folder = JoinPath(root, relative);
    for (const std::string& name : ListFolder(folder)) {
        // At the top level `relative` is empty and the bare name is the path; deeper down it grows
        // to "sub\name".
        const std::string path = relative.empty() ? name : JoinPath(relative, name);
        if (IsFolder(JoinPath(root, path))) {
            CollectTree(root, path, files);
            continue;
        }
        std::string content;
        ReadWholeFile(JoinPath(root, path), &content);
        files->emplace_back(path, content);
    }
}

// Through the wide calls, with the prefix that lifts their path limit.
bool DeleteWideTree(const std::wstring& path) {
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    // A path that does not exist counts as deleted, so clearing a folder that no run has made
    // succeeds.
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return true;
    // DeleteFileW refuses a read-only file, so the attributes are reset before the call.
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        ::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        return ::DeleteFileW(path.c_str()) != FALSE;
    }
    WIN32_FIND_DATAW entry;
    const HANDLE find = ::FindFirstFileW((path + L"\\*").c_str(), &entry);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            const std::wstring name = entry.cFileName;
            // The listing also names the folder itself and its parent, which are not children to
            // delete.
            if (name != L"." && name != L"..")
                DeleteWideTree(path + L"\\" + name);
        } while (::FindNextFileW(find, &entry));
        ::FindClose(find);
    }
    // The results of the nested calls are not needed: RemoveDirectoryW fails on a folder that
    // still holds something, so anything left below shows up here, level by level. The search
    // handle is closed first because an open one can keep the folder from going away.
    return ::RemoveDirectoryW(path.c_str()) != FALSE;
}

// What the thread that owns `window` has of the keyboard and activation; all null when it cannot be read.
GUITHREADINFO GuiThreadOf(HWND window) {
    // GetFocus and GetActiveWindow answer only for the calling thread's own input queue; this call
    // reads another thread's. It fails unless cbSize is set.
    GUITHREADINFO thread{};
    thread.cbSize = sizeof thread;
    if (!::GetGUIThreadInfo(::GetWindowThreadProcessId(window, nullptr), &thread))
        return GUITHREADINFO{};
    return thread;
}

} // namespace

void InstallFlowFixture::SetUp() {
    InstallerFixture::SetUp();
    // An ASSERT in the base's SetUp leaves only that function, so its failure has to be asked for
    // here.
    if (HasFatalFailure())
        return;
    ResetDriverState();
}

// The base goes first: it reports the windows of a failed test while they still stand and then
// gives up the program. Only after that is the driver state reset. GoogleTest calls this also when
// SetUp failed.
void InstallFlowFixture::TearDown() {
    InstallerFixture::TearDown();
    ResetDriverState();
}

::testing::AssertionResult InstallFlowFixture::StartProgram(HWND* main) {
    const ::testing::AssertionResult launched = Launch({{"BROVALIN_FIXTURE_LOG", fixtureLog()}});
    if (!launched)
        return launched;
    // The base keeps the handle too, and WatchRunToCompletion later hands it to the sampling.
    return WaitForMainWindow(main);
}

::testing::AssertionResult InstallFlowFixture::ChooseHeadSize(HWND main, int radioId) {
    if (!uidriver::PostClick(main, radioId))
        return ::testing::AssertionFailure() << "no radio button " << radioId;
    // The check mark is awaited so that a following press of Install cannot meet the previous
    // width still selected.
    if (!uidriver::WaitForCheck(main, radioId, BST_CHECKED, kWaitMs))
        return ::testing::AssertionFailure()
               << "radio button " << radioId << " not checked within " << kWaitMs << " ms";
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult InstallFlowFixture::PressInstall(HWND main, HWND* portDialog) {
    if (!uidriver::PostClick(main, kInstallButtonId))
        return ::testing::AssertionFailure() << "no Install button";
    // Only a dialog with the port combo box ends this wait. Where a message box comes first, as
    // with the reinstall question, the caller must press Install itself and wait for the box.
    return WaitForDialogWith(kPortComboId, portDialog);
}

::testing::AssertionResult InstallFlowFixture::WaitForDialogWith(int controlId, HWND* dialog) {
    uidriver::WindowQuery query;
    query.processId = processId();
    query.caption = kMainCaption;
    // The window class of standard dialogs. Together with the shared caption it matches several
    // windows of the program, so the control ID decides.
    query.className = "#32770";
    const ULONGLONG start = ::GetTickCount64();
    for (;;) {
        for (HWND window : uidriver::FindTopLevelWindows(query)) {
            if (::GetDlgItem(window, controlId) != nullptr) {
                *dialog = window;
                return ::testing::AssertionSuccess();
            }
        }
        // Asked after the search, so the failure names the real cause at once instead of running
        // out the whole wait.
        if (!IsRunning())
            return ::testing::AssertionFailure()
                   << "the program ended without showing the dialog with control " << controlId;
        if (ElapsedSince(start, kWaitMs))
            return ::testing::AssertionFailure()
                   << "no dialog with control " << controlId << " within " << kWaitMs << " ms";
        ::Sleep(kPollIntervalMs);
    }
}

::testing::AssertionResult InstallFlowFixture::FinishAndExit(HWND progress, DWORD* exitCode) {
    // The Finish button carries the ID IDOK.
    if (!uidriver::PostClick(progress, IDOK))
        return ::testing::AssertionFailure() << "the progress window has no Finish button";
    return WaitForExit(exitCode);
}

// Returns void because the ASSERT macros need it. A failure ends only this helper, so a test that
// goes on afterwards should check HasFatalFailure first.
void InstallFlowFixture::InstallWithThePreselectedPort(HWND main, int radioId, std::string* port) {
    ASSERT_TRUE(ChooseHeadSize(main, radioId));
    HWND portDialog = nullptr;
    ASSERT_TRUE(PressInstall(main, &portDialog));
    // Read before OK is pressed, while the dialog still exists.
    ASSERT_TRUE(uidriver::ReadText(::GetDlgItem(portDialog, kPortComboId), port));
    ASSERT_FALSE(port->empty());
    ASSERT_TRUE(uidriver::PostClick(portDialog, IDOK));
}

void InstallFlowFixture::AnswerReinstallQuestion(HWND main, int radioId, int answer) {
    ASSERT_TRUE(ChooseHeadSize(main, radioId));
    ASSERT_TRUE(uidriver::PostClick(main, kInstallButtonId));
    uidriver::MessageBoxInfo question;
    ASSERT_TRUE(WaitForMessageBox(&question));
    // Checked before the answer, so a different box is never confirmed by mistake.
    ASSERT_EQ(question.text, kReinstallQuestion);
    ASSERT_TRUE(AnswerMessageBox(question, answer));
}

// The title, text, icon and buttons are EXPECTs, so every difference is reported and the box is
// still answered; only a missing or unanswerable box stops the helper.
void InstallFlowFixture::ExpectFailureMessage(const std::string& text) {
    uidriver::MessageBoxInfo box;
    ASSERT_TRUE(WaitForMessageBox(&box)) << "expected \"" << text << "\"";
    EXPECT_EQ(box.title, kMessageBoxTitle);
    EXPECT_EQ(box.text, text);
    // Compared by name so that a failure prints readable icons instead of numbers.
    EXPECT_STREQ(uidriver::IconName(box.icon), uidriver::IconName(uidriver::MessageBoxIcon::Exclamation));
    EXPECT_EQ(box.buttons, std::vector<int>{IDOK});
    ASSERT_TRUE(AnswerMessageBox(box, IDOK));
}

void InstallFlowFixture::ExpectExitCode(DWORD expected) {
    // Starts with a value that differs from `expected` even when the addition wraps around, so an
    // exit code that was never filled in cannot pass.
    DWORD exitCode = expected + 1;
    ASSERT_TRUE(WaitForExit(&exitCode));
    EXPECT_EQ(exitCode, expected);
}

::testing::AssertionResult InstallFlowFixture::WaitForMainWindowBack(HWND main, HWND portDialog) {
    const ULONGLONG start = ::GetTickCount64();
    for (;;) {
        // A dialog that is destroyed and one that is merely hidden both count as gone.
        const bool portDialogGone = !::IsWindow(portDialog) || !::IsWindowVisible(portDialog);
        // Being visible is not enough: the owner of a modal dialog stays disabled until the dialog
        // ends, and a click sent before that would come too early.
        if (portDialogGone && ::IsWindowVisible(main) && ::IsWindowEnabled(main))
            return ::testing::AssertionSuccess();
        if (!IsRunning())
            return ::testing::AssertionFailure() << "the program ended instead of showing the main window";
        if (ElapsedSince(start, kWaitMs))
            return ::testing::AssertionFailure()
                   << "the main window did not come back within " << kWaitMs << " ms";
        ::Sleep(kPollIntervalMs);
    }
}

std::string InstallFlowFixture::stagingFolder() const {
    return StagingFolderIn(tempFolder());
}

// Names the copy that the base's SetUp places in the work folder, not the source package. A test
// that edits a template there changes the expectation of StagedTemplatesMatch with it.
std::string InstallFlowFixture::packageFile(const std::string& name) const {
    return JoinPath(JoinPath(workFolder(), "Brovalin"), name);
}

::testing::AssertionResult InstallFlowFixture::StagedTemplatesMatch(const std::string& mm,
                                                                    const std::string& dots,
                                                                    const std::string& port) const {
    // Package name, then staged name. For a width of "72", Brovalin.gpd is looked for as
    // Brovalin72mm.gpd, while install.bat keeps its name.
    const std::pair<const char*, std::string> files[] = {{"install.bat", "install.bat"},
                                                         {"Brovalin.gpd", "Brovalin" + mm + "mm.gpd"},
                                                         {"Brovalin.ini", "Brovalin" + mm + "mm.ini"},
                                                         {"Brovalin.inf", "Brovalin" + mm + "mm.inf"}};
    for (const auto& file : files) {
        std::string templateText;
        std::string expected;
        std::string staged;
        if (!ReadWholeFile(packageFile(file.first), &templateText))
            return ::testing::AssertionFailure() << "cannot read the package's " << file.first;
        if (!ExpectedStagedText(templateText, mm, dots, port, &expected))
            return ::testing::AssertionFailure() << "the package's " << file.first << " holds another token";
        const std::string path = JoinPath(stagingFolder(), file.second);
        if (!ReadWholeFile(path, &staged))
            return ::testing::AssertionFailure() << "nothing staged at " << path;
        // The message carries both full texts, since the first differing file ends the comparison.
        if (staged != expected)
            return ::testing::AssertionFailure() << path << " differs from " << file.first << " expanded for "
                                                 << mm << " mm on " << port << ":\n--- staged\n"
                                                 << staged << "\n--- expected\n"
                                                 << expected;
    }
    return ::testing::AssertionSuccess();
}

// The wide messages: Wine hands an ANSI CB_GETLBTEXT across processes back with only its first character.
namespace {

// One reading of the whole list; false when a query was not answered in time.
bool ReadPortListOnce(HWND combo, std::vector<std::string>* entries) {
    DWORD_PTR count = 0;
    if (!SendQuery(combo, CB_GETCOUNT, 0, 0, &count) || static_cast<LRESULT>(count) == CB_ERR)
        return false;
    // Drops what an earlier, broken-off reading left, so a retry cannot list entries twice. After
    // a false return the list may be partial.
    entries->clear();
    for (DWORD_PTR index = 0; index < count; ++index) {
        DWORD_PTR length = 0;
        if (!SendQuery(combo, CB_GETLBTEXTLEN, index, 0, &length) || static_cast<LRESULT>(length) == CB_ERR)
            return false;
        // The reported length leaves out the terminator that CB_GETLBTEXT writes. For "LPT1:" the
        // length is 5, the buffer holds 6, and the resize to the 5 copied characters drops the
        // null again.
        std::wstring text(length + 1, L'\0');
        DWORD_PTR copied = 0;
        if (!SendQuery(combo, CB_GETLBTEXT, index, reinterpret_cast<LPARAM>(&text[0]), &copied) ||
            static_cast<LRESULT>(copied) == CB_ERR)
            return false;
        text.resize(copied);
        entries->push_back(Narrow(text));
    }
    return true;
}

} // namespace

bool ReadPortList(HWND combo, std::vector<std::string>* entries) {
    // Under emulation on a loaded machine a dialog that has just opened can leave a query unanswered past its
    // bound (seen in the test guest): the whole list is read again, within the tests' wait.
    const ULONGLONG start = ::GetTickCount64();
    while (!ReadPortListOnce(combo, entries)) {
        // A combo box that has gone cannot answer any more, so the retries end at once. The time
        // is checked only between readings, so the last one may run past the bound.
        if (!::IsWindow(combo) || ElapsedSince(start, kListReadMs))
            return false;
        ::Sleep(kPollIntervalMs);
    }
    return true;
}

// With nothing selected the answer is CB_ERR, which arrives as index -1 with a true return; false
// means only that no answer came.
bool QuerySelectedIndex(HWND combo, int* index) {
    DWORD_PTR answer = 0;
    if (!SendQuery(combo, CB_GETCURSEL, 0, 0, &answer))
        return false;
    *index = static_cast<int>(static_cast<LRESULT>(answer));
    return true;
}

bool SelectPort(HWND combo, const std::string& text) {
    const std::wstring wide(text.begin(), text.end()); // port names here are plain ASCII
    DWORD_PTR answer = 0;
    // A start of -1 searches the whole list from the top. The match ignores case and takes the
    // first entry with that beginning, so "COM1" could pick "COM10:" if it came earlier; "COM1:"
    // could not.
    return SendQuery(combo, CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(wide.c_str()),
                     &answer) &&
           static_cast<LRESULT>(answer) != CB_ERR;
}

HWND FocusedWindowOf(HWND window) {
    return GuiThreadOf(window).hwndFocus;
}

HWND ActiveWindowOf(HWND window) {
    return GuiThreadOf(window).hwndActive;
}

bool ExpectedStagedText(const std::string& templateText, const std::string& mm, const std::string& dots,
                        const std::string& port, std::string* staged) {
    std::string text = templateText;
    // Brings both kinds of line ending to LF first. Without this, the last step would turn an
    // existing "\r\n" into "\r\r\n".
    ReplaceAll(text, "\r\n", "\n");
    ReplaceAll(text, "#MM#", mm);
    ReplaceAll(text, "#DOTS#", dots);
    ReplaceAll(text, "#PORT#", port);
    // Looked for after the replacements, so a "#" brought in by a value also gives false. `staged`
    // is left untouched then.
    if (text.find('#') != std::string::npos)
        return false;
    ReplaceAll(text, "\n", "\r\n");
    *staged = text;
    return true;
}

ModuleSource ModuleSourceForThisWindows() {
    OSVERSIONINFOEXA version{};
    // The size of the extended structure asks for wProductType as well, which the choice for 6.1
    // needs.
    version.dwOSVersionInfoSize = sizeof version;
    ::GetVersionExA(reinterpret_cast<OSVERSIONINFOA*>(&version));
    const std::vector<std::string> threeArchitectures = {"AMD64", "IA64", "X86"};
    const DWORD major = version.dwMajorVersion;
    const DWORD minor = version.dwMinorVersion;
    if (major == 5 && minor == 1)
        return {"winxp", {"X86", "i386"}};
    if (major == 5 && minor == 2)
        return {"winserver", threeArchitectures};
    if (major == 6 && minor == 0)
        return {"winvista", threeArchitectures};
    // Version 6.1 is shared by Windows 7 and Windows Server 2008 R2; only the product type tells
    // them apart, and the server takes the "winvista" folder.
    if (major == 6 && minor == 1)
        return {version.wProductType == VER_NT_WORKSTATION ? "win7" : "winvista", threeArchitectures};
    return {}; // a version the program has no package folder for
}

bool DeleteTreeBeyondPathLimit(const std::string& path) {
    const std::wstring wide(path.begin(), path.end()); // scratch paths here are plain ASCII
    // Windows does not normalize a path with this prefix, so `path` must be absolute and use
    // backslashes only.
    return DeleteWideTree(L"\\\\?\\" + wide);
}

// The order is the one ListFolder gives. Empty folders do not appear, so a comparison does not
// notice one being added or removed.
std::vector<std::pair<std::string, std::string>> SnapshotTree(const std::string& folder) {
    std::vector<std::pair<std::string, std::string>> files;
    CollectTree(folder, "", &files);
    return files;
}

} // namespace install
} // namespace e2e
