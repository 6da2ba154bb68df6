// The setup library's side of the OEM INF purge: the list of the system's INF files, reading one, and
// uninstalling one, through setupapi.dll's table of calls.
#pragma once

#include "core/system/SystemServices.h"
#include "platform/SystemCallTables.h"

#include <cstddef>
#include <memory>

namespace Win32Setup {

// As SystemServices names them.
bool GetInfFileList(const SetupCalls& setup, char* buffer, size_t size, size_t* required);
// The file keeps using the table: it must not outlive the library.
std::unique_ptr<InfFile> OpenInf(const SetupCalls& setup, const char* name);
bool UninstallOemInf(const SetupCalls& setup, const char* name);

} // namespace Win32Setup
