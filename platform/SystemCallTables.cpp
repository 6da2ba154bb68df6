/*
 * Fills the KernelCalls table by asking kernel32 for each function at run time, so that a name
 * this Windows lacks leaves one empty member instead of an import that would stop the program from
 * starting.
 */
#include "platform/SystemCallTables.h"

// The kernel32 function of that name, typed as the member that holds it; nullptr where this Windows lacks
// it.
#define OPTIONAL_KERNEL_FUNCTION(kernel, name)                                                               \
    reinterpret_cast<decltype(KernelCalls::name)>(                                                           \
        (kernel) == nullptr ? nullptr : reinterpret_cast<void*>(::GetProcAddress((kernel), #name)))

// The pointers stay good after the table is gone, because kernel32 is never unmapped:
// QueryLibraryFolder copies one out of a temporary.
KernelCalls::KernelCalls() {
    // Takes no reference on the module, so there is nothing to free.
    const HMODULE kernel = ::GetModuleHandleA("kernel32.dll");
    SetDllDirectoryA = OPTIONAL_KERNEL_FUNCTION(kernel, SetDllDirectoryA);
    SetDefaultDllDirectories = OPTIONAL_KERNEL_FUNCTION(kernel, SetDefaultDllDirectories);
    GetSystemWow64DirectoryW = OPTIONAL_KERNEL_FUNCTION(kernel, GetSystemWow64DirectoryW);
    Wow64DisableWow64FsRedirection = OPTIONAL_KERNEL_FUNCTION(kernel, Wow64DisableWow64FsRedirection);
    Wow64RevertWow64FsRedirection = OPTIONAL_KERNEL_FUNCTION(kernel, Wow64RevertWow64FsRedirection);
    // The cast trusts the signature in KernelDeclarations: a wrong one there still compiles and
    // fails only at the call.
    GetTempPath2W = OPTIONAL_KERNEL_FUNCTION(kernel, GetTempPath2W);
    GetFinalPathNameByHandleW = OPTIONAL_KERNEL_FUNCTION(kernel, GetFinalPathNameByHandleW);
    SetFileInformationByHandle = OPTIONAL_KERNEL_FUNCTION(kernel, SetFileInformationByHandle);
    CompareStringOrdinal = OPTIONAL_KERNEL_FUNCTION(kernel, CompareStringOrdinal);
    // Each look-up stands alone, so code that needs several functions together must test each
    // pointer.
    InitializeProcThreadAttributeList = OPTIONAL_KERNEL_FUNCTION(kernel, InitializeProcThreadAttributeList);
    UpdateProcThreadAttribute = OPTIONAL_KERNEL_FUNCTION(kernel, UpdateProcThreadAttribute);
    DeleteProcThreadAttributeList = OPTIONAL_KERNEL_FUNCTION(kernel, DeleteProcThreadAttributeList);
    CreateBoundaryDescriptorW = OPTIONAL_KERNEL_FUNCTION(kernel, CreateBoundaryDescriptorW);
    // GetProcAddress is case-sensitive, so the member must keep the export's exact spelling,
    // capitals included.
    AddSIDToBoundaryDescriptor = OPTIONAL_KERNEL_FUNCTION(kernel, AddSIDToBoundaryDescriptor);
    DeleteBoundaryDescriptor = OPTIONAL_KERNEL_FUNCTION(kernel, DeleteBoundaryDescriptor);
    CreatePrivateNamespaceW = OPTIONAL_KERNEL_FUNCTION(kernel, CreatePrivateNamespaceW);
    OpenPrivateNamespaceW = OPTIONAL_KERNEL_FUNCTION(kernel, OpenPrivateNamespaceW);
    ClosePrivateNamespace = OPTIONAL_KERNEL_FUNCTION(kernel, ClosePrivateNamespace);
}
