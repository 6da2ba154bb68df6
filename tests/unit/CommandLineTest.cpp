// The unattended command line: reading the switches.
#include "core/unattended/ReadArguments.h"
#include "core/unattended/UnattendedRequest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Arguments = std::vector<std::string>;

// Spells a row for the failure messages. The brackets keep empty arguments and stray blanks
// visible: /install followed by a 72 with a blank before it shows as [/install][ 72].
std::string Show(const Arguments& arguments) {
    std::string shown;
    for (const std::string& argument : arguments)
        shown += "[" + argument + "]";
    return shown;
}

// --- Reading the switches

struct ValidCase {
    // The line already split into words, without the program's name in front.
    Arguments arguments;
    UnattendedAction action;
    // Index of the width, not millimetres: 48, 54, 56, 72, 80 and 104 give 0 to 5. It is -1 both
    // for no width and for all widths, so the action has to tell which is meant.
    int headSize;
    // USB001 is the default and is filled in even for actions that take no port.
    const char* port;
    UnattendedUi ui;
    const char* logPath;
};

// Short names for the table's last columns. Passive is also what a line without /quiet or /passive
// gets.
constexpr auto kPassive = UnattendedUi::Passive;
constexpr auto kQuiet = UnattendedUi::Quiet;

// A line of words without a switch is valid and asks for no action. Switches start with / or -,
// ignore case, and an option may come before the action; the word all ignores case too. Values are
// handed on as typed: a port of exactly 20 characters is still taken, and a log name keeps its
// blanks and its bytes above 127.
TEST(ParseCommandLine, AcceptedCommandLines) {
    const ValidCase cases[] = {
        {{}, UnattendedAction::None, -1, "USB001", kPassive, ""},
        {{"shortcut-word", "C:\\x", ""}, UnattendedAction::None, -1, "USB001", kPassive, ""},
        {{"/install", "48"}, UnattendedAction::Install, 0, "USB001", kPassive, ""},
        {{"/install", "54"}, UnattendedAction::Install, 1, "USB001", kPassive, ""},
        {{"/install", "56"}, UnattendedAction::Install, 2, "USB001", kPassive, ""},
        {{"/install", "72"}, UnattendedAction::Install, 3, "USB001", kPassive, ""},
        {{"/install", "80"}, UnattendedAction::Install, 4, "USB001", kPassive, ""},
        {{"/install", "104"}, UnattendedAction::Install, 5, "USB001", kPassive, ""},
        {{"-INSTALL", "72", "-Port", "LPT1:", "/QUIET"}, UnattendedAction::Install, 3, "LPT1:", kQuiet, ""},
        {{"/install", "80", "/port", "\\\\SERVER\\PRINTER"},
         UnattendedAction::Install,
         4,
         "\\\\SERVER\\PRINTER",
         kPassive,
         ""},
        {{"/port", "IP_10.0.0.5", "/install", "56"},
         UnattendedAction::Install,
         2,
         "IP_10.0.0.5",
         kPassive,
         ""},
        {{"/install", "72", "/port", "12345678901234567890"},
         UnattendedAction::Install,
         3,
         "12345678901234567890",
         kPassive,
         ""},
        {{"/install", "72", "/passive", "/log", "C:\\My logs\\a.log"},
         UnattendedAction::Install,
         3,
         "USB001",
         kPassive,
         "C:\\My logs\\a.log"},
        {{"/uninstall", "104", "/quiet"}, UnattendedAction::Uninstall, 5, "USB001", kQuiet, ""},
        {{"/uninstall", "all"}, UnattendedAction::UninstallAll, -1, "USB001", kPassive, ""},
        {{"/Uninstall", "ALL", "/log", "u.log"},
         UnattendedAction::UninstallAll,
         -1,
         "USB001",
         kPassive,
         "u.log"},
        {{"/status", "54"}, UnattendedAction::Status, 1, "USB001", kPassive, ""},
        {{"-status", "48", "-quiet", "-log", ".\\-s.log"},
         UnattendedAction::Status,
         0,
         "USB001",
         kQuiet,
         ".\\-s.log"},
        {{"/log", "\xC4rger.log", "/install", "72"},
         UnattendedAction::Install,
         3,
         "USB001",
         kPassive,
         "\xC4rger.log"},
        // Help without an action wins over everything else, valid or not; only /quiet still counts.
        {{"/?"}, UnattendedAction::Help, -1, "USB001", kPassive, ""},
        {{"-HELP"}, UnattendedAction::Help, -1, "USB001", kPassive, ""},
        {{"/bogus", "/?", "/quiet"}, UnattendedAction::Help, -1, "USB001", kQuiet, ""},
        {{"/quiet", "/help"}, UnattendedAction::Help, -1, "USB001", kQuiet, ""},
    };
    for (const ValidCase& test : cases) {
        const UnattendedRequest request = ParseCommandLine(test.arguments);
        SCOPED_TRACE(Show(test.arguments));
        // A valid line has an empty problem, so both are checked; on a failure the parser's own
        // reason is printed with it.
        EXPECT_TRUE(request.valid) << request.problem;
        EXPECT_EQ(request.problem, "");
        EXPECT_EQ(request.action, test.action);
        EXPECT_EQ(request.headSize, test.headSize);
        EXPECT_EQ(request.port, test.port);
        EXPECT_EQ(request.ui, test.ui);
        EXPECT_EQ(request.logPath, test.logPath);
    }
}

