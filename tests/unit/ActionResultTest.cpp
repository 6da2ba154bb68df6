// What each action hands back to the front end: how it ended, whether the main window is left for good, the
// batches it ran and the check of the drivers afterwards, with the texts that tell the check; and what the
// user was shown.
#include "core/sequences/DriverCheck.h"
#include "tests/unit/SequenceFixture.h"

#include <cstring>
#include <functional>

namespace {

using Lines = std::vector<std::string>;

// Goes into CompletionText as the text already in the completed window. The restart rows expect it
// back with a further line appended, so it has no newline of its own at the end.
const char kCompletedText[] = "Installation / Uninstallation Process Completed \n"
                              "You may need to restart the system for the drivers to work.";

// Base of the three suites below, free of any row type so that the tables can name it in their
// `prepare` functions before those suites are declared. A row's lambda is no member of the
// fixture, so whatever it touches has to be public here.
class ActionResults : public SequenceFixture {
public:
    // The table rows script the fakes through these.
    using SequenceFixture::InstallDriver;
    using SequenceFixture::selectedHeadSize;
    using SequenceFixture::system;
    using SequenceFixture::transcript;
    using SequenceFixture::ui;
    using SequenceFixture::UseTempFolderOfLength;

    // Runs before a row's `prepare`, so a row can override these defaults: one resets the head
    // size, another replaces the port answers with a cancelled dialog. Head size 3 is the 72 mm
    // width that the expected texts name.
    void SetUp() override {
        SequenceFixture::SetUp();
        selectedHeadSize = 3;
        ui.portAnswers.assign(2, std::string("USB002"));
    }

