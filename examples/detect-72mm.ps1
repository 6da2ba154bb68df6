# Detection script for Intune and Configuration Manager: writes a line when the Brovalin 72 mm driver (or
# every width listed) is installed with the package's version or a newer one, and nothing otherwise; it
# always exits with 0 (both tools read "installed" from the output). A till with an older driver counts as not
# installed, and the tool installs the new package over it; one with a newer driver is left alone (the install
# would refuse the downgrade with 1638).
#
# It reads the installed description file itself, as the installer's /status does, so it needs no copy of the
# program and finds the driver however the till was set up: by this installer, by hand, by Group Policy.
#
# Set $widths and $version for each release: $widths the widths the application installs ('72', or '72', '80'
# for an application that installs both), $version the *GPDFileVersion of the package's Brovalin.gpd.
$widths = @('72')
$version = '1.0.0.2'

# Not installed, or installed with a description file whose version cannot be told (it cannot be read, has no
# version line, two of them, or one that is not a dotted number): no output, so the tool runs the install.
# The install then says in its log which file it found and why its version cannot be told, on that till,
# instead of a detection that reports "installed" and hides it for good.

# Dotted numbers compare part by part as numbers of any length, missing parts counting as 0: 1.0 equals
# 1.0.0, and 1.10 is newer than 1.9. Without leading zeros the longer part is the larger; of two as long, the
# first digit that differs decides.
function Compare-DottedNumber([string]$a, [string]$b) {
    $partsA = $a.Split('.')
    $partsB = $b.Split('.')
    $count = [Math]::Max($partsA.Length, $partsB.Length)
    for ($i = 0; $i -lt $count; $i++) {
        $x = ''
        $y = ''
        if ($i -lt $partsA.Length) { $x = $partsA[$i].TrimStart([char]'0') }
        if ($i -lt $partsB.Length) { $y = $partsB[$i].TrimStart([char]'0') }
        if ($x.Length -ne $y.Length) {
            if ($x.Length -lt $y.Length) { return -1 } else { return 1 }
        }
        $digits = [string]::CompareOrdinal($x, $y)
        if ($digits -ne 0) {
            if ($digits -lt 0) { return -1 } else { return 1 }
        }
    }
    return 0
}

# The installed version of one width, or $null when it is not installed or its version cannot be told.
function Get-InstalledVersion([string]$width) {
    # The same test as the installer's: the first of the spooler's version-3 driver folders that holds the
    # width's description file (system32\spool is never redirected: a 32-bit PowerShell finds the same files).
    $name = 'Brovalin' + $width + 'mm.gpd'
    $installed = $null
    foreach ($environment in 'W32X86', 'x64', 'IA64') {
        $candidate = Join-Path $env:SystemRoot ('System32\spool\drivers\' + $environment + '\3\' + $name)
        if (Test-Path -LiteralPath $candidate) {
            $installed = $candidate
            break
        }
    }
    if ($null -eq $installed) {
        return $null
    }

    # The whole file as bytes, one character per byte, as the installer reads it: a file larger than 1 MiB is
    # no driver's, and one that cannot be read (a folder of that name, access denied) has no version.
    try {
        $bytes = [System.IO.File]::ReadAllBytes($installed)
    } catch {
        return $null
    }
    if ($bytes.Length -gt 1048576) {
        return $null
    }
    $text = [System.Text.Encoding]::GetEncoding(28591).GetString($bytes)

    # A version line: after blanks, the keyword *GPDFileVersion as written (case counts), optional blanks and
    # a colon; the value without the blanks, quotes and CR around it. Comment lines (*%) and longer keywords
    # are not.
    $blanks = [char[]](' ', "`t", "`r")
    $found = @()
    foreach ($line in $text.Split("`n")) {
        $line = $line.Trim($blanks)
        if (-not $line.StartsWith('*GPDFileVersion', [System.StringComparison]::Ordinal)) {
            continue
        }
        $rest = $line.Substring('*GPDFileVersion'.Length).TrimStart([char[]](' ', "`t"))
        if (-not $rest.StartsWith(':', [System.StringComparison]::Ordinal)) {
            continue
        }
        $value = $rest.Substring(1).Trim($blanks)
        if ($value.Length -ge 2 -and $value.StartsWith('"', [System.StringComparison]::Ordinal) -and
                $value.EndsWith('"', [System.StringComparison]::Ordinal)) {
            $value = $value.Substring(1, $value.Length - 2).Trim($blanks)
        }
        $found += $value
    }
    # Two version lines: which one Windows reads is not ours to guess.
    if ($found.Length -ne 1) {
        return $null
    }
    $installedVersion = $found[0]
    if ($installedVersion.Length -gt 64 -or $installedVersion -notmatch '\A[0-9]+(\.[0-9]+)*\z') {
        return $null
    }
    return $installedVersion
}

$lines = @()
foreach ($width in $widths) {
    $installedVersion = Get-InstalledVersion $width
    if ($null -eq $installedVersion -or (Compare-DottedNumber $installedVersion $version) -lt 0) {
        exit 0
    }
    $lines += "Brovalin $width mm printer driver $installedVersion installed"
}
$lines | Write-Output
exit 0
