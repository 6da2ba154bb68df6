// The progress window's completed state says what is true after the batch: the completion text and Finish's
// exit code 0 when the drivers are as the action asked; otherwise, in the same place, which width, which
// batch with its exit code and what to do, and Finish ends the program with exit code 1. A restart the batch
// asks for adds a line. A reinstall counts only when the spooler holds the description file it staged.
#include "tests/e2e/support/ScratchFiles.h"
#include "tests/e2e/support/SystemState.h"
#include "tests/e2e/support/UnattendedSteps.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace e2e {
namespace unattended {
namespace {

const char kCompletionText[] = "Installation / Uninstallation Process Completed \n"
                               "You may need to restart the system for the drivers to work.";
const char kInUseAdvice[] = "may be in use by a printer or a print job: remove the printer (or restart the "
                            "computer), then try again.";

constexpr int kUninstallButtonId = 3;
constexpr int kUninstallAllButtonId = 4;
constexpr DWORD kUninstallAllMs = 60000;

// Reinstall: Install of a width that is installed, answered Yes.
enum class Action { Install, Uninstall, UninstallAll, Reinstall };

// How the package's batch is changed for a case: nothing, or an exit with the code right after its log line
// (before its work), at its end (after its work), or before its work for one width only.
enum class Edit { None, ExitBeforeItsWork, ExitAfterItsWork, ExitBeforeItsWorkFor80mm };

struct WindowOutcome {
    const char* name;
    Action action;
    std::vector<std::string> batches; // the package's batches that are changed
    Edit edit;
    int batchCode;
    std::vector<std::string> installedBefore;
    DWORD finishExitCode;
    std::string text; // what the completed window says
    std::vector<std::string> installedAfter;
};
void PrintTo(const WindowOutcome& outcome, std::ostream* out) {
    *out << outcome.name;
}

const WindowOutcome kWindowOutcomes[] = {
    {"Install0AndInstalled", Action::Install, {"install.bat"}, Edit::None, 0, {}, 0, kCompletionText, {"72"}},
    {"Install0AndNothing",
     Action::Install,
     {"install.bat"},
     Edit::ExitBeforeItsWork,
     0,
     {},
     1,
     "The driver for 72 mm was not installed: install.bat ended with exit code 0 and the driver's files are "
     "not "
     "there. Check the driver package, then try again.",
     {}},
    {"Install5AndNothing",
     Action::Install,
     {"install.bat"},
     Edit::ExitBeforeItsWork,
     5,
     {},
     1,
     "The driver for 72 mm was not installed: install.bat ended with exit code 5 and the driver's files are "
     "not "
     "there. Check the driver package, then try again.",
     {}},
    {"Install3010AndInstalled",
     Action::Install,
     {"install.bat"},
     Edit::ExitAfterItsWork,
     3010,
     {},
     0,
     std::string(kCompletionText) +
         "\nA restart of the computer completes the action (batch exit code 3010).",
     {"72"}},
    {"Uninstall0AndTheDriverLeft",
     Action::Uninstall,
     {"uninstall.bat"},
     Edit::ExitBeforeItsWork,
     0,
     {"72"},
     1,
     std::string(
         "The driver for 72 mm was not removed: uninstall.bat ended with exit code 0 and the driver is "
         "still there. It ") +
         kInUseAdvice,
     {"72"}},
    {"UninstallAllWithOneWidthLeft",
     Action::UninstallAll,
     {"uninstall.bat"},
     Edit::ExitBeforeItsWorkFor80mm,
     0,
     {"56", "80"},
     1,
     std::string(
         "The driver for 80 mm was not removed: uninstall.bat ended with exit code 0 and the driver is "
         "still there. It ") +
         kInUseAdvice,
     {"80"}},
    // A driver in use survives its uninstall, and its description file is not replaced either: the old one
    // stays in the spooler's folder.
    {"ReinstallWithTheOldDriverFileLeft",
     Action::Reinstall,
     {"uninstall.bat", "install.bat"},
     Edit::ExitBeforeItsWork,
     0,
     {"72"},
     1,
     std::string(
         "The driver for 72 mm was not replaced: install.bat ended with exit code 0 but the old driver "
         "is still installed. It ") +
         kInUseAdvice,
     {"72"}},
};

class TruthfulCompletionTest : public UnattendedFixture, public ::testing::WithParamInterface<WindowOutcome> {
protected:
    // Adds `lines` to the package's batch right after its log line, or at its end.
    void EditBatch(const std::string& batch, const std::string& lines, bool atTheEnd) {
        std::string text;
        ASSERT_TRUE(ReadWholeFile(packageFile(batch), &text));
        if (atTheEnd) {
            text += lines;
        } else {
            const size_t logLine = text.find("BROVALIN_FIXTURE_LOG%\" echo");
            ASSERT_NE(logLine, std::string::npos) << batch;
            text.insert(text.find('\n', logLine) + 1, lines);
        }
        ASSERT_TRUE(WriteWholeFile(packageFile(batch), text));
    }

