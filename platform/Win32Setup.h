// The setup library's side of the OEM INF purge: the list of the system's INF files, reading one, and
// uninstalling one. setupapi.dll is loaded by full path at the first of these calls.
#pragma once

#include "platform/FatalError.h"
#include "platform/SystemCallTables.h"
#include "platform/SystemServices.h"

#include <cstddef>
#include <memory>

class Win32Setup {
public:
    explicit Win32Setup(FatalErrorReporter& reporter) : m_setup("setupapi.dll", reporter) {}

    // As SystemServices names them.
    bool GetInfFileList(char* buffer, size_t size, size_t* required);
    // The file holds the library's table: the services outlive every file they open.
    std::unique_ptr<InfFile> OpenInf(const char* name);
    bool UninstallOemInf(const char* name);

private:
    SystemLibraryCalls<SetupCalls> m_setup;
};
