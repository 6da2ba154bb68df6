#include "app/UnattendedMode.h"

#include "platform/ApplicationEventLog.h"
#include "platform/LogFile.h"
#include "platform/PackageFolder.h"
#include "platform/PackageSecurity.h"

#include "app/version.h"
#include "core/sequences/DriverCheck.h"
#include "core/system/ExceptionBarrier.h"
#include "core/unattended/InstallLog.h"
#include "core/unattended/PackageAccess.h"
#include "core/unattended/UnattendedExitCodes.h"
#include "core/unattended/UnattendedRun.h"
#include "dialogs/PrinterInstallProgress.h"
#include "platform/FatalError.h"
#include "platform/RunningAccount.h"
#include "platform/SystemLibrary.h"
#include "platform/WideCommandLine.h"
#include "platform/Win32SystemServices.h"
#include "toolkit/MessageBox.h"
#include "toolkit/WinApp.h"

#include <shlobj.h>

#include <string>

namespace {

// The log file asked for; nullptr when none was, or when it cannot be opened or is refused.
std::unique_ptr<LogFile> OpenLogFile(const std::string& path) {
    auto file = path.empty() ? nullptr : std::make_unique<LogFile>(path.c_str());
    return file && file->IsOpen() ? std::move(file) : nullptr;
}

// Where the log's lines go: the log file, or nowhere.
LogWriter WriterOf(LogFile* file) {
    if (file == nullptr)
        return LogWriter();
    return [file](const std::string& line) { return file->WriteLine(line); };
}

// /passive: the progress window on its own, with no main window to hide or to own it.
class PassiveProgress : public ProgressDisplay {
public:
    explicit PassiveProgress(CPrinterInstallProgress& window) : m_window(window) {}
    void Open() override { m_window.OpenProgressWindow(m_noMainWindow); }
    void Set(int position) override { m_window.SetInstallProgress(position); }
    void Close() override { m_window.DestroyWindow(); }

private:
    CPrinterInstallProgress& m_window;
    CWnd m_noMainWindow;
};

// A system library or function that cannot be had ends an unattended run as a failed action, told in the log.
class LoggedFatalError : public FatalErrorReporter {
public:
    explicit LoggedFatalError(InstallLog& log) : m_log(log) {}
    [[noreturn]] void Fail(const char* message) override {
        m_log.Line(std::string("message: ") + message);
        throw RunStopped{kExitActionFailed};
    }

private:
    InstallLog& m_log;
};

// The lines every log starts with: the program, its command line, the account and the time zone.
void LogHeader(InstallLog& log, const RunningAccount& account, bool interactiveDesktop) {
    log.Line(std::string("BrovalinPrintInstaller ") + BROVALIN_VERSION_TEXT +
             ", command line: " + ShownCommandLine());
    log.Line("account " + account.name + (account.localSystem ? " (LocalSystem)" : "") +
             (interactiveDesktop ? ", interactive desktop" : ", no interactive desktop"));
    log.Line("time zone " + DescribeTimeZone());
}

// /? and a refused line: the usage in a box where somebody can answer it, the reason in the log.
int AnswerWithoutAction(const UnattendedRequest& request, bool interactiveDesktop, InstallLog& log) {
    const bool help = request.action == UnattendedAction::Help;
    const int exitCode = help ? kExitSuccess : kExitInvalidCommandLine;
    const bool showBox = request.usageBoxAllowed && interactiveDesktop;
    log.Line(help ? std::string("usage asked for") : "command line refused: " + request.problem);
    log.Line(showBox                   ? "usage shown in a message box"
             : request.usageBoxAllowed ? "usage not shown: no interactive desktop"
                                       : "usage not shown: /quiet or /passive");
    LogExitCode(log, exitCode);

    if (showBox) {
        const std::string text = help ? UnattendedUsage() : request.problem + "\n\n" + UnattendedUsage();
        AfxMessageBox(text.c_str(), help ? MB_OK | MB_ICONINFORMATION : MB_OK);
    }
    return exitCode;
}

// What the event of a run that stopped before it looked at the drivers can tell: its exit code only.
UnattendedActionSummary EndedBeforeItsLooks(int exitCode) {
    UnattendedActionSummary summary;
    summary.exitCode = exitCode;
    return summary;
}

} // namespace

