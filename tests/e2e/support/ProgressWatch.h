// The progress window seen from outside, sample by sample, as the install and removal suites all watch it:
// every run of the program shows one, counts up in it and ends in its completed state.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

namespace e2e {

// The progress window's own controls beside Finish (IDOK) and Exit (IDCANCEL).
constexpr int kProgressBarId = 1007;
constexpr int kCompletionTextId = 1008;

// One look at the progress window. The buttons and the text are looked at before the bar is asked: the bar
// answers only at the program's next message pump, and a window seen completed is then sure to report 100.
struct ProgressSample {
    bool finishShown = false;
    bool exitShown = false;
    bool completionTextShown = false;
    bool mainWindowShown = false;
    int position = -1;
};

// Everything seen of one progress window until it completed, or the watch gave up.
struct ProgressWatch {
    HWND window = nullptr;
    std::vector<ProgressSample> samples;
    // The bar positions in the order seen, each change once.
    std::vector<int> positions;
    // Seen in its completed state: Finish and the completion text shown, the bar at 100.
    bool completed = false;
};

// The main window and the progress window share their caption; only the progress window has the bar.
bool IsProgressWindow(HWND window);

// Samples `watch->window` until it shows its completed state, the window goes, `programRuns` answers false
// or `boundMs` passes. `beforeEachSample`, if given, runs first in every round: a test's own probes of the
// window go there, so that the sample after them sees the window as it is then. `main` is looked at too.
void SampleUntilCompleted(HWND main, DWORD boundMs, const std::function<bool()>& programRuns,
                          const std::function<void()>& beforeEachSample, ProgressWatch* watch);

// The positions as "10 20 30 100", for failure messages.
std::string PositionsText(const std::vector<int>& positions);

} // namespace e2e
