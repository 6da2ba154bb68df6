// The system services on Windows, with the ANSI calls and the argument values the installer was designed
// with: each call handed to the part of the platform that does its kind (files, the staging folder, the
// guard, processes, setup, the spooler).
#pragma once

#include "core/system/SystemServices.h"
#include "platform/FatalError.h"
#include "platform/HiddenProcess.h"
#include "platform/InstallationGuard.h"
#include "platform/RunFolder.h"
#include "platform/RunningAccount.h"
#include "platform/StagingFolder.h"
#include "platform/Win32Files.h"
#include "platform/Win32Setup.h"
#include "platform/Win32Spooler.h"
#include "platform/Win32SpoolerService.h"

class Win32SystemServices : public SystemServices {
public:
    // `reporter` ends the program when a system library or function it needs cannot be had. The setup and
    // spooler libraries are loaded by full path at the first call that needs them.
    explicit Win32SystemServices(FatalErrorReporter& reporter)
        : m_setup("setupapi.dll", reporter), m_spooler("winspool.drv", reporter),
          m_services("advapi32.dll", reporter) {}

    TempFolderResult GetTempFolder(char* buffer, size_t size) override {
        return m_runFolder.Get(buffer, size);
    }
    bool GetSystemFolder(char* buffer, size_t size) override {
        return Win32Files::GetSystemFolder(buffer, size);
    }
    CreateFolderResult CreateFolder(const char* path) override { return Win32Files::CreateFolder(path); }
    bool Exists(const char* path) override { return Win32Files::Exists(path); }
    RemoveResult RemoveFile(const char* path) override { return Win32Files::RemoveFile(path); }
    bool CopyToNewFile(const char* from, const char* to) override {
        return Win32Files::CopyToNewFile(from, to);
    }
    // The staging folder is made in the run's own folder, which is created first, at the first need.
    StagingFolder MakeStagingFolder(const char* path) override {
        const StagingFolderStatus runFolder = m_runFolder.Create();
        if (runFolder != StagingFolderStatus::Ready)
            return StagingFolder{runFolder, nullptr};
        return MakeOwnStagingFolder(path);
    }
    GuardResult TakeInstallationGuard(std::unique_ptr<HeldResource>& held) override {
        return TakeMachineWideGuard(held);
    }
    WindowsVersion QueryVersion() override { return QueryWindowsVersion(); }
    std::unique_ptr<InputStream> OpenForReading(const char* path) override {
        return Win32Files::OpenForReading(path);
    }
    OpenedForReading OpenToLook(const char* path) override { return Win32Files::OpenToLook(path); }
    std::unique_ptr<OutputStream> CreateNewFile(const char* path) override {
        return Win32Files::CreateNewFile(path);
    }
    std::unique_ptr<StartedProcess> StartHidden(const HiddenStart& start) override {
        return StartHiddenProcess(start);
    }
    bool GetInfFileList(char* buffer, size_t size, size_t* required) override {
        return Win32Setup::GetInfFileList(*m_setup, buffer, size, required);
    }
    std::unique_ptr<InfFile> OpenInf(const char* name) override {
        return Win32Setup::OpenInf(*m_setup, name);
    }
    bool UninstallOemInf(const char* name) override { return Win32Setup::UninstallOemInf(*m_setup, name); }
    PortList EnumeratePorts() override { return Win32Spooler::EnumeratePorts(*m_spooler); }
    SpoolerService QuerySpooler() override { return m_spoolerService.Query(); }
    void Pause(unsigned milliseconds) override { ::Sleep(milliseconds); }

private:
    RunFolder m_runFolder;
    SystemLibraryCalls<SetupCalls> m_setup;
    SystemLibraryCalls<SpoolerCalls> m_spooler;
    SystemLibraryCalls<ServiceCalls> m_services;
    SpoolerServiceQuery m_spoolerService{m_services}; // after the library it calls, so it goes first
};
