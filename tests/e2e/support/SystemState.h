// The parts of the Wine system that the installer and the sample package touch: the spooler's driver
// folders, the INF folder, the port list and the Windows version the program is shown. Every test starts
// from a clean state (ResetDriverState) and scoped settings undo themselves.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace e2e {

std::string WindowsFolder();
std::string SystemFolder();
// The spooler's driver folder of one environment ("W32X86", "x64", "IA64"): the system folder, then
// spool, drivers, the environment and 3.
std::string SpoolerDriverFolder(const std::string& environment);
std::string InfFolder();

// Removes every Brovalin*.gpd from the three spooler driver folders and every oem*.inf / oem*.pnf from the
// INF folder, so no test sees what an earlier one installed.
void ResetDriverState();
// Puts a GPD of that width (e.g. "72") into a spooler driver folder, as an installed driver leaves it.
bool PlaceInstalledGpd(const std::string& environment, const std::string& mm);
bool IsGpdInstalled(const std::string& environment, const std::string& mm);
// Writes an INF into the INF folder with a [Version] section; no provider line when `provider` is empty.
bool WriteInf(const std::string& name, const std::string& provider);
// The oem*.inf names in the INF folder, sorted.
std::vector<std::string> OemInfNames();

// Shows the program (by its file name) another Windows version while the object lives: winxp, win2003,
// vista, win2008, win7, win2008r2, win10 (Wine's per-application version setting).
class ScopedWindowsVersion {
public:
    explicit ScopedWindowsVersion(const std::string& version);
    ~ScopedWindowsVersion();
    ScopedWindowsVersion(const ScopedWindowsVersion&) = delete;
    ScopedWindowsVersion& operator=(const ScopedWindowsVersion&) = delete;
};

// Adds a printer port to the local port monitor's list while the object lives.
class ScopedPort {
public:
    explicit ScopedPort(std::string name);
    ~ScopedPort();
    ScopedPort(const ScopedPort&) = delete;
    ScopedPort& operator=(const ScopedPort&) = delete;

private:
    std::string m_name;
};

// Takes every port out of the local port monitor's list while the object lives: the system lists none.
class ScopedEmptyPortList {
public:
    ScopedEmptyPortList();
    ~ScopedEmptyPortList();
    ScopedEmptyPortList(const ScopedEmptyPortList&) = delete;
    ScopedEmptyPortList& operator=(const ScopedEmptyPortList&) = delete;

private:
    // Each port taken out, with its setting, to be put back.
    std::vector<std::pair<std::string, std::string>> m_removed;
};

} // namespace e2e
