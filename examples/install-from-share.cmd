@echo off
rem Installs or upgrades one Brovalin printer driver from the release folder on a network share this script
rem lies in, for a Group Policy start-up script (or any tool that runs a batch file as SYSTEM). Does nothing
rem when that width is installed with the version of the folder's package or a newer one, so it can run at
rem every start-up; installs when the width is missing (/status answers 1) or older (2), and the installer's
rem reinstall path replaces the old driver.
rem
rem   install-from-share.cmd WIDTH [PORT]        e.g.  install-from-share.cmd 72 USB002
rem
rem One folder per release, never changed once computers use it (a computer that starts while files are
rem replaced would read half of each):
rem   \\server\deploy\Brovalin\1.0.0.2\install-from-share.cmd
rem   \\server\deploy\Brovalin\1.0.0.2\BrovalinPrintInstaller.exe
rem   \\server\deploy\Brovalin\1.0.0.2\Brovalin\        the driver package
rem Only administrators may write to the share: everything there runs as SYSTEM on every computer; the
rem computers (Domain Computers) need read access. Set LOGS below to a share the computers may create files
rem in, or leave it empty to log on the computer only.
rem Exit code: the installer's (0 success, 3010 or 1641 a restart completes it, 1603 failed, 1618 try again
rem later, ...).
setlocal
set "LOGS=\\server\logs"

rem The release folder is the script's own folder, without the backslash after it.
set "RELEASE=%~dp0"
set "RELEASE=%RELEASE:~0,-1%"
set "PROGRAM=%RELEASE%\BrovalinPrintInstaller.exe"
set "WIDTH=%~1"
set "PORT=%~2"
if "%WIDTH%"=="" (
    echo usage: %~nx0 WIDTH [PORT]
    exit /b 1639
)
if "%PORT%"=="" set "PORT=USB001"
rem The local log: under C:\Windows, where only administrators may create files.
set "LOCAL=%SystemRoot%\Logs\Brovalin"
if not exist "%LOCAL%\" md "%LOCAL%" 2>nul

rem A batch file waits for a windowed program and gets its exit code (an interactive prompt would not wait).
rem /status logs locally: a log share that cannot be reached must not stop the install. 0: installed with the
rem package's version; 3: with a newer one, which an install would refuse (1638): both are left alone.
"%PROGRAM%" /status %WIDTH% /package "%RELEASE%\Brovalin" /quiet /log "%LOCAL%\status.log"
set "STATUS=%ERRORLEVEL%"
if "%STATUS%"=="0" exit /b 0
if "%STATUS%"=="3" exit /b 0
rem 1603: a description file cannot be read (status.log says which); nothing is installed over it.
if not "%STATUS%"=="1" if not "%STATUS%"=="2" exit /b %STATUS%

rem The installer takes the driver package from beside itself (here: the release folder), never from the
rem current folder. As SYSTEM it refuses a package that anyone but the administrators could change: only
rem administrators may write to the share's folders.
set "LOG=%LOCAL%\install.log"
if not "%LOGS%"=="" set "LOG=%LOGS%\%COMPUTERNAME%.log"
"%PROGRAM%" /install %WIDTH% /port "%PORT%" /quiet /log "%LOG%"
set "RESULT=%ERRORLEVEL%"
rem 1622: the log could not be opened, and the installer did nothing at all; the local log takes it instead.
if not "%RESULT%"=="1622" exit /b %RESULT%
"%PROGRAM%" /install %WIDTH% /port "%PORT%" /quiet /log "%LOCAL%\install.log"
exit /b %ERRORLEVEL%
