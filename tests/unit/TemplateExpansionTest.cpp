// Template expansion: the token rules, text-mode line ends on both sides, and the two fatal open failures.
#include "core/prep/TemplateExpansion.h"
#include "core/prep/HeadSizeCatalogue.h"
#include "core/system/TextStreams.h"
#include "tests/unit/fakes/FakeSystem.h"
#include "tests/unit/fakes/FakeUi.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace std::string_literals;

// The source is a relative path and the destination an absolute one; the transcript repeats both
// as they are spelt here, so the expected lines below depend on this spelling.
const char kSource[] = "Brovalin\\Brovalin.gpd";
const char kDestination[] = "C:\\Temp\\Brovalin\\Brovalin72mm.gpd";
// An index into the head size catalogue, not a width: entry 3 of the list in
// EveryHeadSizeWritesItsOwnWidths is 72 mm with 576 dots. A size inserted before it would shift
// the index, and the expected 72 and 576 would no longer match.
constexpr int k72mm = 3;

// Hands out the input in the pieces given, so that a test decides where one read ends and the next begins.
class ScriptedInput : public InputStream {
public:
    explicit ScriptedInput(std::vector<std::string> pieces) : m_pieces(std::move(pieces)) {}
    // Hands over one whole piece per call and returns its length: the pieces "a\r" and "\nb"
    // arrive as two reads of 2 bytes. Zero means the end of the input, and an empty piece would
    // return zero as well, so the tests give none.
    size_t Read(void* buffer, size_t size) override {
        if (m_next == m_pieces.size())
            return 0;
        const std::string& piece = m_pieces[m_next++];
        // A piece is not split over two calls, so it must fit the buffer the reader offers.
        EXPECT_LE(piece.size(), size);
        std::memcpy(buffer, piece.data(), piece.size());
        return piece.size();
    }

private:
    std::vector<std::string> m_pieces;
    size_t m_next = 0;
};

// Compares long texts without gtest's line diff (far too slow and large for texts of many thousand lines): a
// mismatch is shown as its offset and a few bytes around it.
::testing::AssertionResult SameText(const std::string& actual, const std::string& expected) {
    if (actual == expected)
        return ::testing::AssertionSuccess();
    // The form with four iterators stops at the end of the shorter text: if one text is the start
    // of the other, the offset is the shorter length.
    const auto mismatch = std::mismatch(actual.begin(), actual.end(), expected.begin(), expected.end());
    const size_t at = static_cast<size_t>(mismatch.first - actual.begin());
    // Up to eight bytes of lead: a difference at 100 shows bytes 92 to 107, one at 5 shows bytes 0
    // to 15. The start is never past the end of either text, so substr does not throw.
    const size_t from = at < 8 ? 0 : at - 8;
    return ::testing::AssertionFailure()
           << "lengths " << actual.size() << " and " << expected.size() << ", first difference at " << at
           << ": got " << ::testing::PrintToString(actual.substr(from, 16)) << ", expected "
           << ::testing::PrintToString(expected.substr(from, 16));
}

// Runs the expansion in two ways: ExpandFile goes through the files of the fake system,
// ExpandPieces feeds scripted reads straight to ExpandTemplate. Both get the port name from the
// global g_szPortName, so a test sets it before it expands.
class ExpansionTest : public ::testing::Test {
protected:
    // The staging folder has to exist first: creating a file in a missing folder fails, as the
    // case with C:\Temp\Missing shows.
    ExpansionTest() { system.AddFolder("C:\\Temp\\Brovalin"); }
    // The port name is the program's one piece of run-wide state; later tests expect its initial text.
    ~ExpansionTest() override { SetPortName("USB001"); }

    static void SetPortName(const char* port) {
        // Strictly less leaves a byte for the terminator. A fatal assertion needs a function that
        // returns void, and it ends this function alone: the copy is skipped and the calling test
        // goes on.
        ASSERT_LT(std::strlen(port), sizeof g_szPortName);
        std::strcpy(g_szPortName, port);
    }

    // Expands `templateText` through the files of the fake system and gives the staged file's content.
    std::string ExpandFile(const std::string& templateText, int headSize = k72mm) {
        // A further call replaces both the template and the staged file, so one test can expand
        // many texts in turn.
        system.AddFile(kSource, templateText);
        HeadSizeSelection dlg;
        dlg.m_nHeadSize = headSize;
        ExpandTemplateFile(system, ui, kDestination, dlg, kSource);
        return system.Content(kDestination);
    }

