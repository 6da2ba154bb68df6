#include "platform/RunningProcess.h"

#include "platform/MessageLoop.h"

namespace {

constexpr DWORD kWaitSliceMilliseconds = 1000;
// While the output is taken, a slice is made of short waits with the pipe emptied after each, so a batch that
// writes more than the pipe holds waits for us at most this long.
constexpr DWORD kDrainMilliseconds = 50;
constexpr DWORD kDrainsPerSlice = kWaitSliceMilliseconds / kDrainMilliseconds;
// After the batch has ended only what is already in the pipe is read: a program the batch left running may
// hold the pipe's other end open for ever.
constexpr int kReadsAfterEnd = 64;

} // namespace

RunningProcess::~RunningProcess() {
    if (m_process != nullptr)
        ::CloseHandle(m_process);
}

StartedProcess::Result RunningProcess::Ended() {
    Result result;
    DWORD exitCode = 0;
    FILETIME created, exited, kernel, user;
    if (!::GetExitCodeProcess(m_process, &exitCode) || exitCode == STILL_ACTIVE ||
        !::GetProcessTimes(m_process, &created, &exited, &kernel, &user))
        return result;
    result.known = true;
    result.exitCode = exitCode;
    const unsigned long long start =
        (static_cast<unsigned long long>(created.dwHighDateTime) << 32) | created.dwLowDateTime;
    const unsigned long long end =
        (static_cast<unsigned long long>(exited.dwHighDateTime) << 32) | exited.dwLowDateTime;
    result.runMilliseconds = end > start ? (end - start) / 10000 : 0; // 100-ns units
    return result;
}

WaitOutcome RunningProcess::WaitOneSlice() {
    if (m_output == nullptr)
        return Wait(kWaitSliceMilliseconds);
    for (DWORD drain = 0; drain < kDrainsPerSlice; ++drain) {
        const WaitOutcome outcome = Wait(kDrainMilliseconds);
        if (outcome != WaitOutcome::StillRunning) {
            DrainAfterEnd();
            return outcome;
        }
        Drain();
    }
    return WaitOutcome::StillRunning;
}

WaitOutcome RunningProcess::Wait(DWORD milliseconds) {
    LoopUntil slice;
    slice.handle = m_process;
    slice.timeoutMs = milliseconds;
    switch (RunMessageLoop(slice)) {
    case LoopEnd::TimedOut:
        return WaitOutcome::StillRunning;
    case LoopEnd::Signalled:
        return WaitOutcome::Ended;
    case LoopEnd::Quit: // nobody posts it; should anybody, the batch is waited for to its end regardless
        return ::WaitForSingleObject(m_process, milliseconds) == WAIT_TIMEOUT ? WaitOutcome::StillRunning
                                                                              : WaitOutcome::Ended;
    default:
        return WaitOutcome::Failed;
    }
}

// Reads what the pipe holds now, never more: a read of an empty pipe would wait.
bool RunningProcess::Drain() {
    DWORD available = 0;
    if (!::PeekNamedPipe(m_outputPipe.get(), nullptr, 0, nullptr, &available, nullptr) || available == 0)
        return false;
    char buffer[4096];
    DWORD read = 0;
    const DWORD wanted = available < sizeof buffer ? available : static_cast<DWORD>(sizeof buffer);
    if (!::ReadFile(m_outputPipe.get(), buffer, wanted, &read, nullptr) || read == 0)
        return false;
    m_output->Take(buffer, read);
    return true;
}

void RunningProcess::DrainAfterEnd() {
    for (int read = 0; read < kReadsAfterEnd && Drain(); ++read) {
    }
}
