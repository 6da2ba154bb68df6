// RemovalTest: the fixture of the tests of Uninstall, Uninstall All, the progress window and the OEM INF
// purge. It starts the program with the sample package's log and run time, presses the main window's
// buttons, finds the progress window and watches it, sample by sample, until it completes.
#pragma once

#include "tests/e2e/support/InstallerTest.h"

#include <string>
#include <vector>

namespace e2e {
// Its own namespace: other areas' helpers live beside it in the same test program.
namespace removal {

// Control IDs a user meets on the way through a removal.
constexpr int kUninstallButtonId = 3;
constexpr int kUninstallAllButtonId = 4;
constexpr int kFirstHeadSizeRadioId = 1000; // 1000..1005 stand for the widths in catalogue order
constexpr int kProgressBarId = 1007;
constexpr int kCompletionTextId = 1008;

struct HeadSize {
    const char* mm;
    const char* dots;
};
// The six widths in catalogue order, with their printable width in dots (8 per millimetre).
extern const HeadSize kHeadSizes[6];

// One look at the progress window. The buttons and the text are looked at before the bar is asked: the bar
// answers only at the program's next message pump, and a window seen completed is then sure to report 100.
struct ProgressSample {
    bool finishShown = false;
    bool exitShown = false;
    bool completionTextShown = false;
    bool mainWindowShown = false;
    int position = -1;
};

// Everything seen of one progress window until it completed (or the watch gave up).
struct ProgressWatch {
    std::vector<ProgressSample> samples;
    // The bar positions in the order seen, each change once.
    std::vector<int> positions;
    bool completed = false;
};

class RemovalTest : public ::e2e::InstallerTest {
protected:
    // Every test starts without an installed driver or OEM INF of an earlier one.
    void SetUp() override;

    // Starts the program with the sample package logging each batch run to fixtureLog() and, when
    // `batchSeconds` > 0, running that long; waits for the main window.
    ::testing::AssertionResult StartProgram(int batchSeconds, HWND* main);
    // Checks the radio button of catalogue index `headSize` as a user's click would.
    ::testing::AssertionResult CheckHeadSize(HWND main, int headSize);
    ::testing::AssertionResult WaitForProgressWindow(HWND* progress);
    // Samples the progress window until it shows its completed state, the program ends or `timeoutMs`
    // passes. Watching never fails the test by itself: the caller judges `watch`.
    void WatchUntilCompleted(HWND progress, HWND main, DWORD timeoutMs, ProgressWatch* watch);
    // Waits for the program's end after a press that should end it, noting whether the main window came
    // back meanwhile.
    ::testing::AssertionResult WaitForExitWatchingMain(HWND main, DWORD* exitCode, bool* mainWindowShown);
};

// The positions as "10 20 30 100", for failure messages.
std::string PositionsText(const std::vector<int>& positions);

} // namespace removal
} // namespace e2e
