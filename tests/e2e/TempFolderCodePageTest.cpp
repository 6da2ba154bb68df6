// A temporary folder whose name the ANSI code page cannot spell, as for a user named Иван on a
// Western-European Windows: the program stages in it by its short 8.3 form and the batch runs from there.
// Without a short form (the folder does not exist, so the system has none to give) the program says that the
// TEMP path cannot be used and ends with exit code 1 before anything is written, instead of writing to the
// question marks the ANSI calls would make of the name.
#include "tests/e2e/support/InstallSteps.h"
#include "tests/e2e/support/RunFolders.h"
#include "tests/e2e/support/ScratchFiles.h"
#include "tests/e2e/support/SystemState.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace e2e {
namespace install {
namespace {

constexpr int kUninstallAllButtonId = 4;
constexpr char kTempPathNotUsable[] =
    "The TEMP path contains characters that cannot be used for installation. "
    "Set TEMP to another folder and try again.";
// "Иван": Cyrillic, outside code page 1252.
constexpr wchar_t kUserName[] = L"\u0418\u0432\u0430\u043d";
constexpr DWORD kPollIntervalMs = 20;
// Uninstall All runs six batches, each with its own wait: on a slow machine (the test guest) more than the
// fixture's usual bound.
constexpr DWORD kRunBoundMs = 120000;

enum class Action { Install, UninstallAll };

const char* ActionName(Action action) {
    return action == Action::Install ? "Install" : "UninstallAll";
}
void PrintTo(Action action, std::ostream* out) {
    *out << ActionName(action);
}
std::string NameOf(const ::testing::TestParamInfo<Action>& info) {
    return ActionName(info.param);
}

// The test's scratch paths are plain ASCII.
std::wstring Widen(const std::string& text) {
    return std::wstring(text.begin(), text.end());
}

// The names in a folder through the wide calls, which an ANSI listing would turn into question marks.
std::vector<std::wstring> ListFolderWide(const std::wstring& folder) {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW entry;
    const HANDLE find = ::FindFirstFileW((folder + L"\\*").c_str(), &entry);
    if (find == INVALID_HANDLE_VALUE)
        return names;
    do {
        const std::wstring name = entry.cFileName;
        if (name != L"." && name != L"..")
            names.push_back(name);
    } while (::FindNextFileW(find, &entry));
    ::FindClose(find);
    return names;
}

// The short form of an existing path in the ANSI code page; empty when it has none there.
std::string AnsiShortForm(const std::wstring& path) {
    wchar_t shortPath[MAX_PATH];
    const DWORD length = ::GetShortPathNameW(path.c_str(), shortPath, MAX_PATH);
    if (length == 0 || length >= MAX_PATH)
        return std::string();
    char ansi[MAX_PATH * 2];
    BOOL usedDefault = FALSE;
    const int written = ::WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, shortPath, -1, ansi, sizeof ansi,
                                              nullptr, &usedDefault);
    return written > 0 && !usedDefault ? std::string(ansi) : std::string();
}

class TempFolderCodePageTest : public InstallFlowFixture, public ::testing::WithParamInterface<Action> {
protected:
    void TearDown() override {
        InstallFlowFixture::TearDown();
        // The ANSI clean-up of the next run could not name the Cyrillic folder.
        EXPECT_TRUE(DeleteTreeBeyondPathLimit(usersFolder()));
    }

    // scratch\users: the folder that holds the user's folder, as C:\users does.
    std::string usersFolder() const { return JoinPath(scratchFolder(), "users"); }
    std::wstring userFolder() const { return Widen(usersFolder()) + L"\\" + kUserName; }
    std::wstring wideTempFolder() const { return userFolder() + L"\\Temp"; }

    void Begin(Action action) {
        ASSERT_TRUE(Launch({{"BROVALIN_FIXTURE_LOG", fixtureLog()}}));
        ASSERT_TRUE(WaitForMainWindow(&m_main));
        if (action == Action::Install) {
            ASSERT_NO_FATAL_FAILURE(InstallWithThePreselectedPort(m_main, kRadio72mm, &m_port));
        } else {
            ASSERT_TRUE(uidriver::PostClick(m_main, kUninstallAllButtonId));
        }
    }

