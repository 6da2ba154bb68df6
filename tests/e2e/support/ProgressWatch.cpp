// The sampling of the progress window that every install and removal test watches.
#include "tests/e2e/support/ProgressWatch.h"

#include "tests/e2e/driver/UiDriver.h"

#include <commctrl.h>

namespace e2e {
namespace {

constexpr DWORD kPollIntervalMs = 20;

bool IsShown(HWND dialog, int controlId) {
    const HWND control = ::GetDlgItem(dialog, controlId);
    return control != nullptr && ::IsWindowVisible(control) != FALSE;
}

} // namespace

// The null test comes first, so ClassNameOf is asked only about a control that exists. The class
// test then turns away a window that uses the same ID for some other control.
bool IsProgressWindow(HWND window) {
    const HWND bar = ::GetDlgItem(window, kProgressBarId);
    return bar != nullptr && uidriver::ClassNameOf(bar) == PROGRESS_CLASSA;
}

// Adds to what the watch already holds and only ever sets completed to true, so each progress
// window needs a fresh ProgressWatch.
void SampleUntilCompleted(HWND main, DWORD boundMs, const std::function<bool()>& programRuns,
                          const std::function<void()>& beforeEachSample, ProgressWatch* watch) {
    const HWND progress = watch->window;
    const HWND bar = ::GetDlgItem(progress, kProgressBarId);
    const ULONGLONG start = ::GetTickCount64();
    // These conditions are tested only between rounds, so the last round can run past boundMs.
    // Leaving through any of them keeps completed as it was.
    while (::GetTickCount64() - start < boundMs && programRuns() && ::IsWindow(progress)) {
        if (beforeEachSample)
            beforeEachSample();
        ProgressSample sample;
        sample.finishShown = IsShown(progress, IDOK);
        sample.exitShown = IsShown(progress, IDCANCEL);
        sample.completionTextShown = IsShown(progress, kCompletionTextId);
        sample.mainWindowShown = main != nullptr && ::IsWindowVisible(main) != FALSE;
        // The whole round is dropped, so a stored sample always has an answered position; the
        // sleep is skipped too.
        if (!uidriver::QueryProgress(bar, &sample.position))
            continue; // the answer did not come in time; ask again
        watch->samples.push_back(sample);
        // Only neighbours are compared: readings 10, 10, 20, 10 give 10, 20, 10, so a bar that
        // runs backwards stays visible.
        if (watch->positions.empty() || watch->positions.back() != sample.position)
            watch->positions.push_back(sample.position);
        if (sample.finishShown && sample.completionTextShown && sample.position == 100) {
            watch->completed = true;
            return;
        }
        ::Sleep(kPollIntervalMs);
    }
}

std::string PositionsText(const std::vector<int>& positions) {
    std::string text;
    for (const int position : positions)
        text += (text.empty() ? "" : " ") + std::to_string(position);
    return text;
}

} // namespace e2e