    // A batch that does `effect` to the system when it starts, and ends with `exitCode`.
    void Batch(unsigned long exitCode, std::function<void()> effect = nullptr) {
        // Appends to a queue that the run takes from in order, so the first call scripts the first
        // batch started. Rows rely on a batch beyond the end of the queue ending with exit code 0
        // and changing nothing.
        FakeBatch batch;
        batch.exitCode = exitCode;
        batch.onStart = std::move(effect);
        system.batches.push_back(batch);
    }
    // Only builds the effect; the file appears when the batch starts. The strings are captured by
    // value because they must outlive this call. The default content is a placeholder that
    // suffices for the first-install rows; a reinstall is judged by the content, so that test
    // writes the staged file's own.
    std::function<void()> Installs(const std::string& mm, const std::string& content = "new") {
        return [this, mm, content] { system.AddFile(SpoolerFile(mm), content); };
    }
    // The 80 mm row also queues this for widths it never installed, so it has to do nothing when
    // the file is absent.
    std::function<void()> Removes(const std::string& mm) {
        return [this, mm] { system.DeleteFromDisk(SpoolerFile(mm)); };
    }
};

// One way for an action to end without reaching its completed window: what to run, how to set the
// fakes up for it, and what the result and the user's screen must then show.
struct EndCase {
    const char* what;
    DriverSequences::Action run;
    // May be null when the defaults from SetUp already produce the case; the test checks before
    // calling.
    std::function<void(ActionResults&)> prepare;
    ActionStatus status;
    std::string shown; // the one message or question the user was shown; empty: none
    // Cannot be derived from the status: Failed comes with false when the spooler is stopped but
    // with true when a template is missing, and NothingToDo also occurs with both.
    bool endsRun;
};
// googletest prints the row with this when a test fails. The suite has no name generator, so its
// tests are numbered and this label is what tells the rows apart.
std::ostream& operator<<(std::ostream& out, const EndCase& row) {
    return out << row.what;
}
// The install rows follow the order in which the action can stop. Up to the guard the main window
// stays, except after a declined reinstall; from the temporary folder onwards a failure leaves it
// for good.
const EndCase kEndCases[] = {
    {"install, no width selected", &DriverSequences::OnInstall,
     [](ActionResults& t) { t.selectedHeadSize.reset(); }, ActionStatus::Cancelled,
     "Please select a printer from the list", false},
    {"install, reinstall declined", &DriverSequences::OnInstall,
     [](ActionResults& t) { t.InstallDriver("72"); }, ActionStatus::NothingToDo,
     "Driver for this printer is already installed.\nDo you want to reinstall the driver?", true},
    {"install, spooler stopped", &DriverSequences::OnInstall,
     [](ActionResults& t) { t.system.portListStatus = PortListStatus::SpoolerNotRunning; },
     ActionStatus::Failed, "The Print Spooler service is not running. Start it and try again.", false},
    {"install, port dialog cancelled", &DriverSequences::OnInstall,
     [](ActionResults& t) { t.ui.portAnswers.assign(1, std::nullopt); }, ActionStatus::Cancelled, "", false},
    {"install, another installation", &DriverSequences::OnInstall,
     [](ActionResults& t) { t.system.guardHeldElsewhere = true; }, ActionStatus::Busy,
     "Another installation is in progress. Please wait until it has finished.", false},
    {"install, guard taken by another account", &DriverSequences::OnInstall,
     [](ActionResults& t) { t.system.guardSquatted = true; }, ActionStatus::BlockedByOtherAccount,
     "Installation is blocked by a program of another user account. Restart the computer and try again.",
     false},
    {"install, temporary folder too long", &DriverSequences::OnInstall,
     [](ActionResults& t) { t.UseTempFolderOfLength(250); }, ActionStatus::Failed,
     "The TEMP path is too long for installation", true},
    {"install, staging folder cannot be made", &DriverSequences::OnInstall,
     [](ActionResults& t) { t.system.tempFolder = "C:\\Gone\\"; }, ActionStatus::Failed,
     "Cannot create temporary folder in the TEMP path for installation", true},
    {"install, template missing", &DriverSequences::OnInstall,
     [](ActionResults& t) { t.system.DeleteFromDisk("Brovalin\\Brovalin.ini"); }, ActionStatus::Failed,
     "Unable to open file", true},
    {"install, staged file written short", &DriverSequences::OnInstall,
     [](ActionResults& t) { t.system.writeLimit[t.system.Key("C:\\Temp\\Brovalin\\Brovalin72mm.inf")] = 3; },
     ActionStatus::Failed, "Unable to write file C:\\Temp\\Brovalin\\Brovalin72mm.inf", true},
    {"install, module not copied", &DriverSequences::OnInstall,
     [](ActionResults& t) {
         // Key puts the path into the form the fake system compares. The expected message below
         // still shows the doubled backslash after Temp, because it quotes the path as the program
         // built it.
         t.system.failingCopies.insert(t.system.Key("C:\\Temp\\Brovalin\\X86\\pelvanto72mm.dll"));
     },
     ActionStatus::Failed,
     "Unable to copy file Brovalin\\win7\\X86\\pelvanto.dll to C:\\Temp\\\\Brovalin\\X86\\pelvanto72mm.dll",
     true},
    {"install, batch cannot be started", &DriverSequences::OnInstall,
     [](ActionResults& t) {
         // Built by hand because Batch() sets just an exit code and an effect, and a batch that
         // never starts has neither.
         FakeBatch batch;
         batch.failsToStart = true;
         t.system.batches.push_back(batch);
     },
     ActionStatus::Failed, "Unable to execute install.bat. Please contact vendor", true},
    {"uninstall, width not installed", &DriverSequences::OnUninstall, nullptr, ActionStatus::NothingToDo,
     "The driver for this printhead size is not installed", false},
    {"uninstall, package batch missing", &DriverSequences::OnUninstall,
     [](ActionResults& t) {
         // The driver has to be there first; without it the action would end with NothingToDo, as
         // in the row above, before it needed the package's batch.
         t.InstallDriver("72");
         t.system.DeleteFromDisk("Brovalin\\uninstall.bat");
     },
     ActionStatus::Failed, "Unable to open file", true},
    {"uninstall all, staged batch gone in pass four", &DriverSequences::OnUninstallAll,
     [](ActionResults& t) {
         // Deletes the staged batch in the middle of the run. The left side of && is tested first,
         // so only openings of this one file are counted, and == 5 makes the deletion happen once.
         // The count lives in the stored lambda, hence `mutable`. It counts openings, not passes:
         // the fifth opening falls in the fourth pass, so an added or dropped opening in the
         // program shifts the row to another pass.
         t.transcript.onLine = [&t, checks = 0](const std::string& line) mutable {
             if (line == "open read C:\\Temp\\Brovalin\\uninstall.bat" && ++checks == 5)
                 t.system.DeleteFromDisk("C:\\Temp\\Brovalin\\uninstall.bat");
         };
     },
     ActionStatus::Failed, "Could not find uninstall.bat. Please contact vendor", true},
};

// A suite class of its own, because a TEST_P runs for every row instantiated for its class and the
// class fixes the row type.
class ActionEnd : public ActionResults, public ::testing::WithParamInterface<EndCase> {};

// Every way an action ends today short of its completed window, as the result tells it: the front end ends
// the program (1 after a failure, 0 after a declined reinstall) only where the main window is left for good.
TEST_P(ActionEnd, IsToldInTheResult) {
    const EndCase& c = GetParam();
    // Calling an empty std::function would throw, and the row for a width that is not installed
    // has none.
    if (c.prepare)
        c.prepare(*this);
    EXPECT_EQ(Run(c.run), c.status);
    EXPECT_EQ(actionResult.endsRun, c.endsRun);
    // Collects messages first and questions after them, each without its kind: "message Unable to
    // open file" loses 8 characters and leaves "Unable to open file". The order between the two
    // kinds is lost, which does not matter while a row expects one text at most.
    Lines shown;
    for (const char* kind : {"message ", "question "})
        for (const std::string& line : transcript.Only(kind))
            shown.push_back(line.substr(std::strlen(kind)));
    // An empty `shown` stands for an empty list, not for a list holding one empty text, so a
    // message that appears unexpectedly fails the row.
    EXPECT_EQ(shown, c.shown.empty() ? Lines{} : Lines{c.shown});
    // The guard is let go whatever the end.
    EXPECT_FALSE(system.guardHeld);
}

INSTANTIATE_TEST_SUITE_P(Ends, ActionEnd, ::testing::ValuesIn(kEndCases));

// The log quotes each path as the batch was started with it: two backslashes after Temp for
// install.bat, one for uninstall.bat. Both constants must stay above kCheckCases, whose rows read
// them while the file's globals are initialised in order of definition.
const std::string kInstall72 = "batch C:\\Temp\\\\Brovalin\\install.bat for 72 mm";
const std::string kUninstall72 = "batch C:\\Temp\\Brovalin\\uninstall.bat for 72 mm";

// One combination of a batch's exit code and what it left on the system, for actions that run to
// the end. `prepare` must be set in every row here, since the test calls it without a check.
struct CheckCase {
    const char* what;
    DriverSequences::Action run;
    std::function<void(ActionResults&)> prepare;
    // Independent of the log lines: a driver waiting for a restart holds and still has a line,
    // while exit code 5 with the driver installed does not hold and has none.
    bool holds;
    std::string windowText; // empty: the template's text stands
    // One line for each finding, in the order found. A width that ended as wanted gives none.
    Lines logLines;
};
std::ostream& operator<<(std::ostream& out, const CheckCase& row) {
    return out << row.what;
}
// Exit code and effect are judged together. Code 0 without the effect is a failure; code 5 is one
// even with the effect, though with a different text; 3010 and 1641, the Windows Installer codes
// for a restart, hold in either case and add a line about the restart to the window.
const CheckCase kCheckCases[] = {
    {"install, 0 and installed",
     &DriverSequences::OnInstall,
     [](ActionResults& t) { t.Batch(0, t.Installs("72")); },
     true,
     "",
     {}},
    {"install, 0 and nothing",
     &DriverSequences::OnInstall,
     [](ActionResults& t) { t.Batch(0); },
     false,
     "The driver for 72 mm was not installed: install.bat ended with exit code 0 and the driver's files are "
     "not there. Check the driver package, then try again.",
     {kInstall72 + " ended with exit code 0 but the driver for 72 mm is not installed"}},
    {"install, 5 and nothing",
     &DriverSequences::OnInstall,
     [](ActionResults& t) { t.Batch(5); },
     false,
     "The driver for 72 mm was not installed: install.bat ended with exit code 5 and the driver's files are "
     "not there. Check the driver package, then try again.",
     {kInstall72 + " ended with exit code 5 but the driver for 72 mm is not installed"}},
    {"install, 5 and installed",
     &DriverSequences::OnInstall,
     [](ActionResults& t) { t.Batch(5, t.Installs("72")); },
     false,
     "install.bat ended with exit code 5 for 72 mm: the driver package reported a failure. Check the driver "
     "package, then try again.",
     {}},
    {"install, 3010 and installed",
     &DriverSequences::OnInstall,
     [](ActionResults& t) { t.Batch(3010, t.Installs("72")); },
     true,
     std::string(kCompletedText) + "\nA restart of the computer completes the action (batch exit code 3010).",
     {}},
    {"uninstall, 0 and driver left",
     &DriverSequences::OnUninstall,
     [](ActionResults& t) {
         t.InstallDriver("72");
         t.Batch(0);
     },
     false,
     "The driver for 72 mm was not removed: uninstall.bat ended with exit code 0 and the driver is still "
     "there. It may be in use by a printer or a print job: remove the printer (or restart the computer), "
     "then try again.",
     {kUninstall72 + " ended with exit code 0 but the driver for 72 mm is still installed: most often a "
                     "printer that uses it, or a print job, keeps it in use; remove the printer (or restart "
                     "the computer) and uninstall again"}},
    {"uninstall all, 80 mm left",
     &DriverSequences::OnUninstallAll,
     [](ActionResults& t) {
         // Two installed widths, so that one can be removed and the other left: the finding must
         // name 80 mm alone.
         t.InstallDriver("56");
         t.InstallDriver("80");
         // Uninstall All takes the widths in the order 48, 54, 56, 72, 80, 104. These four batches
         // cover the first four, and the third removes the 56 mm driver. The fifth, for 80 mm, is
         // not queued, so it ends with 0 and removes nothing. 104 mm was never installed and gives
         // no finding.
         for (const char* mm : {"48", "54", "56", "72"})
             t.Batch(0, t.Removes(mm));
     },
     false,
     "The driver for 80 mm was not removed: uninstall.bat ended with exit code 0 and the driver is still "
     "there. It may be in use by a printer or a print job: remove the printer (or restart the computer), "
     "then try again.",
     {"batch C:\\Temp\\Brovalin\\uninstall.bat for 80 mm ended with exit code 0 but the driver for 80 mm is "
      "still installed: most often a printer that uses it, or a print job, keeps it in use; remove the "
      "printer (or restart the computer) and uninstall again"}},
    {"uninstall all, two widths left",
     &DriverSequences::OnUninstallAll,
     [](ActionResults& t) {
         // No batch is queued, so all of them end with 0 and remove nothing. Equal codes let the
         // window join both widths in one sentence with "each time", while the log keeps a line
         // for each.
         t.InstallDriver("48");
         t.InstallDriver("104");
     },
     false,
     "The drivers for 48 mm and 104 mm were not removed: uninstall.bat ended with exit code 0 each time, and "
     "the drivers are still there. They may be in use by a printer or a print job: remove the printer (or "
     "restart the computer), then try again.",
     {"batch C:\\Temp\\Brovalin\\uninstall.bat for 48 mm ended with exit code 0 but the driver for 48 mm is "
      "still installed: most often a printer that uses it, or a print job, keeps it in use; remove the "
      "printer (or restart the computer) and uninstall again",
      "batch C:\\Temp\\Brovalin\\uninstall.bat for 104 mm ended with exit code 0 but the driver for 104 mm "
      "is still installed: most often a printer that uses it, or a print job, keeps it in use; remove the "
      "printer (or restart the computer) and uninstall again"}},
    {"uninstall all, two widths left by batches that ended differently",
     &DriverSequences::OnUninstallAll,
     [](ActionResults& t) {
         t.InstallDriver("48");
         t.InstallDriver("104");
         // Five batches with code 0 use up 48 to 80 mm, so the 5 queued after them goes to the
         // sixth width, 104 mm. With unequal codes the window has to name the code of each width.
         for (int pass = 0; pass < 5; ++pass)
             t.Batch(0);
         t.Batch(5);
     },
     false,
     "The drivers for 48 mm and 104 mm were not removed: uninstall.bat ended with exit code 0 for 48 mm and "
     "uninstall.bat ended with exit code 5 for 104 mm, and the drivers are still there. They may be in use "
     "by a "
     "printer or a print job: remove the printer (or restart the computer), then try again.",
     {"batch C:\\Temp\\Brovalin\\uninstall.bat for 48 mm ended with exit code 0 but the driver for 48 mm is "
      "still installed: most often a printer that uses it, or a print job, keeps it in use; remove the "
      "printer (or restart the computer) and uninstall again",
      "batch C:\\Temp\\Brovalin\\uninstall.bat for 104 mm ended with exit code 5 but the driver for 104 mm "
      "is still installed: most often a printer that uses it, or a print job, keeps it in use; remove the "
      "printer (or restart the computer) and uninstall again"}},
    // A batch that asked for a restart leaves the file in use to the restart: pending, not failed.
    {"uninstall, 3010 and the driver still there",
     &DriverSequences::OnUninstall,
     [](ActionResults& t) {
         // Same leftover driver as in the row with exit code 0; the code alone turns the failure
         // into a pending removal.
         t.InstallDriver("72");
         t.Batch(3010);
     },
     true,
     std::string(kCompletedText) + "\nA restart of the computer completes the action (batch exit code 3010); "
                                   "until then the driver for 72 mm stays installed.",
     {"batch C:\\Temp\\Brovalin\\uninstall.bat for 72 mm ended with exit code 3010: a restart of the "
      "computer "
      "completes it; the driver for 72 mm stays installed until then (in use); /status tells afterwards"}},
    {"reinstall, uninstall half 1641 and the old driver still there",
     &DriverSequences::OnInstall,
     [](ActionResults& t) {
         // The Yes accepts the reinstall, which runs two batches: 1641 goes to the uninstall and 0
         // to the install. The restart asked for by the first must still be told although the last
         // code was 0; with 0 from both, the old driver would count as not replaced.
         t.InstallDriver("72");
         t.ui.questionAnswers = {MessageAnswer::Yes};
         t.Batch(1641);
         t.Batch(0);
     },
     true,
     std::string(kCompletedText) + "\nA restart of the computer completes the action (batch exit code 1641); "
                                   "until then the old driver for 72 mm stays installed.",
     {"batch C:\\Temp\\Brovalin\\uninstall.bat for 72 mm ended with exit code 1641: a restart of the "
      "computer "
      "completes it; the old driver for 72 mm stays installed until then (in use); /status tells "
      "afterwards"}},
    {"install, 3010 and the driver not there yet",
     &DriverSequences::OnInstall,
     [](ActionResults& t) { t.Batch(3010); },
     true,
     std::string(kCompletedText) + "\nA restart of the computer completes the action (batch exit code 3010); "
                                   "until then the driver for 72 mm is not installed.",
     {"batch C:\\Temp\\\\Brovalin\\install.bat for 72 mm ended with exit code 3010: a restart of the "
      "computer "
      "completes it; the driver for 72 mm is not installed until then; /status tells afterwards"}},
    // Over Uninstall All only the width whose batch asked for the restart waits for it.
    {"uninstall all, one width pending, one failed",
     &DriverSequences::OnUninstallAll,
     [](ActionResults& t) {
         // 48 mm gets the 3010 and is pending; 104 mm gets the unqueued 0 and has failed. One
         // failure is enough for the check not to hold, and the window then tells just that one,
         // while the log has both widths.
         t.InstallDriver("48");
         t.InstallDriver("104");
         t.Batch(3010);
     },
     false,
     "The driver for 104 mm was not removed: uninstall.bat ended with exit code 0 and the driver is still "
     "there. It may be in use by a printer or a print job: remove the printer (or restart the computer), "
     "then try again.",
     {"batch C:\\Temp\\Brovalin\\uninstall.bat for 48 mm ended with exit code 3010: a restart of the "
      "computer "
      "completes it; the driver for 48 mm stays installed until then (in use); /status tells afterwards",
      "batch C:\\Temp\\Brovalin\\uninstall.bat for 104 mm ended with exit code 0 but the driver for 104 mm "
      "is still installed: most often a printer that uses it, or a print job, keeps it in use; remove the "
      "printer (or restart the computer) and uninstall again"}},
};

class ActionCheck : public ActionResults, public ::testing::WithParamInterface<CheckCase> {};

// The completed window and the unattended log tell the same finding from the batch's code and its effect.
TEST_P(ActionCheck, TellsWhatIsTrueAfterTheBatch) {
    const CheckCase& c = GetParam();
    c.prepare(*this);
    // Done means that the action ran to its end, not that the drivers are as wanted: rows whose
    // check fails expect it too. Stops here otherwise, as the check would tell nothing.
    ASSERT_EQ(Run(c.run), ActionStatus::Done);
    const DriverCheck& check = actionResult.check;
    EXPECT_EQ(check.Holds(), c.holds);
    EXPECT_EQ(CompletionText(check, kCompletedText), c.windowText);
    Lines logLines;
    for (const WidthFinding& finding : check.findings)
        logLines.push_back(FindingLogLine(finding));
    EXPECT_EQ(logLines, c.logLines);
    // The drivers are probed after the batch, before the window completes.
    EXPECT_LT(IndexOf("wait"), IndexOf("progress 100"));
    // The progress bar ends full even when the check found a failure.
    EXPECT_EQ(transcript.Positions().back(), 100);
}

INSTANTIATE_TEST_SUITE_P(Checks, ActionCheck, ::testing::ValuesIn(kCheckCases));

// The reinstall counts as done only when the spooler holds the description file this run staged: an old one
// that the uninstall could not remove (a printer uses it) and the install could not replace is told as such.
class Reinstall : public ActionResults, public ::testing::WithParamInterface<bool> {};

// Runs the same reinstall twice, with both batches ending with 0 each time. What differs is
// whether the install batch puts the new description file in place, so the file's content alone
// decides the verdict.
TEST_P(Reinstall, IsJudgedByTheNewDescriptionFile) {
    const bool installReplacesIt = GetParam();
    // Known content that differs from what this run stages. Were the two equal, an old file left
    // in place would pass for the new one.
    system.AddFile(SpoolerFile("72"), "*ModelName: \"an old driver\"\r\n");
    ui.questionAnswers = {MessageAnswer::Yes};
    Batch(0); // the uninstall batch cannot remove a driver in use
    // Without this second entry the install batch still runs and ends with 0, but leaves the old
    // file alone.
    if (installReplacesIt)
        Batch(0, [this] {
            // Read when the batch starts, because the file is staged during Run and does not exist
            // yet while the batch is being queued.
            system.AddFile(SpoolerFile("72"), system.Content("C:\\Temp\\Brovalin\\Brovalin72mm.gpd"));
        });
    ASSERT_EQ(Run(&DriverSequences::OnInstall), ActionStatus::Done);
    // Asked once: the install follows the uninstall whatever it left.
    EXPECT_EQ(transcript.Only("question ").size(), 1u);
    // Uninstall and install both ran, so the finding below is about a completed reinstall and not
    // one broken off halfway.
    EXPECT_EQ(BatchStarts().size(), 2u);
    const DriverCheck& check = actionResult.check;
    if (installReplacesIt) {
        EXPECT_TRUE(check.Holds());
        return;
    }
    // Must stop the test on a mismatch, since findings[0] is read below.
    ASSERT_EQ(check.findings.size(), 1u);
    EXPECT_EQ(
        CompletionText(check, kCompletedText),
        "The driver for 72 mm was not replaced: install.bat ended with exit code 0 but the old driver is "
        "still installed. It may be in use by a printer or a print job: remove the printer (or restart the "
        "computer), then try again.");
    // The one finding names install.bat, the batch that should have replaced the file, although
    // the uninstall batch left it there first.
    EXPECT_EQ(
        FindingLogLine(check.findings[0]),
        "batch C:\\Temp\\\\Brovalin\\install.bat for 72 mm ended with exit code 0 but the old driver for "
        "72 mm is still installed: the spooler's description file is not the one this run staged; most "
        "often a printer that uses it, or a print job, keeps it in use; remove the printer (or restart the "
        "computer) and install again");
}

INSTANTIATE_TEST_SUITE_P(OldFileLeftOrReplaced, Reinstall, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& row) {
                             // Replaces the default number in the test's name; googletest accepts
                             // just letters, digits and underscores here.
                             return std::string(row.param ? "NewFileInstalled" : "OldFileLeftInPlace");
                         });

} // namespace
