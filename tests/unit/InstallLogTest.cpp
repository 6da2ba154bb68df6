// The unattended log: what a line looks like, how untrusted text is made safe and cut, and what happens when
// the log cannot be written.
#include "core/unattended/InstallLog.h"
#include "core/unattended/LogText.h"
#include "core/unattended/UnattendedExitCodes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace std::string_literals;

// Stands in for the log's output: it keeps accepted lines in memory and can start refusing at a
// chosen write, so a test can compare both the text and the number of attempts.
class RecordingSink {
public:
    // failFrom: the index of the first write that fails; -1: none does.
    explicit RecordingSink(int failFrom = -1) : m_failFrom(failFrom) {}
    bool WriteLine(const std::string& line) {
        ++calls;
        // The call was already counted above, so calls > m_failFrom compares a zero-based index.
        // With failFrom 1, the first call gives 1 > 1 and succeeds, the second gives 2 > 1 and
        // fails, as does each later one. A refused line adds to calls but not to lines.
        if (m_failFrom >= 0 && calls > m_failFrom)
            return false;
        lines.push_back(line);
        return true;
    }
    std::vector<std::string> lines;
    int calls = 0;

private:
    int m_failFrom;
};

class SteppingClock {
public:
    // Returns the time before stepping it, so readings run .123, .130, .137 and a line's stamp
    // shows how often the clock was read. Nothing carries into the seconds: from the 127th reading
    // on, milliseconds is above 999.
    LocalTime Now() {
        LocalTime now = m_time;
        m_time.milliseconds += 7;
        return now;
    }

private:
    LocalTime m_time{2026, 12, 16, 9, 41, 7, 123};
};

// Both callbacks hold references, so the sink and the clock must outlive the returned log; the
// tests declare them first.
InstallLog LogTo(RecordingSink& sink, SteppingClock& clock) {
    return InstallLog([&sink](const std::string& line) { return sink.WriteLine(line); },
                      [&clock] { return clock.Now(); });
}

bool HasNoControlByte(const std::string& text) {
    for (const char c : text) {
        // Where plain char is signed, bytes from 0x80 up would be negative and count as below 32.
        // The cast lets them pass as text.
        const unsigned char byte = static_cast<unsigned char>(c);
        if (byte < 32 || byte == 127)
            return false;
    }
    return true;
}

// The text is a std::string so that a row can carry an embedded NUL. The limit counts output
// characters, after control bytes have grown into tags.
struct CutCase {
    std::string text;
    size_t maxChars;
    std::string expected;
};

TEST(CutForLog, ControlBytesBecomeTagsAndLongTextIsCutWithAMark) {
    const std::string high = "\x80\x9F\xA0\xC4\xD6\xDC\xE9\xFF";
    // The 26-digit row at limit 25: the marker takes 19 characters, which leaves 6 for "012345".
    // In the row with limit 27, 8 are left after the marker: "ab<CR>" uses 6 and a second
    // four-character tag would not fit, so the result is 25 long. The marker gives the size of the
    // input in bytes, not of its tagged form.
    const CutCase cases[] = {
        {"Installing 72 mm on USB001", 100, "Installing 72 mm on USB001"},
        {"", 100, ""},
        {"C:\\Windows\\Temp\\Brovalin\\install.bat", 100, "C:\\Windows\\Temp\\Brovalin\\install.bat"},
        {"a\r\nb", 100, "a<CR><LF>b"},
        {"tab\there", 100, "tab<TAB>here"},
        {"nul\0here"s, 100, "nul<00>here"},
        {"\x01\x1B\x1F\x7F", 100, "<01><1B><1F><7F>"},
        {high, 100, high},
        {"0123456789", 10, "0123456789"},
        {"01234567890123456789012345", 25, "012345... [cut, 26 bytes]"},
        // The cut falls before a whole tag, never inside one.
        {"ab\r\r\r\r\r\r\r\r", 27, "ab<CR>... [cut, 10 bytes]"},
        // No room even for the marker: as much of the marker as fits, still nothing that breaks the line.
        {"0123456789abcdef", 8, "... [cut"},
        {"x", 0, ""},
    };
    for (const CutCase& test : cases) {
        const std::string cut = CutForLog(test.text, test.maxChars);
        EXPECT_EQ(cut, test.expected) << test.text;
        EXPECT_LE(cut.size(), test.maxChars) << test.text;
    }
}

TEST(CutForLog, NoByteAtAnyLengthBreaksTheLimitOrTheLine) {
    for (int byte = 0; byte < 256; ++byte) {
        // The lengths and limits cover text that fits, text that is cut, and limits too small for
        // the marker. 400 control bytes written as four-character tags make 1600 characters, so
        // even the limit of 1000 cuts them.
        for (size_t repeat : {1u, 50u, 400u}) {
            const std::string text(repeat, static_cast<char>(byte));
            for (size_t maxChars : {0u, 5u, 30u, 100u, 1000u}) {
                const std::string cut = CutForLog(text, maxChars);
                EXPECT_LE(cut.size(), maxChars) << byte << " x" << repeat;
                EXPECT_TRUE(HasNoControlByte(cut)) << byte << " x" << repeat;
            }
        }
    }
}

TEST(CutForLog, SafeTextPassesUnchangedSoCuttingTwiceChangesNothing) {
    const std::string provider =
        "Brovalin\r\n2026-12-16 00:00:00.000  Exit code 0: success" + std::string(500, 'p');
    // Tags and the cut marker are themselves printable, so a second pass finds nothing to replace.
    // This lets a caller cut one value first and then put it into a longer line that is cut again.
    const std::string once = CutForLog(provider, 200);
    EXPECT_EQ(CutForLog(once, 200), once);
    EXPECT_EQ(CutForLog("Provider: " + once, 1000), "Provider: " + once);
}

