// The environment a started batch gets: the program's own block with TEMP, TMP and the command-search switch
// set, every other entry kept as it was and where it was.
#include "core/system/EnvironmentBlock.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Settings = std::vector<std::pair<std::string, std::string>>;

// A block written with '|' for each NUL, as "A=1|B=2||".
std::string Block(std::string text) {
    for (char& c : text)
        if (c == '|')
            c = '\0';
    return text;
}

TEST(EnvironmentBlock, SetsEachVariableInPlaceOrWhereTheOrderOfNamesPutsIt) {
    const Settings batchSettings = {
        {"NoDefaultCurrentDirectoryInExePath", "1"}, {"TEMP", "C:\\Run"}, {"TMP", "C:\\Run"}};
    const struct {
        const char* what;
        std::string block; // empty: no block at all
        std::string expected;
    } cases[] = {
        {"no variables", "", Block("NoDefaultCurrentDirectoryInExePath=1|TEMP=C:\\Run|TMP=C:\\Run||")},
        {"values replaced in place, names compared without regard to case",
         Block("ComSpec=C:\\cmd.exe|Path=C:\\Windows|temp=C:\\Users\\Public|Tmp=C:\\Shared|windir=C:"
               "\\Windows||"),
         Block("ComSpec=C:\\cmd.exe|NoDefaultCurrentDirectoryInExePath=1|Path=C:\\Windows|TEMP=C:\\Run|"
               "TMP=C:\\Run|windir=C:\\Windows||")},
        {"the hidden per-drive folders stay first, a value holding = stays whole",
         Block("=C:=C:\\Work|=ExitCode=00000000|A=x=y|Z=1||"),
         Block("=C:=C:\\Work|=ExitCode=00000000|A=x=y|NoDefaultCurrentDirectoryInExePath=1|TEMP=C:\\Run|"
               "TMP=C:\\Run|Z=1||")},
        {"a name that only begins like one set is another variable", Block("TEMPLATE=keep|TMPDIR=keep||"),
         Block("NoDefaultCurrentDirectoryInExePath=1|TEMP=C:\\Run|TEMPLATE=keep|TMP=C:\\Run|TMPDIR=keep||")},
        {"a switch already set is set again, not doubled", Block("NODEFAULTCURRENTDIRECTORYINEXEPATH=0||"),
         Block("NoDefaultCurrentDirectoryInExePath=1|TEMP=C:\\Run|TMP=C:\\Run||")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(EnvironmentWith<char>(c.block.empty() ? nullptr : c.block.c_str(), batchSettings),
                  c.expected);
    }
}

} // namespace