struct InvalidCase {
    Arguments arguments;
    std::string problem;      // the whole problem text
    // The default lets a row stop after the problem text when no log name is expected.
    std::string logPath = ""; // the first /log whose value parses: the refusal is logged there
};

// Shared by the last three rows of the table below. The second of them also has the bad width
// 72mm, so this text must win over the complaint about the width.
const char kHelpBesideAction[] = "/? and /help go alone (or with options only), not with /install, "
                                 "/uninstall or /status: nothing was done";

// The rows pin both the rules and which complaint wins. A switch where a value is due is not
// swallowed as the value: /install /quiet reports a missing width. A second dash is part of the
// name, so --install is unknown, and a value joined with : or = is not split from its switch.
// Widths must match to the character, so 072 fails.
TEST(ParseCommandLine, RefusedCommandLinesSayWhy) {
    // One character more than the 259 allowed. The /log row uses it as it is, the /package row
    // puts it inside a longer path.
    const std::string longPath(260, 'x');
    // Unknown switches and bad versions are quoted up to 60 characters and then end in three dots:
    // a slash with 100 q comes back as the slash and 59 q, and 65 digits as 60. A port with
    // forbidden characters is not quoted at all, so the line end in one of them does not get into
    // the message.
    const InvalidCase cases[] = {
        {{"/install"}, "/install needs a print-head width"},
        {{"/install", "/quiet"}, "/install needs a print-head width"},
        {{"/uninstall", "-quiet"}, "/uninstall needs a print-head width or all"},
        {{"/status"}, "/status needs a print-head width or all"},
        {{"/install", "72mm"}, "\"72mm\" is not a print-head width: use 48, 54, 56, 72, 80 or 104"},
        {{"/install", "0"}, "\"0\" is not a print-head width: use 48, 54, 56, 72, 80 or 104"},
        {{"/install", ""}, "\"\" is not a print-head width: use 48, 54, 56, 72, 80 or 104"},
        {{"/install", "072"}, "\"072\" is not a print-head width: use 48, 54, 56, 72, 80 or 104"},
        {{"/install", " 72"}, "\" 72\" is not a print-head width: use 48, 54, 56, 72, 80 or 104"},
        {{"/install", "all"}, "\"all\" is not a print-head width: use 48, 54, 56, 72, 80 or 104"},
        {{"/status", "al"}, "\"al\" is not a print-head width: use 48, 54, 56, 72, 80 or 104 (or all)"},
        {{"/uninstall", "alle"},
         "\"alle\" is not a print-head width: use 48, 54, 56, 72, 80 or 104 (or all)"},
        {{"/install", "72", "/port"}, "/port needs a port name"},
        {{"/install", "72", "/port", ""}, "The port name is empty"},
        {{"/install", "72", "/port", "123456789012345678901"},
         "The port name \"123456789012345678901\" is longer than 20 characters"},
        {{"/install", "72", "/port", "USB001 & calc"},
         "The port name contains characters that are not allowed"},
        {{"/install", "72", "/port", "LPT1:\r\nx"}, "The port name contains characters that are not allowed"},
        {{"/install", "72", "/port", "%TEMP%"}, "The port name contains characters that are not allowed"},
        {{"/install", "72", "/log"}, "/log needs a file name"},
        {{"/install", "72", "/log", ""}, "The log file name is empty"},
        {{"/install", "72", "/log", longPath}, "The log file name is longer than 259 characters"},
        {{"/install", "72", "/uninstall", "54"}, "Only one of /install, /uninstall and /status can be given"},
        {{"/status", "72", "/uninstall", "all"}, "Only one of /install, /uninstall and /status can be given"},
        {{"/install", "72", "-INSTALL", "54"}, "/install is given twice"},
        {{"/install", "72", "/quiet", "/quiet"}, "/quiet is given twice"},
        {{"/install", "72", "/log", "a", "/log", "b"}, "/log is given twice", "a"},
        {{"/uninstall", "72", "/port", "LPT1:"}, "/port goes only with /install"},
        {{"/status", "72", "/port", "LPT1:"}, "/port goes only with /install"},
        {{"/quiet"}, "/quiet needs an action: /install, /uninstall or /status"},
        {{"/passive"}, "/passive needs an action: /install, /uninstall or /status"},
        {{"/log", "a.log"}, "/log needs an action: /install, /uninstall or /status", "a.log"},
        {{"/port", "LPT1:"}, "/port needs an action: /install, /uninstall or /status"},
        {{"/install", "72", "/quiet", "/passive"}, "/quiet and /passive cannot be given together"},
        {{"/install", "72", "/x"}, "Unknown switch \"/x\""},
        {{"--install", "72"}, "Unknown switch \"--install\""},
        {{"/log:a.log", "/install", "72"}, "Unknown switch \"/log:a.log\""},
        {{"/install=72"}, "Unknown switch \"/install=72\""},
        {{"/"}, "Unknown switch \"/\""},
        {{"-"}, "Unknown switch \"-\""},
        {{"/" + std::string(100, 'q')}, "Unknown switch \"/" + std::string(59, 'q') + "...\""},
        // A stray word beside a switch: what an unquoted path with blanks leaves behind.
        {{"/port", "USB", "002", "/install", "72", "/log", "C:\\My", "Deploy", "Folder\\b.log"},
         "Unexpected word \"002\": put a value with blanks in quotes, and nothing but switches and their "
         "values",
         "C:\\My"},
        {{"/install", "72", "/log", "C:\\My", "Deploy\\b.log"},
         "Unexpected word \"Deploy\\b.log\": put a value with blanks in quotes, and nothing but switches and "
         "their values",
         "C:\\My"},
        {{"shortcut-word", "/install", "72"},
         "Unexpected word \"shortcut-word\": put a value with blanks in quotes, and nothing but switches and "
         "their "
         "values"},
        {{"/install", "72", ""},
         "Unexpected word \"\": put a value with blanks in quotes, and nothing but switches and their "
         "values"},
        {{"/install", "72", "/package"}, "/package needs a folder"},
        {{"/install", "72", "/package", "C:\\deploy"},
         "/package names the driver package folder itself, Brovalin, not \"C:\\deploy\""},
        {{"/install", "72", "/package", "C:\\deploy\\Brovalin2"},
         "/package names the driver package folder itself, Brovalin, not \"C:\\deploy\\Brovalin2\""},
        {{"/install", "72", "/package", "C:\\" + longPath + "\\Brovalin"},
         "The package folder name is longer than 259 characters"},
        {{"/status", "72", "/version"}, "/version needs a version number"},
        {{"/status", "72", "/version", "1.0b"},
         "\"1.0b\" is not a version: use numbers separated by dots, like 1.0.0.2"},
        {{"/status", "72", "/version", "1..0"},
         "\"1..0\" is not a version: use numbers separated by dots, like 1.0.0.2"},
        {{"/status", "72", "/version", std::string(65, '1')},
         "\"" + std::string(60, '1') + "...\" is not a version: use numbers separated by dots, like 1.0.0.2"},
        {{"/install", "72", "/version", "1.0"}, "/version goes only with /status"},
        {{"/uninstall", "all", "/version", "1.0"}, "/version goes only with /status"},
        {{"/status", "72", "/version", "1.0", "/package", "Brovalin"},
         "/version and /package cannot be given together: /status compares with one of them"},
        {{"/status", "72", "/allowdowngrade"}, "/allowdowngrade goes only with /install"},
        {{"/uninstall", "all", "/ALLOWDOWNGRADE"}, "/allowdowngrade goes only with /install"},
        {{"/allowdowngrade"}, "/allowdowngrade needs an action: /install, /uninstall or /status"},
        {{"/install", "72", "/allowdowngrade", "yes"},
         "Unexpected word \"yes\": put a value with blanks in quotes, and nothing but switches and their "
         "values"},
        // Beside an action, /? would report success for an action that did not run.
        {{"/install", "72", "/quiet", "/?"}, kHelpBesideAction},
        {{"/install", "72mm", "/help"}, kHelpBesideAction},
        {{"-HELP", "/status", "all", "/log", "s.log"}, kHelpBesideAction, "s.log"},
    };
    // Reading does not stop at the first mistake: in the row with USB and 002 the stray word comes
    // before /log, and C:\My is still expected as the log.
    for (const InvalidCase& test : cases) {
        const UnattendedRequest request = ParseCommandLine(test.arguments);
        SCOPED_TRACE(Show(test.arguments));
        // valid is what sets a refused line apart from one of words alone, which has the action
        // None as well.
        EXPECT_FALSE(request.valid);
        EXPECT_EQ(request.problem, test.problem);
        // An invalid line asks for nothing, so nobody can act on half of it; only its refusal is logged.
        EXPECT_EQ(request.action, UnattendedAction::None);
        // Must be empty even where the folder itself was acceptable, as in the row that gives both
        // /version and /package.
        EXPECT_EQ(request.packagePath, "");
        EXPECT_EQ(request.logPath, test.logPath);
    }
}