    // Leaves the file system out, so that the reads are exactly the pieces given.
    static std::string ExpandPieces(std::vector<std::string> pieces) {
        ScriptedInput input(std::move(pieces));
        TextOutput output;
        HeadSizeSelection dlg;
        dlg.m_nHeadSize = k72mm;
        ExpandTemplate(input, output, dlg);
        return output.text;
    }

    // Declared before the two fakes because both are built on it and members are initialised in
    // declaration order.
    Transcript transcript;
    FakeSystem system{transcript};
    FakeUi ui{transcript};
};

TEST_F(ExpansionTest, WorkedExampleFor72mmOnUsb002) {
    SetPortName("USB002");
    const std::string staged = ExpandFile("Width=#DOTS#\n"
                                          "Model #MM# mm on #PORT#\n"
                                          "Note #x# done\n"
                                          "ab##cd\n");
    // The unknown token x and the empty token both vanish, but the text around them stays: the
    // blanks on either side of #x# remain as two blanks in "Note  done".
    EXPECT_EQ(staged, "Width=576\r\n"
                      "Model 72 mm on USB002\r\n"
                      "Note  done\r\n"
                      "abcd\r\n");
}

struct ExpansionCase {
    const char* what;
    std::string templateText;
    std::string staged; // for 72 mm and the port USB001
};

TEST_F(ExpansionTest, TokenRules) {
    // The rows with 11 and 12 characters end in the same text by different ways, so both sides of
    // the length limit are covered. The s suffix on the zero-byte row keeps the text after the
    // zero; as a plain literal it would end at "a#MM", an unterminated token.
    const ExpansionCase cases[] = {
        {"text around a token is kept", "Brovalin#MM#mm", "Brovalin72mm"},
        {"tokens are case-sensitive and exact", "<#mm#|#Dots#|# MM#|#MM #|#port#>", "<||||>"},
        {"the empty token writes nothing", "a##b", "ab"},
        {"11 characters are compared, then reading goes on", "a#ABCDEFGHIJK#b#MM#", "ab72"},
        {"12 characters are discarded up to the closing #", "a#ABCDEFGHIJKL#b#MM#", "ab72"},
        {"a long token never passes for its start", "#MMMMMMMMMMMMMMMM#|#PORT123456789012#|#DOTSX#", "||"},
        {"a token may span lines and writes nothing", "a#M\nM#b", "ab"},
        {"a zero byte makes a token longer, not shorter", "a#MM\0#b"s, "ab"},
        {"an unterminated token is dropped", "abc\n#MM", "abc\r\n"},
        {"a # at the very end is dropped", "abc#", "abc"},
        {"values are not scanned again", "#MM##DOTS##PORT#", "72576USB001"},
    };
    for (const ExpansionCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ExpandFile(c.templateText), c.staged);
    }
}

TEST_F(ExpansionTest, LineEndsAndEndOfText) {
    // Some literals are split because a hex escape takes in all hex digits that follow: "\x1A"
    // directly before "cd" would be read as one longer escape. The expected texts hold the bytes
    // on disk, so a line end is written out as CR LF.
    const ExpansionCase cases[] = {
        {"bare LF becomes CR LF", "a\nb\n", "a\r\nb\r\n"},
        {"CR LF stays CR LF", "a\r\nb\r\n", "a\r\nb\r\n"},
        {"a lone CR stays", "a\rb\r", "a\rb\r"},
        {"CR CR LF is a lone CR and a line end", "a\r\r\nb", "a\r\r\nb"},
        {"LF CR is a line end and a lone CR", "a\n\rb", "a\r\n\rb"},
        {"Ctrl-Z ends the input",
         "ab\x1A"
         "cd#MM#\n",
         "ab"},
        {"Ctrl-Z inside a token drops it", "ab#M\x1AM#cd", "ab"},
        {"a CR before Ctrl-Z stays", "ab\r\x1A\n", "ab\r"},
        {"byte 255 is copied",
         "\xFF"
         "a\xFF\xFF\n\xFF",
         "\xFF"
         "a\xFF\xFF\r\n\xFF"},
        {"byte 255 is a token character", "a#\xFF#b#MM\xFF#c", "abc"},
        {"other control bytes are copied", "\x01\t\0\x7F"s, "\x01\t\0\x7F"s},
        {"an empty template gives an empty file", "", ""},
    };
    for (const ExpansionCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ExpandFile(c.templateText), c.staged);
    }
}

