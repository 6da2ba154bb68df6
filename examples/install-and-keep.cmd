@echo off
rem Installs one Brovalin printer driver from a deployment tool's content folder (Intune Win32 app,
rem Configuration Manager application), run there as SYSTEM.
rem
rem   install-and-keep.cmd WIDTH [PORT]          e.g.  install-and-keep.cmd 72 USB002
rem
rem The tool deletes its content folder afterwards, but its detection script needs the program to ask
rem "/status WIDTH": a copy is kept in "Program Files\Brovalin Printer Installer", with the log beside it.
rem Not in ProgramData or Windows\Temp: users may create files there, and a DLL put beside the program would
rem run as SYSTEM the next time the detection script starts it.
rem Exit code: the installer's (0 success, 1603 failed, 1618 try again later, ...).
setlocal
set "WIDTH=%~1"
set "PORT=%~2"
if "%PORT%"=="" set "PORT=USB001"
rem A 32-bit command processor sees "Program Files (x86)"; the detection script looks in the 64-bit one.
set "KEEP=%ProgramFiles%\Brovalin Printer Installer"
if defined ProgramW6432 set "KEEP=%ProgramW6432%\Brovalin Printer Installer"

rem "if errorlevel" rather than "||": the same test works in every command processor.
if not exist "%KEEP%\" md "%KEEP%"
copy /y "%~dp0BrovalinPrintInstaller.exe" "%KEEP%\" >nul
if errorlevel 1 exit /b 1603

rem The installer takes the driver package from the folder /package names, else from beside itself (here: the
rem tool's content folder); never from the current folder. As SYSTEM it refuses a package that anyone but the
rem administrators could change: the tools' caches under C:\Windows are fine.
"%~dp0BrovalinPrintInstaller.exe" /install %WIDTH% /port "%PORT%" /quiet /log "%KEEP%\install.log"
exit /b %ERRORLEVEL%
