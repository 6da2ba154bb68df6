#!/usr/bin/env bash
# The record per Windows version: for every version Wine can report, one real install of the 72 mm driver
# (port USB001) through the main window, then which package folder each staged module came from (every dummy
# module's content is its own path in the package). Prints one Markdown table row per version.
#
#   tests/bench/versions.sh [version names...]   (default: every setting below)
#
# Needs build/bench-win64 (program and uidriver) and build/bench-tools-win64 (ReportVersion), which
# scripts/bench.sh builds. Runs in its own prefix under build/bench-versions.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
versions=("$@")
[ "${#versions[@]}" -gt 0 ] ||
    versions=(winxp winxp64 win2003 vista win2008 win7 win2008r2 win8 win81 win10 win11)
program="$root/build/bench-win64/BrovalinPrintInstaller.exe"
driver="$root/build/bench-win64/tests/e2e/uidriver.exe"
report="$root/build/bench-tools-win64/ReportVersion.exe"
caption="Brovalin Printer Installer"

work="$root/build/bench-versions"
rm -rf "$work"
mkdir -p "$work/run"
cp -r "$root/tests/fixtures/Brovalin" "$work/run/"

# shellcheck source=scripts/wine-env.sh
source "$root/scripts/wine-env.sh"
trap 'set +e; wine_env_teardown' EXIT
wine_env_start_display >&2
wine_env_make_prefix "$work/prefix" 2>/dev/null
wine_env_start_server
wine_env_run reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\Ports' /v USB001 /t REG_SZ /d '' /f \
    >/dev/null

ui() { wine_env_run "$driver" --timeout 20000 "$@"; }
# Repeats the driver commands until they print a number of at least the one given (at most 30 s): the
# program's windows share one caption, and the bar moves while we look.
ui_at_least() { # ui_at_least <number> <uidriver commands>
    local wanted=$1 answer attempt
    shift
    for attempt in $(seq 150); do
        answer=$(ui "$@" 2>/dev/null) || answer=
        answer=${answer%$'\r'}
        if [[ "$answer" =~ ^[0-9]+$ ]] && [ "$answer" -ge "$wanted" ]; then
            return 0
        fi
        sleep 0.2
    done
    echo "versions: no answer of $wanted or more within 30 s: $*" >&2
    return 1
}
ui_until() {
    local attempt
    for attempt in $(seq 150); do
        if ui "$@" >/dev/null 2>&1; then
            return 0
        fi
        sleep 0.2
    done
    echo "versions: no success within 30 s: $*" >&2
    return 1
}

spooler="$WINEPREFIX/drive_c/windows/system32/spool/drivers/x64/3"
echo "| Wine setting | shown (GetVersionExA) | product type | staged folders | modules drawn from |"
echo "|---|---|---|---|---|"
cd "$work/run"
for version in "${versions[@]}"; do
    wine_env_run reg add 'HKCU\Software\Wine' /v Version /t REG_SZ /d "$version" /f >/dev/null
    read -r major minor product temp < <(wine_env_run "$report" | tr -d '\r')
    staging=$(winepath -u "${temp}Brovalin")
    rm -rf "$staging"
    rm -f "$spooler/Brovalin72mm.gpd"

    wine "$program" >/dev/null 2>&1 &
    program_pid=$!
    ui wait-window "$caption" -- check 1003 -- click 1006 >/dev/null
    ui_until wait-window "$caption" -- text 1010
    ui wait-window "$caption" -- set-text 1010 USB001 -- click 1 >/dev/null
    ui_at_least 1 wait-window "$caption" -- visible 1
    ui wait-window "$caption" -- click 1 >/dev/null
    wait "$program_pid" || true

    folders=$(cd "$staging" && find . -mindepth 1 -maxdepth 1 -type d -printf '%f\n' | sort | paste -sd' ')
    # The package folder of each staged module, from its content ("win7\AMD64\kovrel.dll").
    sources=$(find "$staging" -mindepth 2 -name '*.dll' -exec cat {} + 2>/dev/null | tr '\r' '\n' |
        sed -n 's/^\([^\\]*\)\\.*/\1/p' | sort -u | paste -sd' ')
    modules=$(find "$staging" -mindepth 2 -name '*.dll' | wc -l)
    echo "| $version | $major.$minor | $product | ${folders:-none} | ${sources:-none} ($modules modules) |"
done