    // Waits for the completed progress window; a message box instead fails the test with its text.
    void ExpectCompletionAndFinish() {
        HWND progress = nullptr;
        ASSERT_TRUE(WaitForDialogWith(kProgressBarId, &progress));
        const HWND bar = ::GetDlgItem(progress, kProgressBarId);
        const ULONGLONG start = ::GetTickCount64();
        bool completed = false;
        while (!completed && ::GetTickCount64() - start < kRunBoundMs) {
            ASSERT_TRUE(IsRunning());
            const HWND box = uidriver::WaitForMessageBox(processId(), 0);
            if (box != nullptr) {
                uidriver::MessageBoxInfo info;
                uidriver::ReadMessageBox(box, &info);
                FAIL() << "the program showed \"" << info.text << "\" instead of completing";
            }
            const HWND finish = ::GetDlgItem(progress, IDOK);
            int position = -1;
            completed = finish != nullptr && ::IsWindowVisible(finish) &&
                        uidriver::QueryProgress(bar, &position) && position == 100;
            ::Sleep(kPollIntervalMs);
        }
        ASSERT_TRUE(completed) << "no completed window within " << kRunBoundMs << " ms";
        DWORD exitCode = 1;
        ASSERT_TRUE(FinishAndExit(progress, &exitCode));
        EXPECT_EQ(exitCode, 0u);
    }

    HWND m_main = nullptr;
    std::string m_port;
};

TEST_P(TempFolderCodePageTest, StagesInTheFolderByItsShortFormAndTheBatchRuns) {
    ASSERT_TRUE(CreateFolders(usersFolder()));
    ASSERT_TRUE(::CreateDirectoryW(userFolder().c_str(), nullptr));
    ASSERT_TRUE(::CreateDirectoryW(wideTempFolder().c_str(), nullptr));
    const std::string shortForm = AnsiShortForm(wideTempFolder());
    ASSERT_FALSE(shortForm.empty()) << "this system gives the folder no short form in the ANSI code page";
    UseWideTempFolder(wideTempFolder(), shortForm);
    if (GetParam() == Action::UninstallAll) {
        ASSERT_TRUE(PlaceInstalledGpd("x64", "72"));
    }

    ASSERT_NO_FATAL_FAILURE(Begin(GetParam()));
    ASSERT_NO_FATAL_FAILURE(ExpectCompletionAndFinish());

    // In the folder itself, reached by its wide name: the run's own folder, and nothing anywhere else.
    EXPECT_EQ(ListFolderWide(Widen(usersFolder())), std::vector<std::wstring>{kUserName});
    EXPECT_EQ(ListFolderWide(userFolder()), std::vector<std::wstring>{L"Temp"});
    const std::vector<std::wstring> inTemp = ListFolderWide(wideTempFolder());
    ASSERT_EQ(inTemp.size(), 1u);
    EXPECT_TRUE(IsRunFolderName(std::string(inTemp[0].begin(), inTemp[0].end())));
    const std::wstring staging = wideTempFolder() + L"\\" + inTemp[0] + L"\\Brovalin";
    if (GetParam() == Action::Install) {
        EXPECT_NE(::GetFileAttributesW((staging + L"\\install.bat").c_str()), INVALID_FILE_ATTRIBUTES);
        EXPECT_TRUE(StagedTemplatesMatch("72", "576", m_port));
        EXPECT_EQ(FixtureLogLines(), std::vector<std::string>{"install 72 576 " + m_port});
        EXPECT_TRUE(IsGpdInstalled("x64", "72"));
    } else {
        EXPECT_NE(::GetFileAttributesW((staging + L"\\uninstall.bat").c_str()), INVALID_FILE_ATTRIBUTES);
        EXPECT_EQ(FixtureLogLines().size(), 6u);
        EXPECT_FALSE(IsGpdInstalled("x64", "72"));
    }
}

TEST_P(TempFolderCodePageTest, WithoutAShortFormIsRefusedBeforeAnythingIsWritten) {
    ASSERT_TRUE(CreateFolders(usersFolder()));
    // The folder does not exist, so the system has no short form for it.
    UseWideTempFolder(wideTempFolder(), std::string());
    const std::vector<std::string> workBefore = ListFolder(workFolder());

    ASSERT_NO_FATAL_FAILURE(Begin(GetParam()));
    ASSERT_NO_FATAL_FAILURE(ExpectFailureMessage(kTempPathNotUsable));
    ASSERT_NO_FATAL_FAILURE(ExpectExitCode(1));

    EXPECT_EQ(ListFolderWide(Widen(usersFolder())), std::vector<std::wstring>{});
    EXPECT_EQ(ListFolder(workFolder()), workBefore);
    EXPECT_EQ(FixtureLogLines(), std::vector<std::string>{});
    EXPECT_EQ(OemInfNames(), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Actions, TempFolderCodePageTest,
                         ::testing::Values(Action::Install, Action::UninstallAll), NameOf);

} // namespace
} // namespace install
} // namespace e2e
