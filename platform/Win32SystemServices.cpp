/*
 * Answers the core's requests to the system by handing each on, arguments unchanged, to the
 * platform code that does the work: free functions for files, folders, the guard and processes,
 * and the members m_setup and m_spooler for INF files and ports. Those two share the reporter
 * given at construction. Only the Windows version is worked out here.
 */
#include "platform/Win32SystemServices.h"

#include "platform/HiddenProcess.h"
#include "platform/InstallationGuard.h"
#include "platform/StagingFolder.h"
#include "platform/TempFolder.h"
#include "platform/Win32Files.h"

#include <windows.h>

// Five DWORDs (20 bytes), 128 characters of service pack text, three WORDs and two BYTEs (8) make
// 156. GetVersionEx tells by the size which structure it was given, so a changed packing must stop
// the build.
static_assert(sizeof(OSVERSIONINFOEXA) == 156, "OSVERSIONINFOEXA is 156 bytes");

Win32SystemServices::Win32SystemServices(FatalErrorReporter& reporter)
    : m_spooler(reporter), m_setup(reporter) {}

Win32SystemServices::~Win32SystemServices() = default;

// The size counts the terminating null: a folder of 20 characters needs at least 21. The buffer is
// written only when the result is Found.
TempFolderResult Win32SystemServices::GetTempFolder(char* buffer, size_t size) {
    return QueryAnsiTempFolder(buffer, size);
}

bool Win32SystemServices::GetSystemFolder(char* buffer, size_t size) {
    return Win32Files::GetSystemFolder(buffer, size);
}

CreateFolderResult Win32SystemServices::CreateFolder(const char* path) {
    return Win32Files::CreateFolder(path);
}

bool Win32SystemServices::Exists(const char* path) {
    return Win32Files::Exists(path);
}

RemoveResult Win32SystemServices::RemoveFile(const char* path) {
    return Win32Files::RemoveFile(path);
}

// A file already at the target is left as it is and makes the copy fail.
bool Win32SystemServices::CopyToNewFile(const char* from, const char* to) {
    return Win32Files::CopyToNewFile(from, to);
}

StagingFolder Win32SystemServices::MakeStagingFolder(const char* path) {
    return MakeOwnStagingFolder(path);
}

GuardResult Win32SystemServices::TakeInstallationGuard(std::unique_ptr<HeldResource>& held) {
    return TakeMachineWideGuard(held);
}

// The one call answered here: too small to be a part of its own.
WindowsVersion Win32SystemServices::QueryVersion() {
    OSVERSIONINFOEXA info;
    ::ZeroMemory(&info, sizeof(info));
    info.dwOSVersionInfoSize = sizeof(info);
    WindowsVersion version;
    // When the call fails, the zeroed structure gives version 0.0, which only `queried` tells from
    // an answer. From Windows 8.1 on, the number depends on the program's manifest: without an
    // entry for Windows 10, it reads 6.2 there.
    version.queried = ::GetVersionExA(reinterpret_cast<OSVERSIONINFOA*>(&info)) != FALSE;
    version.major = info.dwMajorVersion;
    version.minor = info.dwMinorVersion;
    version.productType = info.wProductType;
    return version;
}

std::unique_ptr<InputStream> Win32SystemServices::OpenForReading(const char* path) {
    return Win32Files::OpenForReading(path);
}

// Gives nullptr when the name is taken, so an earlier file has to be removed first.
std::unique_ptr<OutputStream> Win32SystemServices::CreateNewFile(const char* path) {
    return Win32Files::CreateNewFile(path);
}

std::unique_ptr<StartedProcess> Win32SystemServices::StartHidden(const HiddenStart& start) {
    return StartHiddenProcess(start);
}

bool Win32SystemServices::GetInfFileList(char* buffer, size_t size, size_t* required) {
    return m_setup.GetInfFileList(buffer, size, required);
}

std::unique_ptr<InfFile> Win32SystemServices::OpenInf(const char* name) {
    return m_setup.OpenInf(name);
}

bool Win32SystemServices::UninstallOemInf(const char* name) {
    return m_setup.UninstallOemInf(name);
}

PortList Win32SystemServices::EnumeratePorts() {
    return m_spooler.EnumeratePorts();
}
