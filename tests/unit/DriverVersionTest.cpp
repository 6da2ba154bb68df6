// A driver's version: the version line of a description file, and the comparison of dotted numbers.
#include "core/prep/DriverVersion.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace std::string_literals;

// Checks the three steps that turn a description file into a comparable version: finding its
// version line, accepting the value as a dotted number, and ordering two such numbers. A value is
// reported only when exactly one version line exists and its value passes as a dotted number;
// otherwise a status says why not. The comparison works on the digits of each part, so neither
// missing trailing parts nor very long ones upset it. The length limit is tested from both sides,
// at the last length accepted and one above it.
TEST(FindVersionLine, ReadsTheValueWithoutQuotesBlanksAndLineEnds) {
    const std::string longValue(kMaxVersionChars + 1, '1');
    const struct {
        const char* what;
        // A std::string rather than a C string, because the binary cases contain zero bytes. Their
        // literals need the s suffix, or the text would end at the first zero.
        std::string bytes;
        // Two version lines are refused even if they agree or one is empty, so neither is picked
        // over the other.
        VersionLineStatus status;
        const char* version;
    } cases[] = {
        {"quoted, LF", "*GPDSpecVersion: \"1.0\"\n*GPDFileVersion: \"1.0.0.1\"\n*ModelName: \"x\"\n",
         VersionLineStatus::Found, "1.0.0.1"},
        {"CR LF", "*GPDFileVersion: \"1.0.0.2\"\r\n*ModelName: \"x\"\r\n", VersionLineStatus::Found,
         "1.0.0.2"},
        {"last line without its end", "*%\n*GPDFileVersion: \"3.1\"", VersionLineStatus::Found, "3.1"},
        {"blanks and tabs everywhere", "\t *GPDFileVersion \t:  \" 2.0.10 \" \t\r\n",
         VersionLineStatus::Found, "2.0.10"},
        {"unquoted", "*GPDFileVersion: 4\n", VersionLineStatus::Found, "4"},
        {"no version line", "*GPDSpecVersion: \"1.0\"\n*ModelName: \"x\"\n", VersionLineStatus::Missing, ""},
        {"empty file", "", VersionLineStatus::Missing, ""},
        {"a comment that names it", "*% *GPDFileVersion: \"9.9\"\n", VersionLineStatus::Missing, ""},
        {"a longer keyword", "*GPDFileVersionX: \"9.9\"\n", VersionLineStatus::Missing, ""},
        {"another case", "*gpdfileversion: \"9.9\"\n", VersionLineStatus::Missing, ""},
        {"keyword without a colon", "*GPDFileVersion \"9.9\"\n", VersionLineStatus::Missing, ""},
        {"two lines", "*GPDFileVersion: \"1.0\"\n*GPDFileVersion: \"1.0\"\n", VersionLineStatus::TwoLines,
         ""},
        {"two lines, one of them empty", "*GPDFileVersion: \"1.0\"\n*GPDFileVersion:\n",
         VersionLineStatus::TwoLines, ""},
        {"letters", "*GPDFileVersion: \"1.0 beta\"\n", VersionLineStatus::NotANumber, ""},
        {"an empty part", "*GPDFileVersion: \"1..0\"\n", VersionLineStatus::NotANumber, ""},
        {"an empty value", "*GPDFileVersion: \"\"\n", VersionLineStatus::NotANumber, ""},
        {"an unclosed quote", "*GPDFileVersion: \"1.0\n", VersionLineStatus::NotANumber, ""},
        {"a template token", "*GPDFileVersion: \"1.0.#MM#\"\n", VersionLineStatus::NotANumber, ""},
        {"very long", "*GPDFileVersion: \"" + longValue + "\"\n", VersionLineStatus::NotANumber, ""},
        {"binary", "*GPDFileVersion: \"1.\0\xFF\x1A.2\"\n"s, VersionLineStatus::NotANumber, ""},
        {"binary lines around it", "\0\xFE\r\r\n*GPDFileVersion: \"5\"\n\xFF\0"s, VersionLineStatus::Found,
         "5"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.what);
        const VersionLine line = FindVersionLine(test.bytes);
        EXPECT_EQ(line.status, test.status);
        // For every status but Found the version must be empty, so a rejected value such as 1.0
        // beta does not leak out.
        EXPECT_EQ(line.version, test.version);
    }
    // The limit itself is still a version.
    const std::string longest(kMaxVersionChars, '7');
    // The limit counts the value alone, without the keyword before it. This line also has neither
    // quotes nor a line end.
    EXPECT_EQ(FindVersionLine("*GPDFileVersion: " + longest).version, longest);
}

// Parts missing at the end count as zero, so 1.0 equals 1.0.0, and leading zeros do not count, so
// 01.002 equals 1.2. Parts are numbers, not text: 10 is above 9 although it sorts before it as
// text. In the last row both parts exceed 64 bits, and a conversion that stops at the largest
// value would call them equal.
TEST(CompareVersions, ComparesDottedNumbersPartByPart) {
    const struct {
        const char* a;
        const char* b;
        int order; // -1: a is older, 0: the same, 1: a is newer
    } cases[] = {
        {"1.0", "1.0", 0},
        {"1.0", "1.0.0", 0},
        {"1", "1.0.0.0", 0},
        {"1.0.0.1", "1.0.0.2", -1},
        {"1.0.0.2", "1.0.0.1", 1},
        {"1.10", "1.9", 1},
        {"1.9", "1.10", -1},
        {"2", "1.99.99", 1},
        {"1.0.1", "1.0", 1},
        {"1.0", "1.0.1", -1},
        {"01.002", "1.2", 0},
        {"0.0", "0", 0},
        {"1.00010", "1.9", 1},
        // Parts longer than any machine number still compare as numbers.
        {"1.99999999999999999999999", "1.100000000000000000000000", -1},
        {"18446744073709551617", "18446744073709551616", 1},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(std::string(test.a) + " against " + test.b);
        EXPECT_EQ(CompareVersions(test.a, test.b), test.order);
        // Swapping the arguments must flip the sign exactly, so each row also checks the opposite
        // direction; equal versions stay at 0.
        EXPECT_EQ(CompareVersions(test.b, test.a), -test.order);
    }
}

TEST(IsDottedNumber, AcceptsOnlyDigitsInNonEmptyParts) {
    for (const char* good : {"1", "1.0", "1.0.0.2", "10.200.3000", "007"})
        EXPECT_TRUE(IsDottedNumber(good)) << good;
    // Signs, blanks and line ends are refused here, so whoever reads a value from a file has to
    // strip them first, as the version line search does.
    for (const char* bad : {"", ".", "1.", ".1", "1..2", "1.0a", "v1", "1,0", "1 .0", "-1", "+1", "1.0\n"})
        EXPECT_FALSE(IsDottedNumber(bad)) << bad;
    EXPECT_TRUE(IsDottedNumber(std::string(kMaxVersionChars, '1')));
    // The limit applies to the text as a whole, even when it is a single part made only of digits.
    EXPECT_FALSE(IsDottedNumber(std::string(kMaxVersionChars + 1, '1')));
}

} // namespace
