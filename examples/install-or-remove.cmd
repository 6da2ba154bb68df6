@echo off
rem Installs or removes Brovalin printer drivers from a deployment tool's content folder (Intune Win32 app,
rem Configuration Manager application, or any tool that runs a command as SYSTEM in a copy of the release
rem folder), with a log on the computer either way:
rem
rem   install-or-remove.cmd install WIDTH [PORT]       e.g.  install-or-remove.cmd install 72 USB002
rem   install-or-remove.cmd uninstall WIDTH            e.g.  install-or-remove.cmd uninstall 72
rem   install-or-remove.cmd uninstall all
rem
rem The content folder holds this script, BrovalinPrintInstaller.exe and the Brovalin package folder. The
rem installer takes the package from beside itself, never from the current folder; as SYSTEM it refuses a
rem package that anyone but the administrators could change: the tools' caches under C:\Windows are fine.
rem The log goes to C:\Windows\Logs\Brovalin (install.log or uninstall.log), where only administrators may
rem create files; a failed removal leaves its reason there as much as a failed install.
rem Exit code: the installer's (0 success, 3010 or 1641 a restart completes it, 1603 failed, 1618 try again
rem later, 1638 a newer driver is installed, ...).
setlocal
set "ACTION=%~1"
set "WIDTH=%~2"
set "PORT=%~3"
if "%WIDTH%"=="" goto usage
if /i "%ACTION%"=="install" goto run
if /i "%ACTION%"=="uninstall" if "%PORT%"=="" goto run
:usage
echo usage: %~nx0 install WIDTH [PORT]  or  %~nx0 uninstall WIDTH^|all
exit /b 1639

:run
rem The log's folder must exist before the installer opens the log (it ends with 1622 otherwise).
set "LOGS=%SystemRoot%\Logs\Brovalin"
if not exist "%LOGS%\" md "%LOGS%"
rem A batch file waits for the windowed program and gets its exit code. No parenthesised block around the
rem run: %ERRORLEVEL% in a block is read before the block runs.
if /i "%ACTION%"=="uninstall" goto uninstall
if "%PORT%"=="" set "PORT=USB001"
"%~dp0BrovalinPrintInstaller.exe" /install %WIDTH% /port "%PORT%" /quiet /log "%LOGS%\install.log"
exit /b %ERRORLEVEL%

:uninstall
"%~dp0BrovalinPrintInstaller.exe" /uninstall %WIDTH% /quiet /log "%LOGS%\uninstall.log"
exit /b %ERRORLEVEL%