// A box nobody may see would wait for ever: /quiet or /passive anywhere on a refused line (or beside /?)
// keeps it away, and so does a line whose log switch parsed only as far as its value.
TEST(ParseCommandLine, RefusedLinesAndHelpShowNoBoxWithQuietOrPassive) {
    // Giving both /quiet and /passive is a mistake of its own, yet ui is still settled, as Quiet.
    const struct {
        Arguments arguments;
        UnattendedUi ui;
        // Needed beside ui, because Passive is also the default: /install 72mm /passive and
        // /install 99 both end as Passive, but only the second may show the box.
        bool usageBoxAllowed;
    } cases[] = {
        {{"/install", "99", "/quiet"}, UnattendedUi::Quiet, false},
        {{"-QUIET", "/install", "72", "/bogus"}, UnattendedUi::Quiet, false},
        {{"/install", "72", "/quiet", "/passive"}, UnattendedUi::Quiet, false},
        {{"/install", "72mm", "/passive"}, UnattendedUi::Passive, false},
        {{"-Passive", "/install", "72", "stray"}, UnattendedUi::Passive, false},
        {{"/?", "/passive"}, UnattendedUi::Passive, false},
        {{"/install", "99"}, UnattendedUi::Passive, true},
        {{"/help"}, UnattendedUi::Passive, true},
        {{"/install", "72", "/?"}, UnattendedUi::Passive, true},
        {{"/install", "72", "/?", "/quiet"}, UnattendedUi::Quiet, false},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(Show(test.arguments));
        const UnattendedRequest request = ParseCommandLine(test.arguments);
        // Guards the table itself: a row that turned into an accepted action would have no usage
        // to show and would prove nothing here.
        EXPECT_TRUE(!request.valid || request.action == UnattendedAction::Help);
        EXPECT_EQ(request.ui, test.ui);
        EXPECT_EQ(request.usageBoxAllowed, test.usageBoxAllowed);
    }
}

