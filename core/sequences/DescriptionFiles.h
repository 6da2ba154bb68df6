// The description files whose versions /status and the unattended log compare: the one installed for a width,
// and the one a driver package would install for it.
#pragma once

#include "core/prep/DriverVersion.h"
#include "core/system/SystemServices.h"

#include <optional>
#include <string>

// A description file is a few kilobytes; one larger than this is no driver's.
constexpr size_t kMaxDescriptionBytes = 1 << 20;

// A description file's bytes, or why they cannot be had.
struct DescriptionBytes {
    std::optional<std::string> bytes; // nullopt: it cannot be read, or is larger than kMaxDescriptionBytes
    std::string whyNot;               // then: why, for the log ("another program holds it open ...")
};
// The whole file, looked at with SystemServices::OpenToLook: another program's hold on it never stalls us.
DescriptionBytes ReadDescriptionFile(SystemServices& system, const char* path);

struct InstalledDescription {
    bool installed = false;           // the probe's answer, as /status gives it
    std::string path;                 // installed: the first of the spooler's folders that has it
    std::optional<std::string> bytes; // installed: its bytes; nullopt when they cannot be read (a folder)
    std::string whyNot;               // installed, no bytes: why, for the log
    VersionLine version;              // of those bytes; Missing when they cannot be read
};
InstalledDescription ReadInstalledDescription(SystemServices& system, int headSize);

// A package's description template: its bytes as the expansion reads them (up to a Ctrl-Z) and its version.
struct PackageDescription {
    std::string path;
    std::optional<std::string> bytes; // nullopt: it cannot be read
    std::string whyNot;               // no bytes: why, for the log
    VersionLine version;
};
PackageDescription ReadPackageDescription(SystemServices& system, const std::string& path);

// What the install would stage from that template for the width: the same expansion, in memory.
std::string ExpandDescription(const std::string& templateBytes, int headSize);
