#include "tests/e2e/support/ReportedVersion.h"

#include "tests/e2e/support/ScratchFiles.h"

#include <windows.h>

#include <cstring>

namespace e2e {
namespace {

constexpr char kReportFlag[] = "--report-windows-version";
// The name Wine's per-application setting is keyed on (see ScopedWindowsVersion).
constexpr char kProgramFileName[] = "BrovalinPrintInstaller.exe";
// The answer comes back as the exit code: this base, then major, minor and product type in decimal digits.
// Wine's rare start failure ends a process with exit code 1, which can never look like an answer.
constexpr DWORD kReportBase = 1000000;
constexpr DWORD kWaitMs = 20000;
constexpr int kStartAttempts = 4;

// Runs during static initialisation: a copy started with the flag must not get as far as GoogleTest.
bool ReportVersionIfAsked() {
    if (std::strstr(::GetCommandLineA(), kReportFlag) == nullptr)
        return false;
    OSVERSIONINFOEXA info;
    ::ZeroMemory(&info, sizeof info);
    info.dwOSVersionInfoSize = sizeof info;
    if (!::GetVersionExA(reinterpret_cast<OSVERSIONINFOA*>(&info)))
        ::ExitProcess(2);
    ::ExitProcess(kReportBase + info.dwMajorVersion * 10000 + info.dwMinorVersion * 100 + info.wProductType);
}

[[maybe_unused]] const bool g_bReportedVersionOnly = ReportVersionIfAsked();

::testing::AssertionResult RunCopy(const std::string& copy, DWORD* exitCode) {
    std::string commandLine = "\"" + copy + "\" " + kReportFlag;
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started{};
    if (!::CreateProcessA(copy.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                          &startup, &started))
        return ::testing::AssertionFailure()
               << "cannot start " << copy << " (error " << ::GetLastError() << ")";
    ::CloseHandle(started.hThread);
    const bool ended = ::WaitForSingleObject(started.hProcess, kWaitMs) == WAIT_OBJECT_0;
    if (!ended)
        ::TerminateProcess(started.hProcess, 255);
    ::GetExitCodeProcess(started.hProcess, exitCode);
    ::CloseHandle(started.hProcess);
    if (!ended)
        return ::testing::AssertionFailure() << copy << " still ran after " << kWaitMs << " ms";
    return ::testing::AssertionSuccess();
}

} // namespace

::testing::AssertionResult QueryVersionShownToProgram(const std::string& folder, ReportedVersion* version) {
    char self[MAX_PATH + 1] = "";
    const DWORD length = ::GetModuleFileNameA(nullptr, self, sizeof self);
    if (length == 0 || length >= sizeof self)
        return ::testing::AssertionFailure() << "cannot find this test program's own file";
    const std::string copy = JoinPath(folder, kProgramFileName);
    if (!CreateFolders(folder) || !::CopyFileA(self, copy.c_str(), FALSE))
        return ::testing::AssertionFailure() << "cannot copy " << self << " to " << copy;

    DWORD exitCode = 0;
    for (int attempt = 1; attempt <= kStartAttempts; ++attempt) {
        const ::testing::AssertionResult ran = RunCopy(copy, &exitCode);
        if (!ran)
            return ran;
        if (exitCode != 1)
            break;
    }
    if (exitCode < kReportBase)
        return ::testing::AssertionFailure() << copy << " reported no version (exit code " << exitCode << ")";
    const DWORD report = exitCode - kReportBase;
    version->major = report / 10000;
    version->minor = report / 100 % 100;
    version->productType = report % 100;
    return ::testing::AssertionSuccess();
}

} // namespace e2e
