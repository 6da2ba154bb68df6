@echo off
rem Installs or upgrades one Brovalin printer driver from the network share folder this script lies in, for a
rem Group Policy start-up script (or any tool that runs a batch file as SYSTEM). Does nothing when that width
rem is installed with the version of the share's package, so it can run at every start-up; installs when the
rem width is missing (/status answers 1) or has another version (2), and the installer's reinstall path
rem replaces the old driver.
rem
rem   install-from-share.cmd WIDTH [PORT]        e.g.  install-from-share.cmd 72 USB002
rem
rem The share's folder holds this script, BrovalinPrintInstaller.exe and the Brovalin package folder. Set LOGS
rem below to a share the computers (Domain Computers) may write to, or leave it empty; they need read access
rem to the script's share. Only administrators may write to the script's share: everything there runs as
rem SYSTEM on every computer.
rem Exit code: the installer's (0 success, 1603 failed, 1618 try again later, ...).
setlocal
set "LOGS=\\server\logs"

rem The share is the script's own folder, without the backslash after it.
set "SHARE=%~dp0"
set "SHARE=%SHARE:~0,-1%"
set "PROGRAM=%SHARE%\BrovalinPrintInstaller.exe"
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
rem /status logs locally: a log share that cannot be reached must not stop the install.
"%PROGRAM%" /status %WIDTH% /package "%SHARE%\Brovalin" /quiet /log "%LOCAL%\status.log"
set "STATUS=%ERRORLEVEL%"
if "%STATUS%"=="0" exit /b 0
if not "%STATUS%"=="1" if not "%STATUS%"=="2" exit /b %STATUS%

rem The installer takes the driver package from beside itself (here: the share), or from the folder /package
rem names; never from the current folder. As SYSTEM it refuses a package that anyone but the administrators
rem could change: only administrators may write to the share's folders.
set "LOG=%LOCAL%\install.log"
if not "%LOGS%"=="" set "LOG=%LOGS%\%COMPUTERNAME%.log"
"%PROGRAM%" /install %WIDTH% /port "%PORT%" /quiet /log "%LOG%"
set "RESULT=%ERRORLEVEL%"
rem 1622: the log could not be opened, and the installer did nothing at all; the local log takes it instead.
if not "%RESULT%"=="1622" exit /b %RESULT%
"%PROGRAM%" /install %WIDTH% /port "%PORT%" /quiet /log "%LOCAL%\install.log"
exit /b %ERRORLEVEL%
