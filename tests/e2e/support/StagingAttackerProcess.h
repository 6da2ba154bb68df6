// StagingAttackerProcess: the helper attacker/StagingAttacker.exe, another user's program beside the
// installer, started with one of its commands and held until the test stops it. The helper says through an
// event when it holds what it was told to hold, so the installer is started only then.
#pragma once

#include "tests/e2e/support/ProgramLauncher.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace e2e {

class StagingAttackerProcess {
public:
    StagingAttackerProcess();
    // A helper still running is stopped, or ended when it does not stop.
    ~StagingAttackerProcess();
    StagingAttackerProcess(const StagingAttackerProcess&) = delete;
    StagingAttackerProcess& operator=(const StagingAttackerProcess&) = delete;

    // Starts the helper with its command and arguments (see StagingAttacker.cpp), in `workFolder`, and waits
    // until it is ready.
    ::testing::AssertionResult Start(const std::string& command, const std::vector<std::string>& arguments,
                                     const std::string& workFolder);
    // Asks the helper to stop and waits for its end with exit code 0.
    ::testing::AssertionResult Stop();

    // The helper's name for its events, which its command line takes after the command.
    const std::string& events() const { return m_events; }

private:
    std::string m_events;
    HANDLE m_ready;
    HANDLE m_stop;
    std::unique_ptr<RunningProgram> m_process;
};

// The helper built for the tests (BROVALIN_E2E_STAGING_ATTACKER, else the build's own).
std::string StagingAttackerPath();

// The "name count" lines of the report the attack command writes; false when it cannot be read.
bool ReadAttackReport(const std::string& path, std::map<std::string, unsigned long>* counts);

// A file's permissions as the test can see them: its owner and DACL in SDDL, and under Wine, which derives
// them from the Unix file mode but shows only part of it (644 and 775 give the same DACL), that mode itself,
// read with the system's stat. Empty when any of it cannot be read.
std::string FilePermissionsText(const std::string& path);

} // namespace e2e
