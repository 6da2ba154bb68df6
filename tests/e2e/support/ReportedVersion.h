// What GetVersionExA tells the program under test. Wine shows a program the Windows version that is set for
// its file name, and not always what the setting's name says (Wine 8.0 swaps the product types of win7 and
// win2008r2), so a test that depends on the version asks: a copy of this test program, under the program's
// file name, reports what it is shown and ends before any test runs in it.
#pragma once

#include <gtest/gtest.h>

#include <string>

namespace e2e {

struct ReportedVersion {
    unsigned major = 0;
    unsigned minor = 0;
    unsigned productType = 0; // 1 workstation, 2 domain controller, 3 server
};

// Places the copy in `folder` (created if needed) and runs it once.
::testing::AssertionResult QueryVersionShownToProgram(const std::string& folder, ReportedVersion* version);

} // namespace e2e
