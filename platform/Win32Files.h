// The folders and files the installer stages, through the ANSI calls it was designed with: the core's file
// services on Windows.
#pragma once

#include "core/system/SystemServices.h"

#include <cstddef>
#include <memory>
#include <string>

namespace Win32Files {

bool GetSystemFolder(char* buffer, size_t size);
CreateFolderResult CreateFolder(const char* path);
bool Exists(const char* path);
// Renamed aside, then deleted: see the definition.
RemoveResult RemoveFile(const char* path);
bool CopyToNewFile(const char* from, const char* to);
// Binary: the text-mode translation is done by the expansion itself, the same on every platform.
std::unique_ptr<InputStream> OpenForReading(const char* path);
// The same open, bounded by kLookWaitMilliseconds and with the reason for a refusal: see the definition.
OpenedForReading OpenToLook(const char* path);
// Every write checked down to the bytes the system took.
std::unique_ptr<OutputStream> CreateNewFile(const char* path);

} // namespace Win32Files
