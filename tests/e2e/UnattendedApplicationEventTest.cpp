// What an install or uninstall leaves in the Application log: one event whose text names the action, its exit
// code and meaning, the versions before and after and the log; none for /status; and the source registered so
// that the event viewer shows the text. Wine writes no event log, but its trace of ReportEventW (the eventlog
// channel, turned on for the program alone) prints each event's text.
#include "tests/e2e/support/ScratchFiles.h"
#include "tests/e2e/support/UnattendedSteps.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

namespace e2e {
namespace unattended {
namespace {

const wchar_t kSourceKey[] =
    L"SYSTEM\\CurrentControlSet\\Services\\EventLog\\Application\\BrovalinPrintInstaller";

// The text as Wine's trace writes a wide string.
std::string Traced(const std::string& text) {
    std::string traced = "L\"";
    for (const char c : text) {
        traced += c == '\\'   ? std::string("\\\\")
                  : c == '\r' ? std::string("\\r")
                  : c == '\n' ? std::string("\\n")
                  : c == '"'  ? std::string("\\\"")
                              : std::string(1, c);
    }
    return traced + "\"";
}

// The text after "<subject>: " of the log line that starts so; empty when there is none.
std::string LoggedAfter(const std::vector<std::string>& lines, const std::string& subject) {
    for (const std::string& line : lines) {
        const std::string text = TextOf(line);
        if (text.rfind(subject + ": ", 0) == 0)
            return text.substr(subject.size() + 2);
    }
    return std::string();
}

// One event, of that level and text, in what the program traced.
void ExpectOneEvent(const std::string& traced, const std::string& level, const std::string& text) {
    const size_t first = traced.find("eventlog:ReportEventW");
    ASSERT_NE(first, std::string::npos) << "no event: " << traced;
    EXPECT_EQ(traced.find("eventlog:ReportEventW", first + 1), std::string::npos)
        << "a second event: " << traced;
    EXPECT_NE(traced.find(level + ":eventlog:ReportEventW " + Traced(text)), std::string::npos) << traced;
}

class UnattendedApplicationEventTest : public UnattendedFixture {
protected:
    // Runs the program with Wine's event-log trace on and gives what it traced; false when this test
    // program's standard error cannot be read.
    bool RunTraced(Invocation run, ObservedRun* observed, std::string* traced) {
        const std::string errors = EnvironmentVariable("BROVALIN_E2E_STDERR");
        std::string before;
        if (errors.empty() || !ReadWholeFile(errors, &before))
            return false;
        run.variables.emplace_back("WINEDEBUG", "-all,+eventlog");
        EXPECT_TRUE(RunToEnd(run, observed));
        if (!ReadWholeFile(errors, traced))
            return false;
        traced->erase(0, before.size());
        return true;
    }
};

TEST_F(UnattendedApplicationEventTest, EachInstallOrUninstallWritesOneEventAndStatusNone) {
    if (EnvironmentVariable("BROVALIN_E2E_STDERR").empty())
        GTEST_SKIP() << "no file of this test program's standard error is named (BROVALIN_E2E_STDERR), so "
                        "Wine's trace of the program's events cannot be read";
    const std::string refusedLog = scratchFolder(); // a folder: refused with 1622

    // A first install: the versions the event names are the ones its log names.
    ObservedRun run;
    std::string traced;
    ASSERT_TRUE(RunTraced({"/install 72 /quiet", logPath()}, &run, &traced));
    ASSERT_EQ(run.exitCode, kSuccess);
    const std::vector<std::string> log = LogLines(logPath());
    const std::string before = LoggedAfter(log, "driver for 72 mm before");
    const std::string after = LoggedAfter(log, "driver for 72 mm after");
    ASSERT_FALSE(before.empty() || after.empty()) << ::testing::PrintToString(TextsOf(log));
    // The log says "installed, version 1.0.0.1" where the event, a look at each width, says
    // "version 1.0.0.1".
    const auto looked = [](const std::string& text) {
        const std::string installed = "installed, ";
        return text.rfind(installed, 0) == 0 ? text.substr(installed.size()) : text;
    };
    ExpectOneEvent(traced, "trace",
                   "Install of the driver for 72 mm ended with exit code 0: success.\r\nBefore: 72 mm: " +
                       looked(before) + "\r\nAfter: 72 mm: " + looked(after) + "\r\nLog: " + logPath());

    const struct {
        const char* what;
        Invocation run;
        DWORD exitCode;
        const char* level; // the trace's level: trace for information, warn for a warning, err for an error
        std::string text;  // empty: no event at all
    } cases[] = {
        {"status", {"/status 72 /quiet", logPath()}, kSuccess, "", ""},
        {"an install whose log is refused",
         {"/install 72 /quiet", refusedLog},
         kLogNotWritable,
         "err",
         "Install of the driver for 72 mm ended with exit code 1622: the log cannot be written.\r\nBefore: "
         "not "
         "read\r\nAfter: not read\r\nLog: " +
             refusedLog},
        {"an uninstall of a width not installed, without a log",
         {"/uninstall 80 /quiet"},
         kSuccess,
         "trace",
         "Uninstall of the driver for 80 mm ended with exit code 0: success.\r\nBefore: 80 mm: not "
         "installed\r\nAfter: 80 mm: not installed\r\nLog: no log"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(RunTraced(c.run, &run, &traced));
        EXPECT_EQ(run.exitCode, c.exitCode);
        if (c.text.empty())
            EXPECT_EQ(traced.find("eventlog:ReportEventW"), std::string::npos) << traced;
        else
            ExpectOneEvent(traced, c.level, c.text);
    }
}

// Registered where missing or registered otherwise: the message file whose IDs 1 to 1000 show their first
// string, and the three types the program writes.
TEST_F(UnattendedApplicationEventTest, TheSourceIsRegisteredWhereMissingOrWrong) {
    const struct {
        const char* what;
        bool wrong; // false: missing
    } cases[] = {{"missing", false}, {"wrong", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ::RegDeleteKeyW(HKEY_LOCAL_MACHINE, kSourceKey);
        if (c.wrong) {
            HKEY key = nullptr;
            ASSERT_EQ(::RegCreateKeyExW(HKEY_LOCAL_MACHINE, kSourceKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                                        &key, nullptr),
                      ERROR_SUCCESS);
            const wchar_t other[] = L"C:\\other.dll";
            const DWORD types = 1;
            ::RegSetValueExW(key, L"EventMessageFile", 0, REG_SZ, reinterpret_cast<const BYTE*>(other),
                             sizeof other);
            ::RegSetValueExW(key, L"TypesSupported", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&types),
                             sizeof types);
            ::RegCloseKey(key);
        }
        ObservedRun run;
        ASSERT_TRUE(RunToEnd({"/uninstall 72 /quiet"}, &run));
        EXPECT_EQ(run.exitCode, kSuccess);

        HKEY key = nullptr;
        ASSERT_EQ(::RegOpenKeyExW(HKEY_LOCAL_MACHINE, kSourceKey, 0, KEY_QUERY_VALUE, &key), ERROR_SUCCESS);
        wchar_t file[MAX_PATH] = {};
        DWORD type = 0;
        DWORD size = sizeof file - sizeof file[0];
        EXPECT_EQ(::RegQueryValueExW(key, L"EventMessageFile", nullptr, &type, reinterpret_cast<BYTE*>(file),
                                     &size),
                  ERROR_SUCCESS);
        EXPECT_EQ(type, static_cast<DWORD>(REG_EXPAND_SZ));
        EXPECT_EQ(std::wstring(file), L"%SystemRoot%\\System32\\EventCreate.exe");
        DWORD types = 0;
        size = sizeof types;
        EXPECT_EQ(::RegQueryValueExW(key, L"TypesSupported", nullptr, &type, reinterpret_cast<BYTE*>(&types),
                                     &size),
                  ERROR_SUCCESS);
        EXPECT_EQ(type, static_cast<DWORD>(REG_DWORD));
        EXPECT_EQ(types, 7u); // error, warning, information
        ::RegCloseKey(key);
    }
}

} // namespace
} // namespace unattended
} // namespace e2e
