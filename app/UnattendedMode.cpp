#include "app/UnattendedMode.h"

#include "app/BrovalinPrintInstaller.h"
#include "app/version.h"
#include "dialogs/PrinterInstallProgress.h"
#include "platform/FatalError.h"
#include "platform/SystemLibrary.h"
#include "platform/UniqueHandle.h"
#include "platform/Win32SystemServices.h"
#include "toolkit/MessageBox.h"
#include "toolkit/WinApp.h"
#include "unattended/InstallLog.h"
#include "unattended/UnattendedExitCodes.h"
#include "unattended/UnattendedRun.h"

#include <shlobj.h>

#include <cstdlib>
#include <string>

namespace {

const char kPackageFolder[] = "Brovalin";

// The log, appended to and handed to the system line by line, so a run that is ended leaves what happened.
class LogFile : public LogSink {
public:
    // The elevated program must not append to a file that a link in a folder anyone can write to leads to, so
    // a reparse point as the log file is refused.
    explicit LogFile(const char* path)
        : m_file(::CreateFileA(path, FILE_APPEND_DATA | FILE_READ_ATTRIBUTES,
                               FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                               FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr)) {}
    bool IsOpen() const {
        BY_HANDLE_FILE_INFORMATION information;
        return m_file.valid() && ::GetFileInformationByHandle(m_file.get(), &information) &&
               (information.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) ==
                   0;
    }
    bool WriteLine(const std::string& line) override {
        const std::string text = line + "\r\n";
        DWORD written = 0;
        return ::WriteFile(m_file.get(), text.data(), static_cast<DWORD>(text.size()), &written, nullptr) &&
               written == text.size();
    }

private:
    UniqueHandle m_file;
};

class LocalClock : public Clock {
public:
    LocalTime Now() override {
        SYSTEMTIME now;
        ::GetLocalTime(&now);
        return {now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond, now.wMilliseconds};
    }
};

// /passive: the progress window on its own, with no main window to hide or to own it.
class PassiveProgress : public ProgressDisplay {
public:
    void Open() override { ::OpenProgressWindow(m_noMainWindow); }
    void Set(int position) override { ::SetInstallProgress(position); }
    void Close() override { g_dlgProgress.DestroyWindow(); }

private:
    CWnd m_noMainWindow;
};

std::string ProgramFolder() {
    const std::string path = ModuleFileName(nullptr);
    const size_t slash = path.find_last_of('\\');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

std::string CurrentFolder() {
    const DWORD needed = ::GetCurrentDirectoryA(0, nullptr);
    std::string folder(needed, '\0');
    const DWORD length = needed == 0 ? 0 : ::GetCurrentDirectoryA(needed, &folder[0]);
    folder.resize(length < needed ? length : 0);
    return folder;
}

bool HasPackage(const std::string& folder) {
    const DWORD attributes = ::GetFileAttributesA((folder + "\\" + kPackageFolder).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// The package is looked up in the current folder, as the interactive program does, then beside the program:
// deployment tools often start a program from a folder of their own. The package's relative paths then name
// the folder found.
void FindPackage(InstallLog& log) {
    const std::string current = CurrentFolder();
    if (HasPackage(current)) {
        log.Line("driver package " + current + "\\" + kPackageFolder + " (current folder)");
        return;
    }
    const std::string besideProgram = ProgramFolder();
    if (!besideProgram.empty() && HasPackage(besideProgram) &&
        ::SetCurrentDirectoryA(besideProgram.c_str())) {
        log.Line("driver package " + besideProgram + "\\" + kPackageFolder + " (beside the program)");
        return;
    }
    log.Line("no driver package folder " + std::string(kPackageFolder) + " in " + current +
             " or beside the program");
}

// A system library or function that cannot be had ends an unattended run as a failed action, told in the log.
class LoggedFatalError : public FatalErrorReporter {
public:
    explicit LoggedFatalError(InstallLog& log) : m_log(log) {}
    [[noreturn]] void Fail(const char* message) override {
        m_log.Line(std::string("message: ") + message);
        LogExitCode(m_log, kExitActionFailed);
        std::exit(kExitActionFailed);
    }

private:
    InstallLog& m_log;
};

void ShowUsage(const UnattendedRequest& request, const std::string& problem) {
    if (request.ui == UnattendedUi::Quiet)
        return;
    const std::string text = problem.empty() ? kUnattendedUsage : problem + "\n\n" + kUnattendedUsage;
    AfxMessageBox(text.c_str(), problem.empty() ? MB_OK | MB_ICONINFORMATION : MB_OK);
}

} // namespace

int RunUnattendedMode(const UnattendedRequest& request) {
    // Neither asks for a log: the parser gives a log path only to a valid action.
    if (request.action == UnattendedAction::Help) {
        ShowUsage(request, std::string());
        return kExitSuccess;
    }
    if (!request.valid) {
        ShowUsage(request, request.problem);
        return kExitInvalidCommandLine;
    }

    // Checked before anything else is done: a run whose log cannot be written would leave no trace.
    std::unique_ptr<LogFile> logFile;
    if (!request.logPath.empty()) {
        logFile = std::make_unique<LogFile>(request.logPath.c_str());
        if (!logFile->IsOpen())
            return kExitLogNotWritable;
    }
    LocalClock clock;
    InstallLog log(logFile.get(), clock);
    log.Line(std::string("BrovalinPrintInstaller ") + BROVALIN_VERSION_TEXT +
             ", command line: " + ::GetCommandLineA());

    FindPackage(log);
    LoggedFatalError fatalError(log);
    // The progress bar's class, for /passive; loaded by full path like every library the program needs.
    std::unique_ptr<SystemLibrary> commonControls;
    if (request.ui == UnattendedUi::Passive) {
        commonControls = std::make_unique<SystemLibrary>("comctl32.dll", fatalError);
        InitCommonControlsFrom(*commonControls);
    }
    PassiveProgress passive;
    UnattendedInstallerUi ui(request, log, request.ui == UnattendedUi::Passive ? &passive : nullptr,
                             [](int exitCode) { std::exit(exitCode); });
    Win32SystemServices system(fatalError);
    return RunUnattendedAction(request, ::IsUserAnAdmin() != FALSE, system, ui, log);
}
