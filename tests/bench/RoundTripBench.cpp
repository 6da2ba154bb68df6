// Message round trip of the progress window: how long a message sent to it (WM_NULL through
// SendMessageTimeout, as the shell and Task Manager do to tell whether a window hangs) waits for an answer
// while a batch runs, beside the same in the completed window, where the program does nothing else. Each
// round starts the program in the current folder (which holds the sample package) with its batches running a
// few seconds, presses Uninstall All, samples while the batches run, then in the completed window, and
// presses Finish. Prints one line per round and figure, in milliseconds:
//   roundtrip-p50 <round> <running> <completed>
//   roundtrip-p99 <round> <running> <completed>
//   roundtrip-max <round> <running> <completed>
// and on standard error how many sends each side made.
#include "app/resource.h"
#include "platform/UniqueHandle.h"
#include "tests/bench/BenchClock.h"

#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr char kMainCaption[] = "Brovalin Printer Installer";
constexpr DWORD kWindowTimeoutMilliseconds = 30000;
// Longer than any answer the program can owe: a program that waits in one-second slices answers within one.
constexpr UINT kSendTimeoutMilliseconds = 5000;
// Each of the six batches runs this long, so the sends meet every part of the waits.
constexpr char kBatchSeconds[] = "2";
// Not a divisor of a second: successive sends land at different points of a one-second slice.
constexpr DWORD kRunningSpacingMilliseconds = 37;
constexpr DWORD kCompletedSpacingMilliseconds = 5;

double MillisecondsNow() {
    return SecondsNow() * 1000.0;
}

struct WindowSearch {
    DWORD processId;
    int controlId; // the window holds this control
    HWND found;
};

BOOL CALLBACK FindDialog(HWND window, LPARAM parameter) {
    auto* search = reinterpret_cast<WindowSearch*>(parameter);
    DWORD owner = 0;
    ::GetWindowThreadProcessId(window, &owner);
    char caption[64] = "";
    ::GetWindowTextA(window, caption, sizeof caption);
    if (owner == search->processId && ::IsWindowVisible(window) && std::string(caption) == kMainCaption &&
        ::GetDlgItem(window, search->controlId) != nullptr) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

HWND WaitForDialog(DWORD processId, int controlId) {
    WindowSearch search{processId, controlId, nullptr};
    const double start = MillisecondsNow();
    while (search.found == nullptr && MillisecondsNow() - start < kWindowTimeoutMilliseconds) {
        ::EnumWindows(FindDialog, reinterpret_cast<LPARAM>(&search));
        ::Sleep(10);
    }
    return search.found;
}

bool FinishShown(HWND progress) {
    const HWND finish = ::GetDlgItem(progress, IDOK);
    return finish != nullptr && ::IsWindowVisible(finish);
}

// One send's round trip in milliseconds. A send that timed out counts with the time it waited: dropping it
// would hide exactly what is measured.
double RoundTrip(HWND window) {
    DWORD_PTR answer = 0;
    const double start = MillisecondsNow();
    ::SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, kSendTimeoutMilliseconds, &answer);
    return MillisecondsNow() - start;
}

// Nearest rank.
double Percentile(std::vector<double> values, double fraction) {
    if (values.empty())
        return -1;
    std::sort(values.begin(), values.end());
    const size_t rank = static_cast<size_t>(std::ceil(fraction * static_cast<double>(values.size())));
    return values[std::min(values.size(), std::max<size_t>(rank, 1)) - 1];
}

struct RoundSamples {
    std::vector<double> running;
    std::vector<double> completed;
};

