#!/usr/bin/env bash
# Benchmarks, several rounds each, with the median and the spread (lowest to highest round): start-up and
# footprint as ratios of two things run side by side in one run, alternating; expansion and completion as
# absolute figures. Timings are printed, never asserted.
#
#   scripts/bench.sh [rounds]        (default 7; at least 5 on a loaded machine)
#
#   start-up     the x86_64 program, process start to a visible main window under Wine, against a minimal
#                dialog program built the same way (tests/bench/MinimalDialog); then against the same dialog
#                loading the system DLLs the program loads before its window shows (SystemDllsDialog), which
#                shows what those cost
#   expansion    ExpandTemplate over file streams on a 1 MB template with many tokens, natively (-O2); an
#                absolute sanity figure, since real templates are a few kilobytes expanded once per run
#   completion   milliseconds from the uninstall batch's end to the bar's 100 (real OnUninstall, real Win32
#                services); an absolute figure, with the batch's own run time beside it
#   round trip   milliseconds a message sent to the progress window waits for its answer (p50, p99, max of
#                300 sends per round) while the batches run, beside the same in the completed window
#   footprint    the shipped i686 program's file size, and the x86_64 program's peak working set under Wine,
#                against the minimal dialog
#   actions      an unattended /install 72 and /uninstall 72 under Wine against the same staged batches run
#                alone by cmd /c, alternating (tests/bench/ActionBench), with Wine's spooler service started as
#                Windows runs it; /status in each form (plain, /version, /package, all, all with /package)
#                with 72 mm installed, beside the start of a program that does nothing (BenchSleep 0); and
#                the start-up floor, a windowed program with the installer's libraries (ImportsOnly)
#
# Builds go to build/bench-* (the presets' settings, other folders); Wine runs on a private Xvfb in a fresh
# prefix under build/bench-run. Not part of scripts/test.sh.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
rounds=${1:-7}

echo "=== building (build/bench-*)"
build_quietly() { # build_quietly <folder> <configure arguments...> -- <targets...>
    local folder=$1 configure=() targets=()
    shift
    while [ "$1" != -- ]; do
        configure+=("$1")
        shift
    done
    shift
    targets=("$@")
    cmake "${configure[@]}" -B "$folder" >/dev/null
    cmake --build "$folder" --target "${targets[@]}" >/dev/null
}
build_quietly build/bench-win32 --preset win32 -- BrovalinPrintInstaller
build_quietly build/bench-win64 --preset win64 -- BrovalinPrintInstaller uidriver
build_quietly build/bench-native -S tests/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -- ExpansionBench
for arch in i686 x86_64; do
    folder=build/bench-tools-win32
    targets=(MinimalDialog)
    if [ "$arch" = x86_64 ]; then
        folder=build/bench-tools-win64
        targets=(MinimalDialog SystemDllsDialog StartupBench CompletionBench BenchSleep ReportVersion RoundTripBench
            ActionBench ImportsOnly)
    fi
    build_quietly "$folder" -S tests/bench -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-mingw-$arch.cmake" -- "${targets[@]}"
done

run_dir="$root/build/bench-run"
rm -rf "$run_dir"
mkdir -p "$run_dir/expansion" "$run_dir/startup" "$run_dir/completion"
results="$run_dir/results.txt"
: >"$results"

echo "=== machine"
{
    echo "machine cores $(nproc)"
    echo "machine cpu $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//')"
    echo "machine load $(cut -d' ' -f1-3 /proc/loadavg)"
    echo "machine wine $(wine --version 2>/dev/null)"
    echo "machine date $(date -u +%Y-%m-%dT%H:%MZ)"
} | tee -a "$results"

echo "=== expansion, native ($rounds rounds)"
build/bench-native/ExpansionBench "$run_dir/expansion" "$rounds" | tee -a "$results"

# shellcheck source=scripts/wine-env.sh
source "$root/scripts/wine-env.sh"
trap 'set +e; wine_env_teardown' EXIT
wine_env_start_display
wine_env_make_prefix "$run_dir/prefix"
wine_env_start_server

tools="$root/build/bench-tools-win64"

echo "=== start-up and working set under Wine ($rounds rounds)"
cp -r tests/fixtures/Brovalin "$run_dir/startup/"
program=$(winepath -w "$root/build/bench-win64/BrovalinPrintInstaller.exe")
floor=$(winepath -w "$tools/MinimalDialog.exe")
(cd "$run_dir/startup" && wine_env_run "$tools/StartupBench.exe" "$rounds" "$program" "$floor") | tr -d '\r' |
    tee -a "$results"
# Again against the same dialog loading the system DLLs the program loads before its window shows: what the
# program itself adds.
dlls_floor=$(winepath -w "$tools/SystemDllsDialog.exe")
(cd "$run_dir/startup" && wine_env_run "$tools/StartupBench.exe" "$rounds" "$program" "$dlls_floor") |
    tr -d '\r' | sed 's/^startup /startup-dlls /; s/^workingset /workingset-dlls /' | tee -a "$results"

echo "=== completion latency under Wine ($rounds rounds)"
(cd "$run_dir/completion" && wine_env_run "$tools/CompletionBench.exe" "$rounds") | tr -d '\r' |
    tee -a "$results"

echo "=== message round trip under Wine ($rounds rounds)"
mkdir -p "$run_dir/roundtrip"
cp -r tests/fixtures/Brovalin "$run_dir/roundtrip/"
(cd "$run_dir/roundtrip" && wine_env_run "$tools/RoundTripBench.exe" "$rounds" 300 "$program") | tr -d '\r' |
    tee -a "$results"

echo "=== unattended actions and /status under Wine ($rounds rounds)"
# Windows runs the Print Spooler from boot; Wine's is a service set to start on demand. Started here, the
# service manager says it runs, as on Windows (where it does not, an install asks the spooler itself).
wine_env_run net start spooler >/dev/null
actions="$run_dir/actions"
mkdir -p "$actions/staged"
cp build/bench-win64/BrovalinPrintInstaller.exe "$actions/"
cp -r tests/fixtures/Brovalin "$actions/"
# The batches as an install of 72 mm on USB001 stages them, with the description and setup files they copy.
stage() { # stage <package file> <staged name>
    sed 's/#MM#/72/g; s/#DOTS#/576/g; s/#PORT#/USB001/g; s/\r*$/\r/' "tests/fixtures/Brovalin/$1" >"$actions/staged/$2"
}
stage install.bat install.bat
stage uninstall.bat uninstall.bat
stage Brovalin.gpd Brovalin72mm.gpd
stage Brovalin.inf Brovalin72mm.inf
(cd "$actions" && wine_env_run "$tools/ActionBench.exe" "$rounds" "$(winepath -w "$actions/BrovalinPrintInstaller.exe")" \
    "$(winepath -w "$actions/Brovalin")" "$(winepath -w "$actions/staged")" "$(winepath -w "$tools/BenchSleep.exe")" \
    "$(winepath -w "$tools/ImportsOnly.exe")") |
    tr -d '\r' | tee -a "$results"

echo "filesize 1 $(stat -c %s build/bench-win32/BrovalinPrintInstaller.exe)" \
    "$(stat -c %s build/bench-tools-win32/MinimalDialog.exe)" | tee -a "$results"
echo "machine load-after $(cut -d' ' -f1-3 /proc/loadavg)" | tee -a "$results"

echo
echo "=== summary ($rounds rounds; spread = lowest to highest round)"
python3 "$root/tests/bench/summarize.py" "$results"
