// The system services of an unattended run: every call is passed on to the real services, and what an
// administrator needs to know afterwards goes to the log on the way (files staged, modules copied, batches
// started and how they ended, the maker's INF files kept or removed).
#pragma once

#include "platform/SystemServices.h"
#include "unattended/InstallLog.h"

#include <string>

class LoggingSystemServices : public SystemServices {
public:
    LoggingSystemServices(SystemServices& system, InstallLog& log) : m_system(system), m_log(log) {}

    // True once a batch has ended with an exit code other than 0 (or its end could not be told).
    bool AnyBatchFailed() const { return m_batchFailed; }

    TempFolderResult GetTempFolder(char* buffer, size_t size) override;
    bool GetSystemFolder(char* buffer, size_t size) override {
        return m_system.GetSystemFolder(buffer, size);
    }
    CreateFolderResult CreateFolder(const char* path) override { return m_system.CreateFolder(path); }
    bool Exists(const char* path) override { return m_system.Exists(path); }
    RemoveResult RemoveFile(const char* path) override;
    bool CopyToNewFile(const char* from, const char* to) override;
    StagingFolder MakeStagingFolder(const char* path) override;
    GuardResult TakeInstallationGuard(std::unique_ptr<HeldResource>& held) override {
        return m_system.TakeInstallationGuard(held);
    }
    WindowsVersion QueryVersion() override { return m_system.QueryVersion(); }
    std::unique_ptr<InputStream> OpenForReading(const char* path) override;
    std::unique_ptr<OutputStream> CreateNewFile(const char* path) override;
    std::unique_ptr<StartedProcess> StartThroughShellHidden(const char* path) override;
    std::unique_ptr<StartedProcess> StartProcessHidden(const char* path) override;
    bool GetInfFileList(char* buffer, size_t size, size_t* required) override {
        return m_system.GetInfFileList(buffer, size, required);
    }
    std::unique_ptr<InfFile> OpenInf(const char* name) override;
    bool UninstallOemInf(const char* name) override;
    PortList EnumeratePorts() override { return m_system.EnumeratePorts(); }

private:
    std::unique_ptr<StartedProcess> Started(std::unique_ptr<StartedProcess> process, const char* path);

    SystemServices& m_system;
    InstallLog& m_log;
    std::string m_lastRead; // the file most recently opened for reading: the source of the next expansion
    bool m_batchFailed = false;
    // What became of the INF being looked at: the purge removes an INF while it is open.
    struct InfRemoval {
        bool tried = false;
        bool removed = false;
    } m_infRemoval;
};
