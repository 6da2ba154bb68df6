// ActionRunFixture: the fixture of the tests that start one action through the window (Install with the
// preselected port, Uninstall of 72 mm, Uninstall All) around a fault or an awkward setting, and check what a
// user and an administrator would see: the message boxes and exit code, or the completed window and Finish.
// Every such test also checks that the package is left byte for byte as it was, that nothing lands beside the
// run's own folder (only the batch files write elsewhere) and that the program ended the way it meant to, not
// by a crash.
#pragma once

#include "tests/e2e/support/InstallSteps.h"
#include "tests/e2e/support/ScratchFiles.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace e2e {
namespace install {

constexpr int kUninstallButtonId = 3;
constexpr int kUninstallAllButtonId = 4;

enum class Action { Install, Uninstall, UninstallAll };

const char* ActionName(Action action);

// Every file under `folder` except those in the run's own folder (`Brovalin-<16 hex digits>`) directly below
// it.
std::vector<std::pair<std::string, std::string>> TreeOutsideStaging(const std::string& folder);

// Whether Wine's crash dialog is shown: a crash would show it instead of ending with the program's exit code.
bool CrashDialogShown();

class ActionRunFixture : public InstallFlowFixture {
protected:
    void TearDown() override {
        InstallFlowFixture::TearDown();
        if (!m_longFolder.empty()) {
            EXPECT_TRUE(DeleteTreeBeyondPathLimit(m_longFolder)) << m_longFolder;
        }
    }

    std::string packageFolder() const { return JoinPath(workFolder(), "Brovalin"); }

    // A temporary folder whose text (with the final backslash the system adds) has exactly `length`
    // characters; made on disk only when `create`.
    void UseTempFolderOfLength(size_t length, bool create) {
        const std::string base = JoinPath(scratchFolder(), "temp ");
        ASSERT_LT(base.size() + 1, length) << "the scratch folder is too long for this case";
        const std::string path = base + std::string(length - 1 - base.size(), 'x');
        if (create) {
            ASSERT_TRUE(CreateFolders(path)) << path;
            m_longFolder = path;
        }
        UseTempFolder(path);
    }

    // What must not change: taken after the test set up its fault, before the program starts.
    void RememberTheFolders() {
        m_packageBefore = SnapshotTree(packageFolder());
        m_workBefore = ListFolder(workFolder());
        m_tempBefore = TreeOutsideStaging(tempFolder());
    }

    // Starts the program and walks the user's way into the action; for Install with the preselected port.
    void Begin(Action action, std::vector<std::pair<std::string, std::string>> variables = {}) {
        variables.emplace_back("BROVALIN_FIXTURE_LOG", fixtureLog());
        ASSERT_TRUE(Launch(std::move(variables)));
        ASSERT_TRUE(WaitForMainWindow(&m_main));
        switch (action) {
        case Action::Install:
            ASSERT_NO_FATAL_FAILURE(InstallWithThePreselectedPort(m_main, kRadio72mm, &m_port));
            break;
        case Action::Uninstall:
            ASSERT_TRUE(ChooseHeadSize(m_main, kRadio72mm));
            ASSERT_TRUE(uidriver::PostClick(m_main, kUninstallButtonId));
            break;
        case Action::UninstallAll:
            ASSERT_TRUE(uidriver::PostClick(m_main, kUninstallAllButtonId));
            break;
        }
    }

    // Each box in turn, answered; then the end with that exit code, not a crash.
    void ExpectMessagesAndExitCode(const std::vector<std::string>& texts, DWORD exitCode) {
        for (const std::string& text : texts)
            ASSERT_NO_FATAL_FAILURE(ExpectFailureMessage(text));
        ASSERT_NO_FATAL_FAILURE(ExpectExitCode(exitCode));
        EXPECT_FALSE(CrashDialogShown());
    }

    // The progress window reaches its completed state and Finish ends the program with exit code 0.
    // `expectedExitCode` 1: the completed window told of a driver not as the action asked.
    void ExpectCompletionAndFinish(DWORD expectedExitCode = 0) {
        ProgressWatch watch;
        ASSERT_TRUE(WatchRunToCompletion(&watch));
        DWORD exitCode = 99;
        ASSERT_TRUE(FinishAndExit(watch.window, &exitCode));
        EXPECT_EQ(exitCode, expectedExitCode);
        EXPECT_FALSE(CrashDialogShown());
    }

    void ExpectFoldersUntouched() {
        EXPECT_TRUE(SnapshotTree(packageFolder()) == m_packageBefore) << "the package folder changed";
        EXPECT_EQ(ListFolder(workFolder()), m_workBefore);
        EXPECT_TRUE(TreeOutsideStaging(tempFolder()) == m_tempBefore)
            << "something was written in the temporary folder beside the staging folder";
    }

    HWND m_main = nullptr;
    std::string m_port;
    std::string m_longFolder;
    std::vector<std::pair<std::string, std::string>> m_packageBefore;
    std::vector<std::string> m_workBefore;
    std::vector<std::pair<std::string, std::string>> m_tempBefore;
};

} // namespace install
} // namespace e2e
