@echo off
rem Installs one Brovalin printer driver from a network share, for a Group Policy start-up script (or any tool
rem that runs a batch file as SYSTEM). Does nothing when that width is installed already, so it can run at
rem every start-up. Appends to a log per computer on a second share.
rem
rem   install-from-share.cmd WIDTH [PORT]        e.g.  install-from-share.cmd 72 USB002
rem
rem Set SHARE and LOGS below. The computers (Domain Computers) need read access to SHARE and write access to
rem LOGS. Only administrators may write to SHARE: everything there runs as SYSTEM on every computer.
rem Exit code: the installer's (0 success, 1603 failed, 1618 try again later, 1622 log not writable, ...).
setlocal
set "SHARE=\\server\deploy\Brovalin"
set "LOGS=\\server\logs"

set "WIDTH=%~1"
set "PORT=%~2"
if "%WIDTH%"=="" (
    echo usage: %~nx0 WIDTH [PORT]
    exit /b 1639
)
if "%PORT%"=="" set "PORT=USB001"
set "LOG=%LOGS%\%COMPUTERNAME%.log"

rem A batch file waits for a windowed program and gets its exit code (an interactive prompt would not wait).
"%SHARE%\BrovalinPrintInstaller.exe" /status %WIDTH% /quiet /log "%LOG%"
set "STATUS=%ERRORLEVEL%"
if "%STATUS%"=="0" exit /b 0
if not "%STATUS%"=="1" exit /b %STATUS%

rem The installer takes the driver package from beside itself (here: the share), or from the folder /package
rem names; never from the current folder. As SYSTEM it refuses a package that anyone but the administrators
rem could change: only administrators may write to the share's folders.
"%SHARE%\BrovalinPrintInstaller.exe" /install %WIDTH% /port "%PORT%" /quiet /log "%LOG%"
exit /b %ERRORLEVEL%
