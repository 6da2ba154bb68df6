# Detection script for Intune and Configuration Manager: writes a line when the Brovalin 72 mm driver is
# installed and nothing when it is not, and always exits with 0 (both tools read "installed" from the output).
# Change the width in $width for another deployment. The program is the copy kept by install-and-keep.cmd.
$width = '72'
$root = if ($env:ProgramW6432) { $env:ProgramW6432 } else { $env:ProgramFiles }
$program = Join-Path $root 'Brovalin Printer Installer\BrovalinPrintInstaller.exe'
if (Test-Path -LiteralPath $program) {
    # A windowed program: only Start-Process -Wait waits for it and gives its exit code.
    $status = Start-Process -FilePath $program -ArgumentList '/status', $width, '/quiet' -Wait -PassThru
    if ($status.ExitCode -eq 0) {
        Write-Output "Brovalin $width mm printer driver installed"
    }
}
exit 0
