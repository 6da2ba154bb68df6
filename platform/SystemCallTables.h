// The functions the program calls in the system libraries it loads by full path (platform/SystemLibrary.h),
// one table per library, each looked up when that library is first needed; and kernel32's functions that
// not every Windows has. Only kernel32, user32, shell32, advapi32 and the C runtime are imported at load
// time: Windows maps them from the system folder whatever lies beside the program.
#pragma once

#include "platform/SystemLibrary.h"

#include <windows.h>

#include <setupapi.h>
#include <winspool.h>
#include <winsvc.h>

// advapi32.dll's service manager calls, for the Print Spooler service's state; looked up at the first query,
// like every table here (advapi32 itself is a known DLL, imported at load time for the security calls).
struct ServiceCalls {
    explicit ServiceCalls(const SystemLibrary& library)
        : OpenSCManagerA(SYSTEM_FUNCTION(library, OpenSCManagerA)),
          OpenServiceA(SYSTEM_FUNCTION(library, OpenServiceA)),
          QueryServiceStatus(SYSTEM_FUNCTION(library, QueryServiceStatus)),
          QueryServiceConfigA(SYSTEM_FUNCTION(library, QueryServiceConfigA)),
          CloseServiceHandle(SYSTEM_FUNCTION(library, CloseServiceHandle)) {}
    decltype(&::OpenSCManagerA) OpenSCManagerA;
    decltype(&::OpenServiceA) OpenServiceA;
    decltype(&::QueryServiceStatus) QueryServiceStatus;
    decltype(&::QueryServiceConfigA) QueryServiceConfigA;
    decltype(&::CloseServiceHandle) CloseServiceHandle;
};

// winspool.drv, for the port list.
struct SpoolerCalls {
    explicit SpoolerCalls(const SystemLibrary& library) : EnumPortsW(SYSTEM_FUNCTION(library, EnumPortsW)) {}
    decltype(&::EnumPortsW) EnumPortsW;
};

// setupapi.dll, for the OEM INF purge.
struct SetupCalls {
    explicit SetupCalls(const SystemLibrary& library)
        : SetupGetInfFileListW(SYSTEM_FUNCTION(library, SetupGetInfFileListW)),
          SetupOpenInfFileA(SYSTEM_FUNCTION(library, SetupOpenInfFileA)),
          SetupGetLineTextA(SYSTEM_FUNCTION(library, SetupGetLineTextA)),
          SetupCloseInfFile(SYSTEM_FUNCTION(library, SetupCloseInfFile)),
          SetupUninstallOEMInfA(SYSTEM_FUNCTION(library, SetupUninstallOEMInfA)) {}
    decltype(&::SetupGetInfFileListW) SetupGetInfFileListW;
    decltype(&::SetupOpenInfFileA) SetupOpenInfFileA;
    decltype(&::SetupGetLineTextA) SetupGetLineTextA;
    decltype(&::SetupCloseInfFile) SetupCloseInfFile;
    decltype(&::SetupUninstallOEMInfA) SetupUninstallOEMInfA;
};

// kernel32's functions that only later Windows versions have and the XP-level Windows headers do not
// declare, as Windows documents them.
namespace KernelDeclarations {
int WINAPI CompareStringOrdinal(LPCWSTR first, int firstLength, LPCWSTR second, int secondLength,
                                BOOL ignoreCase);
VOID WINAPI DeleteProcThreadAttributeList(void* list);
DWORD WINAPI GetFinalPathNameByHandleW(HANDLE file, LPWSTR path, DWORD size, DWORD flags);
DWORD WINAPI GetTempPath2W(DWORD size, LPWSTR path);
BOOL WINAPI SetFileInformationByHandle(HANDLE file, int informationClass, LPVOID information, DWORD size);
BOOL WINAPI InitializeProcThreadAttributeList(void* list, DWORD count, DWORD flags, SIZE_T* size);
BOOL WINAPI UpdateProcThreadAttribute(void* list, DWORD flags, DWORD_PTR attribute, void* value, SIZE_T size,
                                      void* previousValue, SIZE_T* returnSize);
} // namespace KernelDeclarations

// kernel32, mapped into every process from its start and so never loaded by name. Unlike the tables above, a
// function missing here is no error: it is nullptr, and the code that would call it goes on the way older
// Windows need. Made where it is needed, for the work at hand: a few look-ups in a library already loaded.
struct KernelCalls {
    KernelCalls();
    // The library search (XP SP1; Vista with KB2533623).
    decltype(&::SetDllDirectoryA) SetDllDirectoryA;
    decltype(&::SetDefaultDllDirectories) SetDefaultDllDirectories;
    // WOW64 (64-bit Windows from XP x64 on; 32-bit Windows answers the folder query with 0).
    decltype(&::GetSystemWow64DirectoryW) GetSystemWow64DirectoryW;
    decltype(&::Wow64DisableWow64FsRedirection) Wow64DisableWow64FsRedirection;
    decltype(&::Wow64RevertWow64FsRedirection) Wow64RevertWow64FsRedirection;
    // SYSTEM's own temporary folder (Windows 11, and 10 and Server 2022 with updates).
    decltype(&KernelDeclarations::GetTempPath2W) GetTempPath2W;
    // Vista and later: the final path, the start-up attribute list, the private namespace.
    decltype(&KernelDeclarations::GetFinalPathNameByHandleW) GetFinalPathNameByHandleW;
    decltype(&KernelDeclarations::SetFileInformationByHandle) SetFileInformationByHandle;
    decltype(&KernelDeclarations::CompareStringOrdinal) CompareStringOrdinal;
    decltype(&KernelDeclarations::InitializeProcThreadAttributeList) InitializeProcThreadAttributeList;
    decltype(&KernelDeclarations::UpdateProcThreadAttribute) UpdateProcThreadAttribute;
    decltype(&KernelDeclarations::DeleteProcThreadAttributeList) DeleteProcThreadAttributeList;
    decltype(&::CreateBoundaryDescriptorW) CreateBoundaryDescriptorW;
    decltype(&::AddSIDToBoundaryDescriptor) AddSIDToBoundaryDescriptor;
    decltype(&::DeleteBoundaryDescriptor) DeleteBoundaryDescriptor;
    decltype(&::CreatePrivateNamespaceW) CreatePrivateNamespaceW;
    decltype(&::OpenPrivateNamespaceW) OpenPrivateNamespaceW;
    decltype(&::ClosePrivateNamespace) ClosePrivateNamespace;
};
