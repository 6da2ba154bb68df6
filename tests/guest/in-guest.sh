#!/usr/bin/env bash
# Runs inside the test guest (started by tests/guest/run-guest-tests.sh): the end-to-end suite on the shipped
# 32-bit program in a WOW64 prefix, with the same driver and fixtures as on the host, then the 32-bit-Windows
# smoke in a WINEARCH=win32 prefix. What the host should see of a failure is copied to results/ on the
# handed-in disk, with results/failure.txt: one line that says which part failed at which step. Both start
# from the prefixes made with the guest's image, unless the run asks for fresh ones.
#
#   tests/guest/in-guest.sh [GoogleTest arguments...]
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
results="$root/results"
mkdir -p "$results"

# The suite as it runs on the host, pointed at the 32-bit program and at a stand-in library of its kind; the
# x86_64 build folder holds the test programs, which drive a 32-bit program from outside as well.
export BROVALIN_E2E_PREBUILT=1
export BROVALIN_E2E_PROGRAM="$root/build/win32/BrovalinPrintInstaller.exe"
export BROVALIN_E2E_PLANTED_LIBRARY="$root/build/win64/tests/e2e/x86/PlantedLibrary.dll"
# The suite took 29 minutes here; a run still going after 50 is stuck, and the smoke still gets its turn.
export BROVALIN_E2E_TIME_LIMIT=${BROVALIN_E2E_TIME_LIMIT:-3000}

started=$SECONDS
BROVALIN_FAILURE_NOTE="$results/e2e-failure.txt" "$root/tests/e2e/run-e2e.sh" "$root/build/win64" "$@"
e2e_status=$?
e2e_seconds=$((SECONDS - started))
run_dir="$root/build/win64/e2e-run"
cp "$run_dir/e2e.log" "$results/" 2>/dev/null
if [ "$e2e_status" -ne 0 ]; then
    # The failing tests' scratch folders: their windows' screenshots and the fixture's logs.
    cp -r "$run_dir/prefix/drive_c/users/root/Temp/brovalin-e2e" "$results/scratch" 2>/dev/null
fi
rm -rf "$run_dir/prefix"

started=$SECONDS
BROVALIN_FAILURE_NOTE="$results/smoke-failure.txt" "$root/tests/guest/win32-smoke.sh" "$root/build/win32-smoke" 2>&1 |
    tee "$results/win32-smoke.log"
smoke_status=${PIPESTATUS[0]}
smoke_seconds=$((SECONDS - started))
rm -rf "$root/build/win32-smoke"

echo "=== in the guest: end-to-end suite on the 32-bit program (WOW64): exit status $e2e_status, $e2e_seconds s"
echo "=== in the guest: 32-bit Windows smoke: exit status $smoke_status, $smoke_seconds s"
# The notes name guest paths; the host has these logs in its copy of results/.
failed_parts=()
what_failed() { # what_failed <part> <status> <note file> <log of its tests>
    [ "$2" -eq 0 ] && return
    local log=console.log # a step before the tests (display, prefix, server) shows its failure there
    grep -qs '; log: ' "$3" && log=$4
    failed_parts+=("$1: $(sed 's/; log: .*//' "$3" 2>/dev/null | grep . || echo "exit status $2"); log: $log")
}
what_failed "end-to-end suite (WOW64 prefix)" "$e2e_status" "$results/e2e-failure.txt" e2e.log
what_failed "32-bit Windows smoke" "$smoke_status" "$results/smoke-failure.txt" win32-smoke.log
if [ "${#failed_parts[@]}" -ne 0 ]; then
    line=
    for part in "${failed_parts[@]}"; do line+="${line:+ | }$part"; done
    echo "$line" >"$results/failure.txt"
fi
[ "$e2e_status" -eq 0 ] && [ "$smoke_status" -eq 0 ]
