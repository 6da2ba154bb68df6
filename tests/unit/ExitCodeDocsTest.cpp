// The exit codes are stated once, in the program's table: the usage text and the log are made from it, and
// the deployment documents must list exactly its codes.
#include "core/unattended/UnattendedExitCodes.h"
#include "core/unattended/UnattendedRequest.h"

#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

namespace {

std::string ReadSourceFile(const std::string& name) {
    std::ifstream file(std::string(BROVALIN_SOURCE_DIR) + "/" + name, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

std::set<int> TableCodes() {
    std::set<int> codes;
    for (size_t i = 0; i < kExitCodeCount; ++i)
        codes.insert(kExitCodes[i].code);
    return codes;
}

// The codes of the rows "| <code> | ... |" under the document's "## Exit codes" heading.
std::set<int> DocumentedRows(const std::string& document) {
    std::set<int> codes;
    const size_t section = document.find("\n## Exit codes\n");
    const size_t end = document.find("\n## ", section + 1);
    std::istringstream lines(document.substr(section, end - section));
    std::string line;
    while (std::getline(lines, line)) {
        size_t digits = 2;
        while (line.rfind("| ", 0) == 0 && digits < line.size() &&
               std::isdigit(static_cast<unsigned char>(line[digits])))
            ++digits;
        if (digits > 2 && line.compare(digits, 2, " |") == 0)
            codes.insert(std::stoi(line.substr(2, digits - 2)));
    }
    return codes;
}

// The numbers standing on their own in the paragraph that begins "0 is success".
std::set<int> NumbersInSentence(const std::string& document) {
    std::set<int> codes;
    const size_t start = document.find("\n0 is success");
    const size_t end = document.find("\n\n", start + 1);
    const std::string sentence = document.substr(start + 1, end - start - 1);
    for (size_t i = 0; i < sentence.size(); ++i) {
        const bool startsNumber =
            std::isdigit(static_cast<unsigned char>(sentence[i])) &&
            (i == 0 || std::isspace(static_cast<unsigned char>(sentence[i - 1])) || sentence[i - 1] == '(');
        if (!startsNumber)
            continue;
        size_t after = i;
        while (after < sentence.size() && std::isdigit(static_cast<unsigned char>(sentence[after])))
            ++after;
        // "1.0" or "72mm" is no exit code; "1603," is.
        if (after == sentence.size() || std::string(" ,.)").find(sentence[after]) != std::string::npos)
            codes.insert(std::stoi(sentence.substr(i, after - i)));
        i = after;
    }
    return codes;
}

TEST(ExitCodes, TheDeploymentDocumentsListExactlyTheProgramsCodes) {
    const std::string deploying = ReadSourceFile("docs/deploying.md");
    ASSERT_NE(deploying.find("\n## Exit codes\n"), std::string::npos);
    EXPECT_EQ(DocumentedRows(deploying), TableCodes());
    const std::string readme = ReadSourceFile("README.md");
    ASSERT_NE(readme.find("\n0 is success"), std::string::npos);
    EXPECT_EQ(NumbersInSentence(readme), TableCodes());
}

TEST(ExitCodes, TheUsageListsEachCodeOnceWithItsMeaning) {
    const std::string usage = UnattendedUsage();
    for (size_t i = 0; i < kExitCodeCount; ++i) {
        const std::string code = std::to_string(kExitCodes[i].code);
        EXPECT_NE(usage.find("\n  " + code + "  " + kExitCodes[i].meaning + "\n"), std::string::npos) << code;
    }
    EXPECT_EQ(TableCodes().size(), kExitCodeCount); // each code once
}

} // namespace
