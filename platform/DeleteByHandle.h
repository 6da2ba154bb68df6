// Deleting an opened file or folder through its own handle, so that its name is never looked up again.
#pragma once

#include "platform/SystemCallTables.h"

#include <windows.h>

// Marks the object `handle` (opened with DELETE) for deletion at its last close, where the system can (Vista
// on). False where it cannot (Windows XP) or the call failed.
inline bool MarkForDeletion(const KernelCalls& kernel, HANDLE handle) {
    // FILE_DISPOSITION_INFO and its class, which the XP-level headers do not declare.
    struct DeleteOnClose {
        BOOLEAN deleteFile;
    };
    constexpr int kFileDispositionInfo = 4;
    DeleteOnClose disposition{TRUE};
    return kernel.SetFileInformationByHandle != nullptr &&
           kernel.SetFileInformationByHandle(handle, kFileDispositionInfo, &disposition,
                                             sizeof disposition) != FALSE;
}