    // Waits for the completed window and reads its text, then presses Finish.
    void ReadCompletedWindowAndFinish(DWORD boundMs, std::string* text, DWORD* exitCode) {
        ProgressWatch watch;
        ASSERT_TRUE(WatchRunToCompletion(&watch, boundMs));
        ASSERT_TRUE(uidriver::ReadText(::GetDlgItem(watch.window, kCompletionTextId), text));
        ASSERT_TRUE(FinishAndExit(watch.window, exitCode));
    }

    // Install of the installed width: Yes to the question, then the port dialog, asked once.
    void Reinstall(HWND main) {
        ASSERT_TRUE(ChooseHeadSize(main, install::kRadio72mm));
        ASSERT_TRUE(uidriver::PostClick(main, install::kInstallButtonId));
        uidriver::MessageBoxInfo question;
        ASSERT_TRUE(WaitForMessageBox(&question));
        ASSERT_EQ(question.text, install::kReinstallQuestion);
        ASSERT_TRUE(AnswerMessageBox(question, IDYES));
        HWND portDialog = nullptr;
        ASSERT_TRUE(WaitForDialogWith(install::kPortComboId, &portDialog));
        ASSERT_TRUE(uidriver::PostClick(portDialog, IDOK));
    }
};

TEST_P(TruthfulCompletionTest, SaysWhatIsTrueAndFinishEndsWithItsCode) {
    const WindowOutcome& outcome = GetParam();
    for (const std::string& mm : outcome.installedBefore) {
        ASSERT_NO_FATAL_FAILURE(PlaceInstalledDriver(mm));
    }
    const std::string exit = "exit /b " + std::to_string(outcome.batchCode) + "\n";
    for (const std::string& batch : outcome.batches) {
        if (outcome.edit == Edit::ExitBeforeItsWork) {
            ASSERT_NO_FATAL_FAILURE(EditBatch(batch, exit, false));
        } else if (outcome.edit == Edit::ExitAfterItsWork) {
            ASSERT_NO_FATAL_FAILURE(EditBatch(batch, exit, true));
        } else if (outcome.edit == Edit::ExitBeforeItsWorkFor80mm) {
            ASSERT_NO_FATAL_FAILURE(EditBatch(batch, "if \"#MM#\"==\"80\" " + exit, false));
        }
    }

    HWND main = nullptr;
    ASSERT_TRUE(StartProgram(&main));
    switch (outcome.action) {
    case Action::Install: {
        std::string port;
        ASSERT_NO_FATAL_FAILURE(InstallWithThePreselectedPort(main, install::kRadio72mm, &port));
        break;
    }
    case Action::Uninstall:
        ASSERT_TRUE(ChooseHeadSize(main, install::kRadio72mm));
        ASSERT_TRUE(uidriver::PostClick(main, kUninstallButtonId));
        break;
    case Action::UninstallAll:
        ASSERT_TRUE(uidriver::PostClick(main, kUninstallAllButtonId));
        break;
    case Action::Reinstall:
        ASSERT_NO_FATAL_FAILURE(Reinstall(main));
        break;
    }

    std::string text;
    DWORD exitCode = 99;
    ASSERT_NO_FATAL_FAILURE(ReadCompletedWindowAndFinish(kUninstallAllMs, &text, &exitCode));
    EXPECT_EQ(text, outcome.text);
    EXPECT_EQ(exitCode, outcome.finishExitCode);
    EXPECT_EQ(InstalledWidths(), outcome.installedAfter);
}

INSTANTIATE_TEST_SUITE_P(BatchCodesAndEffects, TruthfulCompletionTest, ::testing::ValuesIn(kWindowOutcomes),
                         [](const ::testing::TestParamInfo<WindowOutcome>& row) {
                             return std::string(row.param.name);
                         });

} // namespace
} // namespace unattended
} // namespace e2e
