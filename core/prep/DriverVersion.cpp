/*
 * Finds the version in a description file's bytes and orders two such versions. FindVersionLine
 * cuts the bytes into lines, lets VersionValue pick out the value of each version line, and
 * accepts a single one that passes IsDottedNumber. CompareVersions expects texts that passed the
 * same test, since it does not check for digits itself. The parsing works on views into the
 * caller's bytes; only the version found is copied.
 */
#include "core/prep/DriverVersion.h"

namespace {

constexpr std::string_view kVersionKeyword = "*GPDFileVersion";

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Besides blanks, a CR is trimmed at both ends, because lines are cut at LF alone and a CR LF file
// leaves the CR on the line.
std::string_view TrimBlanks(std::string_view text) {
    while (!text.empty() && (IsBlank(text.front()) || text.front() == '\r'))
        text.remove_prefix(1);
    while (!text.empty() && (IsBlank(text.back()) || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

// The value of a version line, without blanks, quotes and the CR of a CR LF around it; false when the line
// is not a version line.
bool VersionValue(std::string_view line, std::string_view* value) {
    line = TrimBlanks(line);
    if (line.substr(0, kVersionKeyword.size()) != kVersionKeyword)
        return false;
    line.remove_prefix(kVersionKeyword.size());
    while (!line.empty() && IsBlank(line.front()))
        line.remove_prefix(1);
    // This also turns away longer keywords: in "*GPDFileVersionX: 1" the X stands where the colon
    // must be.
    if (line.empty() || line.front() != ':')
        return false;
    std::string_view text = TrimBlanks(line.substr(1));
    // At least two characters are needed, so that a lone quote is not taken for both the opening
    // and the closing one.
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"')
        text = TrimBlanks(text.substr(1, text.size() - 2));
    *value = text;
    return true;
}

// The next part of a dotted number, its leading zeros dropped ("007" -> "7", "0" -> ""); empty past the end.
std::string_view NextPart(std::string_view* rest) {
    // Without a dot, find gives npos: substr then takes all the text and the rest becomes empty,
    // which ends the caller's loop.
    const size_t dot = rest->find('.');
    std::string_view part = rest->substr(0, dot);
    *rest = dot == std::string_view::npos ? std::string_view() : rest->substr(dot + 1);
    // With the zeros gone, a part's length tells its magnitude; CompareVersions relies on that.
    while (!part.empty() && part.front() == '0')
        part.remove_prefix(1);
    return part;
}

} // namespace

VersionLine FindVersionLine(std::string_view bytes) {
    VersionLine found;
    size_t versionLines = 0;
    std::string_view value;
    while (!bytes.empty()) {
        const size_t end = bytes.find('\n');
        // A last line without an LF counts too: end is npos and substr takes what remains.
        const std::string_view line = bytes.substr(0, end);
        bytes = end == std::string_view::npos ? std::string_view() : bytes.substr(end + 1);
        std::string_view lineValue;
        if (VersionValue(line, &lineValue)) {
            ++versionLines;
            // A later version line overwrites an earlier value, which does no harm, as the value
            // is used only when the count is exactly one.
            value = lineValue;
        }
    }
    if (versionLines > 1) {
        found.status = VersionLineStatus::TwoLines;
    } else if (versionLines == 1 && !IsDottedNumber(value)) {
        found.status = VersionLineStatus::NotANumber;
    } else if (versionLines == 1) {
        found.status = VersionLineStatus::Found;
        found.version = std::string(value);
    }
    return found;
}

bool IsDottedNumber(std::string_view text) {
    if (text.empty() || text.size() > kMaxVersionChars)
        return false;
    // False at the start and after each dot. A dot met while it is false means an empty part
    // (".1", "1..2"), and ending with it false means a trailing dot ("1.").
    bool partStarted = false;
    for (const char c : text) {
        if (c == '.' && !partStarted)
            return false;
        if (c != '.' && !IsDigit(c))
            return false;
        partStarted = c != '.';
    }
    return partStarted;
}

int CompareVersions(std::string_view a, std::string_view b) {
    // Runs until both texts are used up. For 1.10 against 1.9 the first parts match, then "10" is
    // longer than "9", so the result is 1. For 1.0 against 1.0.0 the zero parts and the missing
    // one all become empty and the result is 0.
    while (!a.empty() || !b.empty()) {
        const std::string_view partA = NextPart(&a);
        const std::string_view partB = NextPart(&b);
        // Without leading zeros the longer number is the larger; of two as long, the first digit that
        // differs.
        if (partA.size() != partB.size())
            return partA.size() < partB.size() ? -1 : 1;
        // Parts of equal length compare as text just as they would as numbers, so no conversion
        // can overflow.
        const int digits = partA.compare(partB);
        if (digits != 0)
            return digits < 0 ? -1 : 1;
    }
    return 0;
}

std::string DescribeVersionLine(const VersionLine& line) {
    switch (line.status) {
    case VersionLineStatus::Found:
        return "version " + line.version;
    case VersionLineStatus::Missing:
        return "no version line";
    case VersionLineStatus::TwoLines:
        return "two version lines";
    case VersionLineStatus::NotANumber:
        break;
    }
    return "a version line that is not a dotted number";
}