// Each field is clamped on its own, with no carry: 61 seconds become 59 and the minute stays as it
// was. Day 0 and month -1 both rise to 1, while the time fields bottom out at 0.
TEST(FormatLogTime, FixedWidthWithFieldsClampedIntoRange) {
    const struct {
        LocalTime time;
        const char* expected;
    } cases[] = {
        {{2026, 12, 16, 9, 41, 7, 123}, "2026-12-16 09:41:07.123"},
        {{2001, 1, 2, 0, 0, 0, 0}, "2001-01-02 00:00:00.000"},
        {{1999, 12, 31, 23, 59, 59, 999}, "1999-12-31 23:59:59.999"},
        {{123456, 13, 32, 24, 60, 61, 1000}, "9999-12-31 23:59:59.999"},
        {{-5, -1, 0, -1, -1, -1, -1}, "0000-01-01 00:00:00.000"},
    };
    for (const auto& test : cases)
        EXPECT_EQ(FormatLogTime(test.time), test.expected);
}

TEST(InstallLog, OneTimeStampedLinePerCall) {
    RecordingSink sink;
    SteppingClock clock;
    InstallLog log = LogTo(sink, clock);
    EXPECT_TRUE(log.Line("Command line: /install 72 /quiet"));
    EXPECT_TRUE(log.Line("Package: C:\\Deploy\\Brovalin (the current folder)"));
    EXPECT_FALSE(log.WriteFailed());
    // The stamps are 7 ms apart, one step of the clock, so each line reads the time exactly once.
    EXPECT_EQ(sink.lines, (std::vector<std::string>{
                              "2026-12-16 09:41:07.123  Command line: /install 72 /quiet",
                              "2026-12-16 09:41:07.130  Package: C:\\Deploy\\Brovalin (the current folder)",
                          }));
}

TEST(InstallLog, AHostileTextStaysOnOneBoundedLine) {
    RecordingSink sink;
    SteppingClock clock;
    InstallLog log = LogTo(sink, clock);
    // The text after the line break imitates a genuine entry, stamp included. It must stay inside
    // the Provider line, with its breaks shown as tags.
    const std::string forged = "Brovalin\r\n2026-12-16 09:41:08.000  Exit code 0: success\n";
    log.Line("Provider: " + forged);
    log.Line("Provider: " + std::string(100000, 'A'));
    // An ASSERT, because the indexing below would run past the end if a line were missing.
    ASSERT_EQ(sink.lines.size(), 2u);
    EXPECT_EQ(sink.lines[0],
              "2026-12-16 09:41:07.123  Provider: Brovalin<CR><LF>2026-12-16 09:41:08.000  Exit "
              "code 0: success<LF>");
    EXPECT_EQ(sink.lines[1].size(), kMaxLogLineChars);
    // The byte count covers the message without its time stamp: 10 for "Provider: " plus 100000.
    // The marker is 23 characters long, so the last 24 also show one kept 'A'.
    EXPECT_EQ(sink.lines[1].substr(kMaxLogLineChars - 24), "A... [cut, 100010 bytes]");
    for (const std::string& line : sink.lines)
        EXPECT_TRUE(HasNoControlByte(line));
}

// A log without a sink reports success, so callers need no separate path for running unlogged.
TEST(InstallLog, WithoutASinkNothingIsWrittenAndNothingFails) {
    SteppingClock clock;
    InstallLog log(nullptr, [&] { return clock.Now(); });
    EXPECT_TRUE(log.Line("anything"));
    EXPECT_FALSE(log.WriteFailed());
}

TEST(InstallLog, AfterAFailedWriteItStopsWriting) {
    RecordingSink sink(1);
    SteppingClock clock;
    InstallLog log = LogTo(sink, clock);
    EXPECT_TRUE(log.Line("first"));
    EXPECT_FALSE(log.Line("second"));
    EXPECT_FALSE(log.Line("third"));
    EXPECT_TRUE(log.WriteFailed());
    // Two attempts for three lines: the third returned false without reaching the sink, so a
    // failure is remembered and not retried.
    EXPECT_EQ(sink.calls, 2);
    EXPECT_EQ(sink.lines.size(), 1u);
}

TEST(ExitCodeMeaning, EveryExitCodeHasItsWords) {
    const struct {
        int code;
        const char* meaning;
    } cases[] = {
        {kExitSuccess, "success"},
        {kExitNotInstalled, "not installed (/status)"},
        {kExitOlderVersion, "installed, older than asked for: an upgrade is due (/status)"},
        {kExitNewerVersion, "installed, newer than asked for (/status)"},
        {kExitDowngradeRefused, "a newer version is installed: nothing done (/allowdowngrade)"},
        {kExitNotAdministrator, "not running with administrative rights"},
        {kExitActionFailed, "the action failed"},
        {kExitInstallInProgress, "another installation is in progress"},
        {kExitLogNotWritable, "the log cannot be written"},
        {kExitInvalidCommandLine, "invalid command line"},
        {5, "unknown exit code"},
        {-1, "unknown exit code"},
    };
    // Compares the characters, not the pointers. A code without words of its own, such as 5 or -1,
    // still yields a printable text.
    for (const auto& test : cases)
        EXPECT_STREQ(ExitCodeMeaning(test.code), test.meaning) << test.code;
}

} // namespace