int RunUnattendedMode(const UnattendedRequest& request, CPrinterInstallProgress& progressWindow) {
    const bool answerOnly = request.action == UnattendedAction::Help || !request.valid;
    // Checked before anything else is done: a run whose log cannot be written would leave no trace. (A log
    // that cannot be opened changes nothing for help or a refused line: the exit code says more.)
    const std::unique_ptr<LogFile> logFile = OpenLogFile(request.logPath);
    InstallLog log(WriterOf(logFile.get()), LocalTimeNow);
    // An install or uninstall leaves an event in the Application log, also when its log is refused.
    ActionEventReport event(request, WriteApplicationEvent);
    if (!answerOnly && !request.logPath.empty() && !logFile) {
        event.Write(EndedBeforeItsLooks(kExitLogNotWritable), log);
        return kExitLogNotWritable;
    }
    const RunningAccount account = QueryRunningAccount();
    const bool interactiveDesktop = HasInteractiveDesktop(account);
    LogHeader(log, account, interactiveDesktop);
    if (answerOnly)
        return AnswerWithoutAction(request, interactiveDesktop, log);

    LoggedFatalError fatalError(log);
    try {
        Win32SystemServices system(fatalError);
        // /status needs no package, nor an uninstall of a width that is not installed: its permissions are
        // not read for a case that does not arise. What the package holds runs as SYSTEM under a deployment
        // tool: only a package that no account but an administrator can change is run there, and it is read
        // from where it was judged.
        UnattendedStart start;
        start.isAdministrator = ::IsUserAnAdmin() != FALSE;
        if (request.action == UnattendedAction::Uninstall)
            start.widthInstalled = IsWidthInstalled(system, request.headSize);
        const bool needsPackage =
            request.action != UnattendedAction::Status && start.widthInstalled != std::optional<bool>(false);
        HeldPackage package;
        if (needsPackage)
            package = OpenPackage(request, log);
        // Not found where it was not looked for: should the width be installed by the time the run looks
        // again, the uninstall stops there instead of running a package nobody checked. The package is read
        // at the final path it was judged at, and held open until the run ends.
        const bool packageFound =
            needsPackage && !package.finalPath.empty() &&
            MayRunPackage(package.finalPath, PackageEntriesRead(request.action, system.QueryVersion()),
                          package.linksResolved, account.localSystem, log);
        // The progress bar's class, for /passive; loaded by full path like every library the program needs.
        // Only where a progress window can show: /status and an uninstall with nothing to remove show none.
        const bool showsProgress = request.ui == UnattendedUi::Passive && needsPackage;
        std::unique_ptr<SystemLibrary> commonControls;
        if (showsProgress) {
            commonControls = std::make_unique<SystemLibrary>("comctl32.dll", fatalError);
            InitCommonControlsFrom(*commonControls);
        }
        PassiveProgress passive(progressWindow);
        UnattendedInstallerUi ui(log, showsProgress ? &passive : nullptr);
        if (packageFound)
            start.packageFolder = package.finalPath;
        return RunUnattendedAction(request, start, system, ui, log, &event);
    } catch (const RunStopped& stopped) {
        event.Write(EndedBeforeItsLooks(stopped.exitCode), log);
        LogExitCode(log, stopped.exitCode);
        return stopped.exitCode;
    } catch (...) {
        return EndOfUnhandledException(kExitActionFailed, [&](const char* what) {
            log.Line(std::string("message: The run stopped on an unexpected error: ") + what);
            event.Write(EndedBeforeItsLooks(kExitActionFailed), log);
            LogExitCode(log, kExitActionFailed);
        });
    }
}
