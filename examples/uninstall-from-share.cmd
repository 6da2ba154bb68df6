@echo off
rem Removes one Brovalin printer driver (or all of them) with the package of the release folder on a network
rem share this script lies in, for a Group Policy start-up script that takes the drivers off the computers.
rem A width that is not installed is left alone with exit code 0, so it can run at every start-up until the
rem policy is taken away.
rem
rem   uninstall-from-share.cmd WIDTH|all         e.g.  uninstall-from-share.cmd 72
rem
rem The release folder is the one install-from-share.cmd lies in (see there); the removal runs that
rem package's uninstall.bat, and then removes every OEM INF file of the maker from the driver store. The
rem printers that use the driver must be gone first (the package's uninstall.bat removes those it knows):
rem a driver in use stays, and the run ends with 1603 until it is not. Set LOGS as in install-from-share.cmd.
rem Exit code: the installer's (0 removed or not there, 3010 or 1641 a restart completes it, 1603 failed,
rem 1618 try again later, ...).
setlocal
set "LOGS=\\server\logs"

set "RELEASE=%~dp0"
set "RELEASE=%RELEASE:~0,-1%"
set "PROGRAM=%RELEASE%\BrovalinPrintInstaller.exe"
set "WIDTH=%~1"
if "%WIDTH%"=="" (
    echo usage: %~nx0 WIDTH^|all
    exit /b 1639
)
set "LOCAL=%SystemRoot%\Logs\Brovalin"
if not exist "%LOCAL%\" md "%LOCAL%" 2>nul

set "LOG=%LOCAL%\uninstall.log"
if not "%LOGS%"=="" set "LOG=%LOGS%\%COMPUTERNAME%.log"
"%PROGRAM%" /uninstall %WIDTH% /quiet /log "%LOG%"
set "RESULT=%ERRORLEVEL%"
rem 1622: the log could not be opened, and the installer did nothing at all; the local log takes it instead.
if not "%RESULT%"=="1622" exit /b %RESULT%
"%PROGRAM%" /uninstall %WIDTH% /quiet /log "%LOCAL%\uninstall.log"
exit /b %ERRORLEVEL%
