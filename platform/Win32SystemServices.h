// The system services on Windows, with the ANSI calls and the argument values the installer was designed
// with: each call handed to the part of the platform that does its kind (files, the staging folder, the
// guard, processes, setup, the spooler).
#pragma once

#include "platform/FatalError.h"
#include "platform/SystemServices.h"
#include "platform/Win32Setup.h"
#include "platform/Win32Spooler.h"

class Win32SystemServices : public SystemServices {
public:
    // `reporter` ends the program when a system library or function it needs cannot be had.
    explicit Win32SystemServices(FatalErrorReporter& reporter);
    ~Win32SystemServices() override;
    Win32SystemServices(const Win32SystemServices&) = delete;
    Win32SystemServices& operator=(const Win32SystemServices&) = delete;

    TempFolderResult GetTempFolder(char* buffer, size_t size) override;
    bool GetSystemFolder(char* buffer, size_t size) override;
    CreateFolderResult CreateFolder(const char* path) override;
    bool Exists(const char* path) override;
    RemoveResult RemoveFile(const char* path) override;
    bool CopyToNewFile(const char* from, const char* to) override;
    StagingFolder MakeStagingFolder(const char* path) override;
    GuardResult TakeInstallationGuard(std::unique_ptr<HeldResource>& held) override;
    WindowsVersion QueryVersion() override;
    std::unique_ptr<InputStream> OpenForReading(const char* path) override;
    std::unique_ptr<OutputStream> CreateNewFile(const char* path) override;
    std::unique_ptr<StartedProcess> StartHidden(const HiddenStart& start) override;
    bool GetInfFileList(char* buffer, size_t size, size_t* required) override;
    std::unique_ptr<InfFile> OpenInf(const char* name) override;
    bool UninstallOemInf(const char* name) override;
    PortList EnumeratePorts() override;

private:
    Win32Spooler m_spooler;
    Win32Setup m_setup;
};
