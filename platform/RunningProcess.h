// A started program as the core sees it: waited for in one-second slices that keep the windows answering,
// its output read as it comes, and how it ended.
#pragma once

#include "core/system/SystemServices.h"
#include "platform/UniqueHandle.h"

#include <windows.h>

// Made before the start, so that it owns our end of the output pipe from the first moment; it owns the
// process once the start has given one.
class RunningProcess : public StartedProcess {
public:
    // `outputPipe` (our end) and `output` are nullptr when the output is not taken.
    RunningProcess(HANDLE outputPipe, ProcessOutput* output) : m_outputPipe(outputPipe), m_output(output) {}
    ~RunningProcess() override;
    RunningProcess(const RunningProcess&) = delete;
    RunningProcess& operator=(const RunningProcess&) = delete;
    void Own(HANDLE process) { m_process = process; }

    Result Ended() override;
    WaitOutcome WaitOneSlice() override;

private:
    WaitOutcome Wait(DWORD milliseconds);
    bool Drain();
    void DrainAfterEnd();

    HANDLE m_process = nullptr;
    const UniqueHandle m_outputPipe;
    ProcessOutput* m_output;
};
