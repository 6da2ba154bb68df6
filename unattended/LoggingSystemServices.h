// The system services of an unattended run: every call is passed on to the real services, and what an
// administrator needs to know afterwards goes to the log on the way (files staged, modules copied, batches
// started and how they ended, the maker's INF files kept or removed).
#pragma once

#include "platform/SystemServices.h"
#include "prep/HeadSizeCatalogue.h"
#include "unattended/InstallLog.h"

#include <string>
#include <vector>

// One batch that ran to its end.
struct BatchRun {
    std::string batch;       // the staged batch file
    int headSize = -1;       // the width selected when it started; -1 when unknown
    std::string description; // the batch and its width, as the log names it
    bool known = false;      // false: its exit code cannot be told
    unsigned long exitCode = 0;
};

class LoggingSystemServices : public SystemServices {
public:
    LoggingSystemServices(SystemServices& system, InstallLog& log) : m_system(system), m_log(log) {}

    // The width a batch is started for is read from `selection` at its start, for the log and BatchRuns.
    void NameWidthsFrom(const HeadSizeSelection& selection) { m_selection = &selection; }
    // Every batch that ran to its end, in order.
    const std::vector<BatchRun>& BatchRuns() const { return m_batchRuns; }
    // True once a batch could not be started.
    bool AnyBatchNotStarted() const { return m_batchNotStarted; }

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
    std::unique_ptr<StartedProcess> StartHidden(const HiddenStart& start) override;
    bool GetInfFileList(char* buffer, size_t size, size_t* required) override {
        return m_system.GetInfFileList(buffer, size, required);
    }
    std::unique_ptr<InfFile> OpenInf(const char* name) override;
    bool UninstallOemInf(const char* name) override;
    PortList EnumeratePorts() override { return m_system.EnumeratePorts(); }

private:
    SystemServices& m_system;
    InstallLog& m_log;
    std::string m_lastRead; // the file most recently opened for reading: the source of the next expansion
    const HeadSizeSelection* m_selection = nullptr;
    std::vector<BatchRun> m_batchRuns;
    bool m_batchNotStarted = false;
    // What became of the INF being looked at: the purge removes an INF while it is open.
    struct InfRemoval {
        bool tried = false;
        bool removed = false;
    } m_infRemoval;
};