TEST_F(ExpansionTest, EveryHeadSizeWritesItsOwnWidths) {
    // The order is the catalogue's, width before dots, so a new head size needs its entry here at
    // its own index.
    const char* expected[kHeadSizeCount] = {"48/384", "54/432", "56/448", "72/576", "80/640", "104/832"};
    for (int index = 0; index < kHeadSizeCount; ++index)
        EXPECT_EQ(ExpandFile("#MM#/#DOTS#", index), expected[index]);
}

TEST_F(ExpansionTest, PortNameIsWrittenAsItStands) {
    SetPortName("");
    EXPECT_EQ(ExpandFile("[#PORT#]"), "[]");
    SetPortName("LPT1:");
    EXPECT_EQ(ExpandFile("[#PORT#]"), "[LPT1:]");
    // A port name that looks like a token must come out unchanged: "[A#MM#]", not "[A72]".
    SetPortName("A#MM#");
    EXPECT_EQ(ExpandFile("[#PORT#]"), "[A#MM#]");
}

// Whether a CR belongs to a line end is known once the byte after it is seen, and that byte may
// come with the next read. The same holds for a token's closing #, so this state has to outlive a
// read.
TEST_F(ExpansionTest, ReadBoundariesDoNotChangeTheResult) {
    const struct {
        const char* what;
        std::vector<std::string> pieces;
        std::string staged;
    } cases[] = {
        {"CR LF split across reads is one line end", {"a\r", "\nb"}, "a\r\nb"},
        {"CR at the end of a read, then other text", {"a\r", "b"}, "a\rb"},
        {"CR at the end of a read, then CR LF", {"a\r", "\r\nb"}, "a\r\r\nb"},
        {"CR alone in a read", {"a", "\r", "\n", "b"}, "a\r\nb"},
        {"CR as the last byte of the input", {"a\r"}, "a\r"},
        {"CR at the end of a read, then Ctrl-Z",
         {"a\r", "\x1A"
                 "b"},
         "a\r"},
        {"Ctrl-Z ends the input for good", {"a\x1A", "b"}, "a"},
        {"a token across reads", {"x#M", "M#y#DO", "T", "S#"}, "x72y576"},
        {"a long token across reads", {"#ABCDEFGH", "IJKLMN", "OP#", "#PORT#"}, "USB001"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ExpandPieces(c.pieces), c.staged);
    }

    // The worked example one byte per read.
    const std::string text = "Width=#DOTS#\r\nModel #MM# mm on #PORT#\r\nNote #x# done\nab##cd\r\n";
    // The text mixes three CR LF ends with one bare LF; all four must come out as CR LF even when
    // each pair is split.
    std::vector<std::string> bytes;
    for (char c : text)
        bytes.emplace_back(1, c);
    EXPECT_EQ(ExpandPieces(bytes), "Width=576\r\nModel 72 mm on USB001\r\nNote  done\r\nabcd\r\n");
}

TEST_F(ExpansionTest, LargeTemplateKeepsEveryLineEnd) {
    // Eight alignments of an eight-byte unit: whatever the size of a read, some CR LF pair straddles two
    // reads.
    for (size_t lead = 0; lead < 8; ++lead) {
        SCOPED_TRACE("lead of " + std::to_string(lead));
        std::string templateText(lead, 'x');
        std::string staged(lead, 'x');
        // The unit has a CR at its offsets 4 and 6. If a read ended at a multiple of eight, leads
        // 1 and 3 would put a CR last in it. The 40,000 units make 320,000 bytes of template.
        for (int unit = 0; unit < 40000; ++unit) {
            templateText += "#MM#\r\n\r\n";
            staged += "72\r\n\r\n";
        }
        EXPECT_TRUE(SameText(ExpandFile(templateText), staged));
    }
}

TEST_F(ExpansionTest, ReplacesAnExistingStagingFile) {
    // Longer than the new text, so that any old byte left behind would show.
    system.AddFile(kDestination, std::string(1000, 'o'));
    EXPECT_EQ(ExpandFile("new\n"), "new\r\n");
    EXPECT_EQ(ExpandFile(""), "");
    // Content gives an empty text for a missing file too, so the file's existence is checked
    // separately.
    EXPECT_TRUE(system.FileExists(kDestination));
}

