#!/usr/bin/env bash
# Runs the end-to-end tests of BrovalinPrintInstaller.exe under Wine, in a fresh prefix on a private Xvfb.
#
#   tests/e2e/run-e2e.sh <win64-build-folder> [GoogleTest arguments...]
#
# The build folder is an x86_64 build of the project (configured with cmake/toolchain-mingw-x86_64.cmake); it
# is configured if needed and its test targets are brought up to date. The prefix lives in
# <build>/e2e-run and is removed after a passing run (kept after a failure, or with BROVALIN_E2E_KEEP=1, so
# the scratch folders and failure screenshots under its drive_c can be looked at). Exits nonzero on any
# failure; with BROVALIN_FAILURE_NOTE naming a file, a failure leaves there one line that says which step
# failed and why (the test command's closing lines show it). One run per build folder at a time.
set -uo pipefail

if [ $# -lt 1 ]; then
    echo "usage: $0 <win64-build-folder> [GoogleTest arguments...]" >&2
    exit 2
fi
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(realpath -m "$1")
shift
# A run that outlives this is stuck somewhere in Wine: its programs are ended so the run can report.
time_limit=${BROVALIN_E2E_TIME_LIMIT:-2400}
# failure <what>: says which step failed, here and in BROVALIN_FAILURE_NOTE.
failure() {
    echo "run-e2e: FAILED: $*" >&2
    [ -z "${BROVALIN_FAILURE_NOTE:-}" ] || echo "$*" >"$BROVALIN_FAILURE_NOTE"
}

# BROVALIN_E2E_PREBUILT=1 runs the build folder as it is, where no build tools are (the test guest).
if [ "${BROVALIN_E2E_PREBUILT:-0}" != 1 ]; then
    if [ ! -f "$build/CMakeCache.txt" ]; then
        cmake -S "$root" -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-mingw-x86_64.cmake" \
            -DCMAKE_BUILD_TYPE=MinSizeRel || { failure "configuring $build"; exit 1; }
    fi
    cmake --build "$build" --target e2e_tests || { failure "building the tests in $build"; exit 1; }
fi
tests="$build/tests/e2e/e2e_tests.exe"
# BROVALIN_E2E_PROGRAM: another build of the program to drive (the shipped 32-bit one, in the test guest).
program=${BROVALIN_E2E_PROGRAM:-$build/BrovalinPrintInstaller.exe}
for file in "$tests" "$program"; do
    if [ ! -f "$file" ]; then
        echo "run-e2e: $file is missing; is $build an x86_64 build?" >&2
        exit 1
    fi
done

run_dir="$build/e2e-run"
rm -rf "$run_dir"
mkdir -p "$run_dir" || exit 1

# shellcheck source=scripts/wine-env.sh
source "$root/scripts/wine-env.sh"
watchdog=
finish() {
    if [ -n "$watchdog" ]; then
        kill "$watchdog" 2>/dev/null
        wait "$watchdog" 2>/dev/null
    fi
    wine_env_teardown
}
trap finish EXIT
trap 'exit 130' INT TERM

wine_env_start_display || { failure "no Xvfb display could be started"; exit 1; }
wine_env_make_prefix "$run_dir/prefix" || {
    failure "the Wine prefix could not be made (wineboot's output is above)"
    exit 1
}
wine_env_start_server || { failure "the prefix's wineserver or its idle program did not start"; exit 1; }

# Wine 8.0 makes no junction or symbolic link of its own; a Unix symbolic link made here is what it shows as a
# reparse point. A temporary folder whose Brovalin is such a link to an empty sibling folder, for the tests of
# a staging folder that is a link.
links="$WINEPREFIX/drive_c/brovalin-links"
mkdir -p "$links/temp" "$links/elsewhere" && ln -sfn ../elsewhere "$links/temp/Brovalin" || exit 1
export BROVALIN_E2E_LINKED_TEMP='C:\brovalin-links\temp'
# A package folder named Brovalin that leads to a folder of another name.
mkdir -p "$links/packages/store/driver-2" && ln -sfn store/driver-2 "$links/packages/Brovalin" || exit 1
export BROVALIN_E2E_LINKED_PACKAGES='C:\brovalin-links\packages'
# A link whose name ends in a blank, to a folder of another name: Wine opens a path through it, yet its
# long-path query cannot list that name. For the log's check of where its path leads.
mkdir -p "$links/logs/kept/sub" && ln -sfn kept "$links/logs/link " || exit 1
export BROVALIN_E2E_LINKED_LOGS='C:\brovalin-links\logs'
export BROVALIN_E2E_PROGRAM="$program"
export BROVALIN_E2E_PACKAGE="$root/tests/fixtures/Brovalin"
(
    # The sleep must not outlive the watchdog: it would hold the caller's output open.
    trap 'kill "$sleeper" 2>/dev/null; exit 0' TERM
    sleep "$time_limit" >/dev/null 2>&1 &
    sleeper=$!
    wait "$sleeper" || exit 0
    echo "run-e2e: still running after $time_limit s; ending every program of the prefix" >&2
    touch "$run_dir/timed-out"
    "$WINE_ENV_WINESERVER" -k
) &
watchdog=$!

log="$run_dir/e2e.log"
# The tests' standard error goes to a file of its own, which every program they start inherits as its own:
# a test that turns on one of Wine's debug channels for a program (WINEDEBUG in its environment) reads what
# was traced there (BROVALIN_E2E_STDERR, as a Windows path). Everything but the traces is shown as it comes.
errors="$run_dir/e2e-stderr.log"
: >"$errors"
tail -n +1 -f "$errors" > >(grep --line-buffered -v ':trace:' >&2) &
tailer=$!
export BROVALIN_E2E_STDERR="Z:${errors//\//\\}"
WINE_ENV_ERRORS=$errors wine_env_run "$tests" "$@" | tee "$log"
status=${PIPESTATUS[0]}
sleep 0.5
kill "$tailer" 2>/dev/null

echo
echo "=== end-to-end summary"
grep -E '^\[(==========|  PASSED  |  FAILED  |  SKIPPED )\]' "$log"
# A program ended by the server can report success: only a summary that GoogleTest wrote itself counts.
if [ "$status" -eq 0 ] && { [ -e "$run_dir/timed-out" ] || ! grep -q '^\[  PASSED  \]' "$log" ||
    grep -q '^\[  FAILED  \]' "$log"; }; then
    status=1
fi
if [ "$status" -ne 0 ]; then
    if [ -e "$run_dir/timed-out" ]; then
        failure "the tests were still running after $time_limit s; log: $log"
    elif grep -q '^\[  FAILED  \] [0-9]* test' "$log"; then
        # GoogleTest's summary: "[  FAILED  ] 2 tests, listed below:", then one line per test.
        failure "$(grep -m 1 '^\[  FAILED  \] [0-9]* test' "$log" | cut -c 14- | cut -d , -f 1) failed, the first $(
            grep -m 1 '^\[  FAILED  \] [A-Za-z]' "$log" | cut -c 14- | cut -d ' ' -f 1); log: $log"
    else
        failure "the test program ended without a summary (exit status $status); log: $log"
    fi
    echo "run-e2e: FAILED (exit status $status); log, prefix and scratch folders kept in $run_dir" >&2
    echo "run-e2e: the tests' C:\ is $run_dir/prefix/drive_c" >&2
    exit 1
fi
finish
trap - EXIT
if [ "${BROVALIN_E2E_KEEP:-0}" != 1 ]; then
    rm -rf "$run_dir/prefix"
fi
exit 0
