// Which names in the temporary folder the sweep of earlier runs' folders may judge: the exact shape of a
// run's folder only, as the wide listing returns the name. Everything else is left unopened.
#include "core/system/RunFolderName.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct NameCase {
    // Kept in UTF-16 so that the fullwidth characters reach the check as they are. Converted to an
    // ANSI code page first, some could turn into the plain characters they resemble, and the row
    // would test something else.
    std::u16string name;
    bool judged;
    const char* why;
};

// The shape is the prefix, in either case, followed by exactly 16 hexadecimal digits. The refused
// rows each break one part of it: 15 or 17 digits, a g among them, an underscore for the hyphen,
// or a path character in a digit's place. The names with fullwidth characters matter because,
// best-fitted to "..\", they could lead out of the temporary folder.
TEST(RunFolderName, OnlyTheExactShapeIsJudged) {
    const NameCase cases[] = {
        {u"Brovalin-0123456789abcdef", true, "the shape a run gives its folder"},
        {u"Brovalin-0123456789ABCDEF", true, "upper-case digits name the same kind of folder"},
        {u"BROVALIN-0123456789abcdef", true, "Windows ignores the case of a name"},
        {u"Brovalin-\uFF3C..\uFF3C..\uFF3CDeploy", false, "fullwidth reverse solidi best-fit to '\\'"},
        {u"Brovalin-\uFF0F..\uFF0F..\uFF0FDeploy", false, "fullwidth solidi best-fit to '/'"},
        {u"Brovalin-0123456789abcde\uFF0E", false, "a fullwidth full stop best-fits to '.'"},
        {u"Brovalin-0123456789abcd\uFF1A\uFF3C", false, "a fullwidth colon and reverse solidus"},
        {u"Brovalin-\uFF10123456789abcdef", false, "a fullwidth digit best-fits to '0'"},
        {u"Brovalin-0123456789abcde\\", false, "a reverse solidus"},
        {u"Brovalin-01234567.9abcdef", false, "a full stop"},
        {u"Brovalin-0123456:89abcdef", false, "a colon"},
        {u"Brovalin-0123456789abcde", false, "15 digits"},
        {u"Brovalin-0123456789abcdef0", false, "17 digits"},
        {u"Brovalin-0123456789abcdeg", false, "a digit that is not hexadecimal"},
        {u"Brovalin_0123456789abcdef", false, "another separator"},
        {u"Brovalin", false, "the staging folder's name of earlier versions"},
        {u"Brovalin-", false, "the prefix alone"},
        {u"", false, "no name"},
    };
    for (const NameCase& test : cases) {
        // The reason, not the name, labels a failure, since several names look alike when printed.
        SCOPED_TRACE(test.why);
        EXPECT_EQ(run_folder_name::IsRunFolderName(test.name.c_str()), test.judged);
    }
}

} // namespace
