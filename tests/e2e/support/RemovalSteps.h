// RemovalFixture: the fixture of the tests of Uninstall, Uninstall All, the progress window and the OEM INF
// purge. It starts the program with the sample package's log and run time and presses the main window's
// buttons; the fixture's progress watch follows the run.
#pragma once

#include "tests/e2e/support/InstallerFixture.h"

namespace e2e {
// Its own namespace: other areas' helpers live beside it in the same test program.
namespace removal {

// Control IDs a user meets on the way through a removal.
constexpr int kUninstallButtonId = 3;
constexpr int kUninstallAllButtonId = 4;
constexpr int kFirstHeadSizeRadioId = 1000; // 1000..1005 stand for the widths in catalogue order

struct HeadSize {
    const char* mm;
    const char* dots;
};
// The six widths in catalogue order, with their printable width in dots (8 per millimetre).
extern const HeadSize kHeadSizes[6];

class RemovalFixture : public ::e2e::InstallerFixture {
protected:
    // Every test starts without an installed driver or OEM INF of an earlier one.
    void SetUp() override;

    // Starts the program with the sample package logging each batch run to fixtureLog() and, when
    // `batchSeconds` > 0, running that long; waits for the main window.
    ::testing::AssertionResult StartProgram(int batchSeconds, HWND* main);
    // Checks the radio button of catalogue index `headSize` as a user's click would.
    ::testing::AssertionResult CheckHeadSize(HWND main, int headSize);
    // Waits for the program's end after a press that should end it, noting whether the main window came
    // back meanwhile.
    ::testing::AssertionResult WaitForExitWatchingMain(HWND main, DWORD* exitCode, bool* mainWindowShown);
};

} // namespace removal
} // namespace e2e