// One program run; false when it did not go as planned.
bool MeasureRound(const std::string& program, int sends, RoundSamples* samples) {
    std::string commandLine = "\"" + program + "\"";
    STARTUPINFOA startup;
    ::ZeroMemory(&startup, sizeof(startup));
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION information;
    ::ZeroMemory(&information, sizeof(information));
    if (!::CreateProcessA(program.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                          &startup, &information)) {
        std::fprintf(stderr, "cannot start %s (error %lu)\n", program.c_str(), ::GetLastError());
        return false;
    }
    const UniqueHandle process(information.hProcess);
    const UniqueHandle thread(information.hThread);

    bool measured = false;
    const HWND main = WaitForDialog(information.dwProcessId, IDC_BUTTON_UNINSTALL_ALL);
    if (main != nullptr && ::PostMessageA(::GetDlgItem(main, IDC_BUTTON_UNINSTALL_ALL), BM_CLICK, 0, 0)) {
        const HWND progress = WaitForDialog(information.dwProcessId, IDC_PROGRESS_BAR);
        if (progress != nullptr) {
            // A send that began or ended in the completed window is neither side's.
            while (static_cast<int>(samples->running.size()) < sends && !FinishShown(progress)) {
                const double milliseconds = RoundTrip(progress);
                if (!FinishShown(progress))
                    samples->running.push_back(milliseconds);
                ::Sleep(kRunningSpacingMilliseconds);
            }
            const double start = MillisecondsNow();
            while (!FinishShown(progress) && MillisecondsNow() - start < kWindowTimeoutMilliseconds * 4)
                ::Sleep(10);
            while (FinishShown(progress) && static_cast<int>(samples->completed.size()) < sends) {
                samples->completed.push_back(RoundTrip(progress));
                ::Sleep(kCompletedSpacingMilliseconds);
            }
            measured = !samples->running.empty() && static_cast<int>(samples->completed.size()) == sends;
            ::PostMessageA(::GetDlgItem(progress, IDOK), BM_CLICK, 0, 0);
        }
    }
    if (::WaitForSingleObject(process.get(), kWindowTimeoutMilliseconds) != WAIT_OBJECT_0) {
        ::TerminateProcess(process.get(), 255);
        ::WaitForSingleObject(process.get(), kWindowTimeoutMilliseconds);
        measured = false;
    }
    return measured;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr,
                     "usage: %s <rounds> <sends per side> <program>  (run in a folder holding the Brovalin "
                     "sample package)\n",
                     argv[0]);
        return 2;
    }
    const int rounds = std::atoi(argv[1]);
    const int sends = std::atoi(argv[2]);
    const std::string program = argv[3];
    // The program inherits these: a temporary folder of its own on the system drive, where a user's is (under
    // Wine the current folder may be on a drive that stands for the Unix root), and batches that run a few
    // seconds.
    char temp[MAX_PATH];
    const DWORD length = ::GetTempPathA(MAX_PATH, temp);
    const std::string ownTemp = std::string(temp, length < MAX_PATH ? length : 0) + "brovalin-roundtrip";
    if (length == 0 || length >= MAX_PATH || ownTemp.size() >= MAX_PATH) {
        std::fprintf(stderr, "no usable temporary folder\n");
        return 1;
    }
    ::CreateDirectoryA(ownTemp.c_str(), nullptr);
    ::SetEnvironmentVariableA("TEMP", ownTemp.c_str());
    ::SetEnvironmentVariableA("TMP", ownTemp.c_str());
    ::SetEnvironmentVariableA("BROVALIN_FIXTURE_SECONDS", kBatchSeconds);

    int failures = 0;
    for (int round = 1; round <= rounds; ++round) {
        RoundSamples samples;
        if (!MeasureRound(program, sends, &samples)) {
            std::fprintf(stderr, "round %d: no complete measurement\n", round);
            ++failures;
            continue;
        }
        std::printf("roundtrip-p50 %d %.3f %.3f\n", round, Percentile(samples.running, 0.50),
                    Percentile(samples.completed, 0.50));
        std::printf("roundtrip-p99 %d %.3f %.3f\n", round, Percentile(samples.running, 0.99),
                    Percentile(samples.completed, 0.99));
        std::printf("roundtrip-max %d %.3f %.3f\n", round, Percentile(samples.running, 1.0),
                    Percentile(samples.completed, 1.0));
        std::fflush(stdout);
        std::fprintf(stderr, "round %d: %zu sends while the batches ran, %zu in the completed window\n",
                     round, samples.running.size(), samples.completed.size());
    }
    return failures == 0 ? 0 : 1;
}
