// The functions the program calls in the system libraries it loads by full path (platform/SystemLibrary.h),
// one table per library, each looked up when that library is first needed. Only kernel32, user32, shell32
// and the C runtime are imported at load time: Windows maps them from the system folder whatever lies beside
// the program.
#pragma once

#include "platform/SystemLibrary.h"

#include <windows.h>

#include <setupapi.h>
#include <winspool.h>

// winspool.drv, for the port list.
struct SpoolerCalls {
    explicit SpoolerCalls(const SystemLibrary& library) : EnumPortsA(SYSTEM_FUNCTION(library, EnumPortsA)) {}
    decltype(&::EnumPortsA) EnumPortsA;
};

// setupapi.dll, for the OEM INF purge.
struct SetupCalls {
    explicit SetupCalls(const SystemLibrary& library)
        : SetupGetInfFileListA(SYSTEM_FUNCTION(library, SetupGetInfFileListA)),
          SetupOpenInfFileA(SYSTEM_FUNCTION(library, SetupOpenInfFileA)),
          SetupGetLineTextA(SYSTEM_FUNCTION(library, SetupGetLineTextA)),
          SetupCloseInfFile(SYSTEM_FUNCTION(library, SetupCloseInfFile)),
          SetupUninstallOEMInfA(SYSTEM_FUNCTION(library, SetupUninstallOEMInfA)) {}
    decltype(&::SetupGetInfFileListA) SetupGetInfFileListA;
    decltype(&::SetupOpenInfFileA) SetupOpenInfFileA;
    decltype(&::SetupGetLineTextA) SetupGetLineTextA;
    decltype(&::SetupCloseInfFile) SetupCloseInfFile;
    decltype(&::SetupUninstallOEMInfA) SetupUninstallOEMInfA;
};
