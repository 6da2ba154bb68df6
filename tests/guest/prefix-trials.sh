#!/usr/bin/env bash
# Makes Wine prefixes in the test guest again and again, each fresh and with one `wineboot -i` (no second
# try), and counts the failures: how reliable making a prefix there is, with the evidence of each failure.
# One guest boot runs every trial, so the guest's own boot is paid once.
#
#   tests/guest/prefix-trials.sh [--rounds N] [--arch win64|win32|both] [--how wineboot|prefix] [--debug CHANNELS]
#
# --rounds      trials per architecture (default 5)
# --arch        the kind of prefix: win64 (WOW64, the suite's), win32 (the smoke's) or both, alternating
# --how         wineboot: one `wineboot -i` in the new prefix, its exit status counts (the default);
#               prefix: the whole of wine_env_make_prefix, as the image's prefixes are made
# --debug       WINEDEBUG for wineboot (default -all, as the tests run it; e.g. +loaddll,+process,warn+module)
# --image DIR   boot this image folder (scripts/guest/run.sh --image) instead of the cached one
#
# Each trial makes its prefix the way scripts/wine-env.sh does (its settings, its address-space layout). A
# trial whose prefix's boot outlasted Wine's 5-minute wait for it says so. A failed trial keeps its output, the prefix's system folders as they were, the guest's Wine processes and
# the kernel's last messages in build/prefix-trials/trial-N/. The tally is the last line of the console and
# of build/prefix-trials/tally.txt.
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
results="$root/build/prefix-trials"

rounds=5
arch=win64
debug=-all
how=wineboot
image=()
in_guest=0
while [ $# -gt 0 ]; do
    case $1 in
    --rounds) rounds=$2; shift 2 ;;
    --arch) arch=$2; shift 2 ;;
    --debug) debug=$2; shift 2 ;;
    --how) how=$2; shift 2 ;;
    --image) image=(--image "$2"); shift 2 ;;
    --in-guest) in_guest=1; shift ;;
    *) echo "prefix-trials: unknown option $1" >&2; exit 2 ;;
    esac
done
case $arch in
win64) arches=(win64) ;;
win32) arches=(win32) ;;
both) arches=(win64 win32) ;;
*) echo "prefix-trials: --arch is win64, win32 or both" >&2; exit 2 ;;
esac

if [ "$in_guest" = 0 ]; then
    hand_in=$(mktemp -d "${TMPDIR:-/tmp}/brovalin-hand-in.XXXXXX") || exit 1
    trap 'rm -rf "$hand_in"' EXIT
    for file in scripts/wine-env.sh tests/guest/prefix-trials.sh; do
        mkdir -p "$hand_in/$(dirname "$file")" && cp -p "$root/$file" "$hand_in/$file" || exit 1
    done
    rm -rf "$results"
    # A trial of a WOW64 prefix can take minutes under emulation.
    exec "$root/scripts/guest/run.sh" "${image[@]}" --hand-in "$hand_in" --mount-at "$root" --results "$results" \
        --time-limit "${BROVALIN_GUEST_TIME_LIMIT:-7200}" \
        -- "$root/tests/guest/prefix-trials.sh" --in-guest --rounds "$rounds" --arch "$arch" --debug "$debug" \
        --how "$how"
fi

# In the guest: results/ on the handed-in disk comes back to the host.
results="$root/results"
mkdir -p "$results"
# shellcheck source=scripts/wine-env.sh
source "$root/scripts/wine-env.sh"
trap wine_env_teardown EXIT
# Every trial makes its own prefix, whatever the image holds.
unset WINE_ENV_MADE_PREFIXES
wine_env_start_display || exit 1

work="$root/build/prefix-trials"
tally="$results/tally.txt"
: >"$tally"
failures=0
trials=0
for ((round = 1; round <= rounds; round++)); do
    for kind in "${arches[@]}"; do
        trials=$((trials + 1))
        prefix="$work/prefix"
        rm -rf "$prefix" && mkdir -p "$prefix" || exit 1
        WINE_ENV_WINEARCH=$kind wine_env_use_prefix "$prefix" || exit 1
        output=$(mktemp)
        started=$SECONDS
        if [ "$how" = prefix ]; then
            WINEDEBUG=$debug WINE_ENV_WINEARCH=$kind wine_env_make_prefix "$prefix" >"$output" 2>&1
        else
            WINEDEBUG=$debug,err+environ "${WINE_ENV_FIXED_LAYOUT[@]}" "$WINE_ENV_WINE" wineboot -i >"$output" 2>&1
        fi
        status=$?
        seconds=$((SECONDS - started))
        line="trial $trials ($kind, $how): exit status $status after $seconds s"
        if grep -q -e 'boot event wait timed out' -e 'outlasted Wine' "$output"; then
            line="$line, the boot outlasted Wine's wait for it"
        fi
        if [ "$status" -ne 0 ]; then
            failures=$((failures + 1))
            evidence="$results/trial-$trials"
            mkdir -p "$evidence"
            cp "$output" "$evidence/wineboot.log"
            pids=$(pgrep -d, -i -f 'wine|\.exe')
            { [ -z "$pids" ] || ps --no-headers -o pid,ppid,etimes,stat,args -p "$pids"; } >"$evidence/processes.txt"
            dmesg | tail -n 60 >"$evidence/dmesg.txt"
            (cd "$prefix" && find . -maxdepth 4 -printf '%M %10s %TT %p\n' | sort -k4) >"$evidence/prefix-files.txt"
            for folder in system32 syswow64; do
                ls -la --time-style=full-iso "$prefix/drive_c/windows/$folder" >"$evidence/$folder.txt" 2>&1
            done
            cp "$prefix"/*.reg "$evidence/" 2>/dev/null
            line="$line: FAILED, evidence in build/prefix-trials/trial-$trials"
            echo "--- trial $trials: Wine's errors and the lines about kernel32 (the whole output in wineboot.log):"
            grep -n -e 'could not load' -e ':err:' -e 'kernel32' "$output" | grep -v -e Loaded -e Unloaded | head -n 40
            echo "--- trial $trials: its Wine processes still running:"
            cat "$evidence/processes.txt"
        fi
        rm -f "$output"
        echo "$line" | tee -a "$tally"
        "$WINE_ENV_WINESERVER" -k 2>/dev/null
        "$WINE_ENV_WINESERVER" -w 2>/dev/null
        rm -rf "$prefix"
    done
done
echo "prefix trials: $failures of $trials failed" | tee -a "$tally"
[ "$failures" -eq 0 ]
