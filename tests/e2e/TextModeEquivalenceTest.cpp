// Our expansion reads and writes binary streams and makes the C runtime's text-mode line-end translation
// itself, so that it gives the same bytes on every platform. Here, on Windows, it is held against the C
// runtime's own text mode: a reference expansion written on fopen "r" / "w" and fgetc / fputc, fed the
// awkward inputs where a hand-made translation could part from the runtime's (CRs at buffer edges, Ctrl-Z,
// byte 255, open tokens).
#include "core/prep/HeadSizeCatalogue.h"
#include "core/prep/TemplateExpansion.h"
#include "tests/e2e/support/ScratchFiles.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace e2e {
namespace {

using File = std::unique_ptr<FILE, int (*)(FILE*)>;

File OpenFile(const std::string& path, const char* mode) {
    return File(std::fopen(path.c_str(), mode), &std::fclose);
}

// The streams the program's platform layer gives the expansion: plain files in binary mode.
class BinaryFileInput : public InputStream {
public:
    explicit BinaryFileInput(File file) : m_file(std::move(file)) {}
    size_t Read(void* buffer, size_t size) override { return std::fread(buffer, 1, size, m_file.get()); }

private:
    File m_file;
};

class BinaryFileOutput : public OutputStream {
public:
    explicit BinaryFileOutput(File file) : m_file(std::move(file)) {}
    bool Write(const void* data, size_t size) override {
        return std::fwrite(data, 1, size, m_file.get()) == size;
    }
    bool Close() override { return std::fflush(m_file.get()) == 0; }

private:
    File m_file;
};

bool ExpandOurWay(const std::string& source, const std::string& destination, const HeadSizeSelection& dlg) {
    File in = OpenFile(source, "rb");
    File out = OpenFile(destination, "wb");
    if (!in || !out)
        return false;
    BinaryFileInput input(std::move(in));
    BinaryFileOutput output(std::move(out));
    ExpandTemplate(input, output, dlg);
    return true;
}

// The reference: the token rules on the runtime's text mode, one character at a time. Only EOF ends the
// loop, so a byte 255 (which fgetc gives as 255, not as EOF) is copied like any other.
bool ExpandWithRuntimeTextMode(const std::string& source, const std::string& destination,
                               const HeadSizeSelection& dlg) {
    File in = OpenFile(source, "r");
    File out = OpenFile(destination, "w");
    if (!in || !out)
        return false;
    int c = 0;
    while ((c = std::fgetc(in.get())) != EOF) {
        if (c != '#') {
            std::fputc(c, out.get());
            continue;
        }
        std::string token;
        bool closed = false;
        while ((c = std::fgetc(in.get())) != EOF) {
            if (c == '#') {
                closed = true;
                break;
            }
            token += static_cast<char>(c);
        }
        if (!closed)
            break; // a token without its closing '#' is dropped
        const char* value = token == "DOTS"   ? g_szHeadDots[dlg.m_nHeadSize]
                            : token == "MM"   ? g_szHeadSizeMm[dlg.m_nHeadSize]
                            : token == "PORT" ? g_szPortName
                                              : "";
        std::fputs(value, out.get());
    }
    return true;
}

// The first difference with the bytes around it, 16 to a row, both sides under each other.
std::string HexDumpOfDifference(const std::string& ours, const std::string& runtime) {
    const auto mismatch = std::mismatch(ours.begin(), ours.end(), runtime.begin(), runtime.end());
    const size_t first = static_cast<size_t>(mismatch.first - ours.begin());
    const size_t from = first < 32 ? 0 : (first - 32) & ~size_t{15};
    const size_t to = std::max(ours.size(), runtime.size());
    std::string dump = "sizes: ours " + std::to_string(ours.size()) + ", runtime's " +
                       std::to_string(runtime.size()) + "; first difference at byte " +
                       std::to_string(first) + "\n";
    char line[32];
    for (size_t row = from; row < to && row < from + 96; row += 16) {
        for (const std::string* side : {&ours, &runtime}) {
            std::snprintf(line, sizeof line, "%08lx %s ", static_cast<unsigned long>(row),
                          side == &ours ? "ours   " : "runtime");
            dump += line;
            for (size_t i = row; i < row + 16; ++i) {
                if (i < side->size()) {
                    std::snprintf(line, sizeof line, "%02x", static_cast<unsigned char>((*side)[i]));
                    dump += line;
                } else {
                    dump += "..";
                }
                dump += i == first ? '<' : ' ';
            }
            dump += "\n";
        }
    }
    return dump;
}

// Where the files of this test go: beside the fixture's scratch folders.
std::string ScratchFolder() {
    const std::string configured = EnvironmentVariable("BROVALIN_E2E_SCRATCH");
    if (!configured.empty())
        return JoinPath(ToWindowsPath(configured), "text-mode");
    char temp[MAX_PATH + 1] = "";
    ::GetTempPathA(sizeof temp, temp);
    return JoinPath(JoinPath(temp, "brovalin-e2e"), "text-mode");
}

struct AwkwardInput {
    const char* name;
    std::string bytes;
};
void PrintTo(const AwkwardInput& input, std::ostream* out) {
    *out << input.name << " (" << input.bytes.size() << " bytes)";
}
std::string NameOf(const ::testing::TestParamInfo<AwkwardInput>& input) {
    return input.param.name;
}

std::string Repeated(char c, size_t count) {
    return std::string(count, c);
}

// `text` placed so that its byte `at` lands at offset `boundary` of the file.
std::string Straddling(size_t boundary, size_t at, const std::string& text) {
    return Repeated('x', boundary - at) + text + "tail\r\n";
}

// Line ends, hashes, Ctrl-Z and byte 255 at pseudo-random places: every position relative to the runtime's
// and our buffer edges comes up somewhere.
std::string Mixed(unsigned seed, size_t size, bool withEndOfText) {
    static const char kAlphabet[] = "ab\r\n\r\n#MDOTSPR \xFF\r#";
    std::string text;
    unsigned state = seed;
    while (text.size() < size) {
        state = state * 1103515245u + 12345u;
        text += kAlphabet[(state >> 16) % (sizeof kAlphabet - 1)];
    }
    if (withEndOfText)
        text[size * 3 / 4] = '\x1A';
    return text;
}

std::vector<AwkwardInput> AwkwardInputs() {
    const std::string endOfText(1, '\x1A');
    const std::string byte255(1, '\xFF');
    return {
        {"Empty", ""},
        {"BareLf", "Width=#DOTS#\nModel #MM# mm on #PORT#\nNote #x# done\nab##cd\n"},
        {"CrLf", "Width=#DOTS#\r\nModel #MM# mm on #PORT#\r\nNote #x# done\r\nab##cd\r\n"},
        {"LoneCr", "a\rb\rc\r\nd"},
        {"CrAtTheVeryEnd", "last line\r"},
        {"CrCrLf", "a\r\r\nb\r\r\r\n"},
        {"LfCr", "a\n\rb\n\r"},
        {"CtrlZInTheMiddle", "kept\r\n" + endOfText + "dropped\r\n"},
        {"CrRightBeforeCtrlZ", "kept\r" + endOfText + "\ndropped"},
        {"Byte255", byte255 + "a" + byte255 + byte255 + "\r\n#MM" + byte255 + "#" + byte255},
        {"Tokens11And12", "#DOTSDOTSDOT#|#DOTSDOTSDOTS#|#MM#|#MMMMMMMMMMMM#|#mm#|#Dots#|# MM#"},
        {"TokenHoldingLineEnds", "#M\r\nM#|#\r\n#|#MM\r#"},
        {"UnterminatedToken", "kept #MM# kept #DOTS"},
        {"EndsRightAfterAHash", "kept\r\n#"},
        {"LongLines", Repeated('a', 5000) + "\r\n" + Repeated('b', 9000) + "\n" + Repeated('c', 70000)},
        {"CrLfSplitAt4096", Straddling(4096, 1, "\r\n")},
        {"CrLfSplitAt8192", Straddling(8192, 1, "\r\n")},
        {"CrAt4095ThenCr", Straddling(4096, 1, "\r\r\n")},
        {"CrAt4095ThenCtrlZ", Straddling(4096, 1, "\r" + endOfText)},
        {"CrAtTheEndOf4096Bytes", Repeated('x', 4095) + "\r"},
        {"TokenAcross4096", Straddling(4096, 3, "#DOTS#\r\n")},
        {"CrLfSplitAt65536", Straddling(65536, 1, "\r\n")},
        {"MixedSmall", Mixed(1, 3000, false)},
        {"MixedAcrossBuffers", Mixed(2, 200000, false)},
        {"MixedWithCtrlZ", Mixed(3, 150000, true)},
    };
}

class TextModeEquivalenceTest : public ::testing::TestWithParam<AwkwardInput> {};

TEST_P(TextModeEquivalenceTest, OurExpansionWritesWhatTheRuntimesTextModeWrites) {
    const std::string folder = ScratchFolder();
    ASSERT_TRUE(CreateFolders(folder)) << folder;
    const std::string stem = JoinPath(folder, GetParam().name);
    ASSERT_TRUE(WriteWholeFile(stem + ".template", GetParam().bytes));

    HeadSizeSelection dlg;
    dlg.m_nHeadSize = 3; // 72 mm: 72 and 576
    ASSERT_TRUE(ExpandOurWay(stem + ".template", stem + ".ours", dlg));
    ASSERT_TRUE(ExpandWithRuntimeTextMode(stem + ".template", stem + ".runtime", dlg));

    std::string ours;
    std::string runtime;
    ASSERT_TRUE(ReadWholeFile(stem + ".ours", &ours));
    ASSERT_TRUE(ReadWholeFile(stem + ".runtime", &runtime));
    EXPECT_TRUE(ours == runtime) << HexDumpOfDifference(ours, runtime);
}

INSTANTIATE_TEST_SUITE_P(AwkwardInputs, TextModeEquivalenceTest, ::testing::ValuesIn(AwkwardInputs()),
                         NameOf);

} // namespace
} // namespace e2e