// --- Arguments without an exact ANSI form

// An argument whose characters the code page cannot spell exactly is never acted on: its best-fit look-alike
// ("C:\\logs\\..\\x" for "C:\\logs＼..＼x") would name another file or folder. It refuses a line with
// switches and says which argument; a line of words alone stays the window's, as it always was.
TEST(ParseReadArguments, AnArgumentWithoutAnExactFormIsNeverUsed) {
    // Common tail of the messages. The rows put the argument's number, counted from 1, and its
    // text in quotes before it.
    const std::string why = " has characters that the system's code page cannot spell exactly: use a name "
                            "with characters of that code page only";
    // Asking for help beats an inexact argument. Otherwise, on a line with a switch, the first
    // inexact argument refuses the line, whether it is a switch's value or a stray word. The
    // switches behind it are still read: /quiet after the bad folder keeps the box away.
    const struct {
        // The text and whether its conversion was exact. The flag defaults to true, so the rows
        // spell out false for the lossy arguments.
        std::vector<ReadArgument> arguments;
        bool valid;
        UnattendedAction action;
        std::string problem;
        std::string logPath;
        // Also false for a valid line that does not ask for help, such as the last row: there is
        // no usage to show for it.
        bool usageBoxAllowed;
    } cases[] = {
        {{{"/install"}, {"72"}, {"/log"}, {"C:\\logs\\?.log", false}},
         false,
         UnattendedAction::None,
         "Argument 4 \"C:\\logs\\?.log\"" + why,
         "",
         true},
        {{{"/install"}, {"72"}, {"/package"}, {"C:\\??\\Brovalin", false}, {"/quiet"}},
         false,
         UnattendedAction::None,
         "Argument 4 \"C:\\??\\Brovalin\"" + why,
         "",
         false},
        // The line's own /log still takes the refusal, and a later bad argument is the one named.
        {{{"/install"}, {"72"}, {"/log"}, {"C:\\a.log"}, {"/port"}, {"?", false}},
         false,
         UnattendedAction::None,
         "Argument 6 \"?\"" + why,
         "C:\\a.log",
         true},
        // A switch-like argument without an exact form (a fullwidth solidus) refuses even a line without
        // others.
        {{{"/install?", false}}, false, UnattendedAction::None, "Argument 1 \"/install?\"" + why, "", true},
        {{{"/install"}, {"72"}, {"?", false}, {"?", false}},
         false,
         UnattendedAction::None,
         "Argument 3 \"?\"" + why,
         "",
         true},
        // Words alone, a shortcut's or a dropped file's: the window, words ignored.
        {{{"C:\\Users\\????\\a.txt", false}}, true, UnattendedAction::None, "", "", false},
        // Whoever asks for the usage gets it.
        {{{"/?"}, {"?", false}}, true, UnattendedAction::Help, "", "", true},
        // Every argument exact: parsed as ever.
        {{{"/install"}, {"72"}, {"/log"}, {"C:\\a.log"}},
         true,
         UnattendedAction::Install,
         "",
         "C:\\a.log",
         false},
    };
    for (const auto& test : cases) {
        std::string shown;
        // Show takes plain strings, so the row is spelt out here, with the lossy arguments marked;
        // a question mark in the text alone would not tell them from ones typed that way.
        for (const ReadArgument& argument : test.arguments)
            shown += "[" + argument.text + (argument.exact ? "" : " (inexact)") + "]";
        SCOPED_TRACE(shown);
        const UnattendedRequest request = ParseReadArguments(test.arguments);
        EXPECT_EQ(request.valid, test.valid);
        EXPECT_EQ(request.action, test.action);
        EXPECT_EQ(request.problem, test.problem);
        EXPECT_EQ(request.logPath, test.logPath);
        EXPECT_EQ(request.usageBoxAllowed, test.usageBoxAllowed);
        // Holds for the whole table: the one row with /package has an inexact folder, which must
        // not come through, not even as its text with question marks.
        EXPECT_EQ(request.packagePath, "");
    }
}

