# Detection script for Intune and Configuration Manager: writes a line when the Brovalin 72 mm driver is
# installed with the package's version, and nothing when it is not installed or has another version (older or
# newer), and always exits with 0 (both tools read "installed" from the output). So a till with an older driver
# counts as not installed, and the tool installs the new package over it.
# Set $width and $version for each release: $version is the *GPDFileVersion of the package's Brovalin.gpd. The
# program is the copy kept by install-and-keep.cmd.
$width = '72'
$version = '1.0.0.1'
$root = if ($env:ProgramW6432) { $env:ProgramW6432 } else { $env:ProgramFiles }
$program = Join-Path $root 'Brovalin Printer Installer\BrovalinPrintInstaller.exe'
if (Test-Path -LiteralPath $program) {
    # A windowed program: only Start-Process -Wait waits for it and gives its exit code. 0: installed with
    # that version; 1: not installed; 2: installed with another version.
    $status = Start-Process -FilePath $program -ArgumentList '/status', $width, '/version', $version, '/quiet' `
        -Wait -PassThru
    if ($status.ExitCode -eq 0) {
        Write-Output "Brovalin $width mm printer driver $version installed"
    }
}
exit 0