// Records when the expansion lets go of each file.
class ClosingSystem : public FakeSystem {
public:
    using FakeSystem::FakeSystem;
    // A failed open is passed on as null instead of being wrapped, so the caller still sees the
    // failure.
    std::unique_ptr<InputStream> OpenForReading(const char* path) override {
        auto stream = FakeSystem::OpenForReading(path);
        return stream ? std::make_unique<Input>(std::move(stream), transcript) : nullptr;
    }
    std::unique_ptr<OutputStream> CreateNewFile(const char* path) override {
        auto stream = FakeSystem::CreateNewFile(path);
        return stream ? std::make_unique<Output>(std::move(stream), transcript) : nullptr;
    }

private:
    struct Input : InputStream {
        Input(std::unique_ptr<InputStream> s, Transcript& t) : stream(std::move(s)), log(t) {}
        // The destructor writes the line, so the transcript shows when the expansion releases the
        // stream.
        ~Input() override { log.Add("close read"); }
        size_t Read(void* buffer, size_t size) override { return stream->Read(buffer, size); }
        std::unique_ptr<InputStream> stream;
        Transcript& log;
    };
    struct Output : OutputStream {
        Output(std::unique_ptr<OutputStream> s, Transcript& t) : stream(std::move(s)), log(t) {}
        ~Output() override { log.Add("close write"); }
        bool Write(const void* data, size_t size) override { return stream->Write(data, size); }
        // Forwarded without a line of its own: "close write" marks the end of the stream object,
        // not this call.
        bool Close() override { return stream->Close(); }
        std::unique_ptr<OutputStream> stream;
        Transcript& log;
    };
};

TEST(ExpandTemplateFile, OpensSourceThenDestinationAndClosesInReverse) {
    Transcript transcript;
    ClosingSystem system(transcript);
    FakeUi ui(transcript);
    system.AddFolder("C:\\Temp\\Brovalin");
    system.AddFile(kSource, "#MM#\n");
    HeadSizeSelection dlg;
    dlg.m_nHeadSize = k72mm;
    ExpandTemplateFile(system, ui, kDestination, dlg, kSource);
    // The remove comes before the create, and the last two lines show the output released before
    // the input.
    EXPECT_EQ(transcript.lines, (std::vector<std::string>{"open read Brovalin\\Brovalin.gpd",
                                                          "remove C:\\Temp\\Brovalin\\Brovalin72mm.gpd",
                                                          "create C:\\Temp\\Brovalin\\Brovalin72mm.gpd",
                                                          "close write", "close read"}));
    EXPECT_EQ(system.Content(kDestination), "72\r\n");
}

TEST_F(ExpansionTest, MissingSourceStopsBeforeTheDestinationIsTouched) {
    system.AddFile(kDestination, "staged earlier");
    HeadSizeSelection dlg;
    // The message is returned to the caller; the transcript holds just the failed open, so nothing
    // was shown or removed on the way.
    EXPECT_EQ(ExpandTemplateFile(system, ui, kDestination, dlg, kSource), "Unable to open file");
    EXPECT_EQ(transcript.lines, (std::vector<std::string>{"open read Brovalin\\Brovalin.gpd"}));
    EXPECT_EQ(system.Content(kDestination), "staged earlier");
}

TEST_F(ExpansionTest, DestinationThatCannotBeCreatedStopsTheRun) {
    const struct {
        const char* what;
        const char* destination;
        bool readOnly;
    } cases[] = {
        {"staging folder missing", "C:\\Temp\\Missing\\Brovalin72mm.gpd", false},
        {"read-only staging file", kDestination, true},
    };
    system.AddFile(kSource, "#MM#\n");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The transcript is shared by both cases, and each is compared with its own lines alone.
        transcript.lines.clear();
        if (c.readOnly) {
            system.AddFile(c.destination, "kept");
            system.SetReadOnly(c.destination);
        }
        HeadSizeSelection dlg;
        EXPECT_EQ(ExpandTemplateFile(system, ui, c.destination, dlg, kSource), "Unable to create file");
        // A read-only file cannot be removed, so nothing is created in its place.
        std::vector<std::string> expected{"open read Brovalin\\Brovalin.gpd",
                                          std::string("remove ") + c.destination};
        // In the missing folder the remove does not stop the run, so the create is tried and
        // fails; both lines are expected.
        if (!c.readOnly)
            expected.push_back(std::string("create ") + c.destination);
        EXPECT_EQ(transcript.lines, expected);
        EXPECT_EQ(system.Content(c.destination), c.readOnly ? "kept" : "");
    }
}

} // namespace