TEST(ParseCommandLine, PackageNamesTheBrovalinFolder) {
    for (const char* folder : {"C:\\deploy\\Brovalin", "\\\\server\\share\\BROVALIN\\", "Brovalin",
                               "..\\brovalin", "D:/pkg/Brovalin/"}) {
        SCOPED_TRACE(folder);
        const UnattendedRequest request = ParseCommandLine({"/install", "72", "/package", folder, "/quiet"});
        EXPECT_TRUE(request.valid) << request.problem;
        // Kept as typed: neither the case nor a closing separator is tidied up, so code that
        // appends to packagePath has to cope with both forms.
        EXPECT_EQ(request.packagePath, folder);
    }
    // The folder is not tied to an install: uninstalling all widths accepts it too, here with the
    // switch spelt with a dash and in capitals.
    const UnattendedRequest uninstallAll = ParseCommandLine({"/uninstall", "all", "-PACKAGE", "Brovalin"});
    EXPECT_TRUE(uninstallAll.valid) << uninstallAll.problem;
    EXPECT_EQ(uninstallAll.packagePath, "Brovalin");
}

// Unlike /uninstall, which turns all into an action of its own, /status all keeps the action
// Status and marks all widths by the index -1. That is not mixed up with a forgotten width,
// because /status without one is refused.
TEST(ParseCommandLine, StatusTakesAllAVersionOrAPackage) {
    const struct {
        Arguments arguments;
        int headSize;
        // Passed on as text, without filling up missing parts: 2 stays 2. A row fills this or
        // packagePath but not both, since the parser refuses the two together.
        const char* version;
        const char* packagePath;
    } cases[] = {
        {{"/status", "all"}, -1, "", ""},
        {{"/status", "ALL", "/version", "1.0.0.2", "/quiet"}, -1, "1.0.0.2", ""},
        {{"/status", "72", "-Version", "2"}, 3, "2", ""},
        {{"/status", "104", "/package", "\\\\server\\share\\Brovalin"}, 5, "", "\\\\server\\share\\Brovalin"},
        {{"/package", "Brovalin", "/status", "all", "/log", "s.log"}, -1, "", "Brovalin"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(Show(test.arguments));
        const UnattendedRequest request = ParseCommandLine(test.arguments);
        EXPECT_TRUE(request.valid) << request.problem;
        EXPECT_EQ(request.action, UnattendedAction::Status);
        EXPECT_EQ(request.headSize, test.headSize);
        EXPECT_EQ(request.version, test.version);
        EXPECT_EQ(request.packagePath, test.packagePath);
    }
}

// The list is kept by hand: a new switch or exit code has to be added here too, or its absence
// from the help goes unnoticed.
TEST(UnattendedUsage, NamesEverySwitchAndExitCode) {
    const std::string usage = UnattendedUsage();
    // Plain substring search, so an item counts wherever it stands in the text. EXPECT_NE goes on
    // after a miss and prints the item, so one run shows all the gaps.
    for (const char* text : {"/install", "/uninstall", "/status",  "/port",    "/passive",
                             "/quiet",   "/log",       "/package", "/version", "/allowdowngrade",
                             "/?",       "/help",      "740",      "1603",     "1618",
                             "1622",     "1638",       "1639",     "1641",     "3010"})
        EXPECT_NE(usage.find(text), std::string::npos) << text;
    // The usage has to be laid out without tabs; a single one anywhere in the text fails this.
    EXPECT_EQ(usage.find('\t'), std::string::npos);
}

} // namespace
