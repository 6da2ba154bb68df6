// Start-up time and peak working set of a program against its floor, both started by this driver in
// alternating order. For each program: CreateProcess, poll until a visible top-level window of that process
// exists (the moment a user sees it), read the process's peak working set once it has settled, then end it.
// Prints one line per round and figure:
//   startup <round> <program milliseconds> <floor milliseconds>
//   workingset <round> <program peak bytes> <floor peak bytes>
#include "platform/UniqueHandle.h"
#include "tests/bench/BenchClock.h"

#include <windows.h>

#include <psapi.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr DWORD kWindowTimeoutMilliseconds = 30000;
// Long enough for the first paint and the idle loop to settle, so the peak includes what showing costs.
constexpr DWORD kSettleMilliseconds = 500;

struct WindowSearch {
    DWORD processId;
    bool found;
};

BOOL CALLBACK FindVisibleWindow(HWND window, LPARAM parameter) {
    auto* search = reinterpret_cast<WindowSearch*>(parameter);
    DWORD owner = 0;
    ::GetWindowThreadProcessId(window, &owner);
    if (owner == search->processId && ::IsWindowVisible(window)) {
        search->found = true;
        return FALSE;
    }
    return TRUE;
}

struct StartResult {
    double milliseconds = -1;
    SIZE_T peakWorkingSet = 0;
};

StartResult MeasureStart(const std::string& program) {
    StartResult result;
    std::string commandLine = "\"" + program + "\"";
    STARTUPINFOA startup;
    ::ZeroMemory(&startup, sizeof(startup));
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION information;
    ::ZeroMemory(&information, sizeof(information));

    const double start = SecondsNow();
    if (!::CreateProcessA(program.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                          &startup, &information)) {
        std::fprintf(stderr, "cannot start %s (error %lu)\n", program.c_str(), ::GetLastError());
        return result;
    }
    const UniqueHandle process(information.hProcess);
    const UniqueHandle thread(information.hThread);

    WindowSearch search{information.dwProcessId, false};
    while (SecondsNow() - start < kWindowTimeoutMilliseconds / 1000.0) {
        ::EnumWindows(FindVisibleWindow, reinterpret_cast<LPARAM>(&search));
        if (search.found)
            break;
        if (::WaitForSingleObject(process.get(), 1) == WAIT_OBJECT_0)
            break; // ended before it showed a window: no figure
    }
    if (search.found) {
        result.milliseconds = (SecondsNow() - start) * 1000.0;
        ::Sleep(kSettleMilliseconds);
        PROCESS_MEMORY_COUNTERS counters;
        ::ZeroMemory(&counters, sizeof(counters));
        counters.cb = sizeof(counters);
        if (::GetProcessMemoryInfo(process.get(), &counters, sizeof(counters)))
            result.peakWorkingSet = counters.PeakWorkingSetSize;
    } else {
        std::fprintf(stderr, "%s showed no window\n", program.c_str());
    }
    ::TerminateProcess(process.get(), 0);
    ::WaitForSingleObject(process.get(), kWindowTimeoutMilliseconds);
    return result;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s <rounds> <program> <floor program>\n", argv[0]);
        return 2;
    }
    const int rounds = std::atoi(argv[1]);
    const std::string program = argv[2];
    const std::string floorProgram = argv[3];
    // One untimed start of each: the first start of a program pays for loading Wine's modules from disk.
    MeasureStart(program);
    MeasureStart(floorProgram);
    int failures = 0;
    for (int round = 1; round <= rounds; ++round) {
        StartResult measured;
        StartResult floor;
        if (round % 2 == 1) {
            measured = MeasureStart(program);
            floor = MeasureStart(floorProgram);
        } else {
            floor = MeasureStart(floorProgram);
            measured = MeasureStart(program);
        }
        if (measured.milliseconds < 0 || floor.milliseconds < 0) {
            ++failures;
            continue;
        }
        std::printf("startup %d %.3f %.3f\n", round, measured.milliseconds, floor.milliseconds);
        std::printf("workingset %d %llu %llu\n", round,
                    static_cast<unsigned long long>(measured.peakWorkingSet),
                    static_cast<unsigned long long>(floor.peakWorkingSet));
        std::fflush(stdout);
    }
    return failures == 0 ? 0 : 1;
}
