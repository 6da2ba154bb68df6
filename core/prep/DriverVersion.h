// A driver's version: the *GPDFileVersion line of its description file, and how two versions compare.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The longest version text taken; a longer one is no version a package writes.
constexpr size_t kMaxVersionChars = 64;

enum class VersionLineStatus {
    Found,      // `version` holds the dotted number
    Missing,    // no *GPDFileVersion line
    TwoLines,   // more than one: which one the system reads is not ours to guess
    NotANumber, // its value is not a dotted number (letters, empty parts, too long, binary)
};
struct VersionLine {
    VersionLineStatus status = VersionLineStatus::Missing;
    std::string version; // Found: as written, without the quotes, blanks and line end around it
};

// The version line of a description file's bytes. A line is one when, after blanks, it starts with the
// keyword *GPDFileVersion (case as written in GPD files) followed by optional blanks and a colon; comment
// lines (*%) and longer keywords are not. Lines end with LF or CR LF.
VersionLine FindVersionLine(std::string_view bytes);

// Digits in one or more non-empty parts separated by dots, at most kMaxVersionChars: "1", "1.0.0.2".
bool IsDottedNumber(std::string_view text);

// Negative, zero or positive as `a` is older than, the same as or newer than `b`, both dotted numbers: part
// by part as numbers of any length, missing parts counting as 0 (1.0 equals 1.0.0; 1.10 is newer than 1.9).
int CompareVersions(std::string_view a, std::string_view b);

// "no version line", "two version lines", "a version line that is not a dotted number", or "version 1.0.0.2":
// what the log says of a description file.
std::string DescribeVersionLine(const VersionLine& line);
