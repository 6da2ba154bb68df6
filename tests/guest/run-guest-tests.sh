#!/usr/bin/env bash
# The guest tier: the shipped 32-bit program (build/win32) under Debian's 32- and 64-bit Wine in a QEMU guest,
# because this machine's kernel runs no 32-bit code. Makes the guest if its cached image is missing or stale
# (scripts/guest/make-image.sh), hands in the program, the x86_64 test programs (build/win64), the sample
# package and the scripts, and runs tests/guest/in-guest.sh there.
#
#   tests/guest/run-guest-tests.sh [--suite ci|full] [GoogleTest arguments...]
#
# --suite ci runs the named subset in tests/guest/ci-suite.txt, which fits CI's time beside the other tiers;
# --suite full (the default) the whole end-to-end suite. The 32-bit-Windows smoke runs either way.
#
# Both builds must be there (scripts/build.sh win32 win64, or scripts/test.sh). The guest's console is shown
# as it runs; build/guest-results/ keeps it with the suite's log and, after a failure, the failing tests'
# scratch folders. BROVALIN_GUEST_TIME_LIMIT (seconds, default 3600) bounds the run inside the guest, so that
# a stuck guest still leaves CI time to report. The run starts from the Wine prefixes made with the image;
# BROVALIN_GUEST_FRESH_PREFIX=1 makes them in the run instead (after a change of Wine's settings, to try it
# before the image is made again). After a failure the last line says which step failed (the image, the
# guest's boot, a prefix, the tests) and where its log is; with BROVALIN_FAILURE_NOTE naming a file, that
# line goes there too.
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
results="$root/build/guest-results"
time_limit=${BROVALIN_GUEST_TIME_LIMIT:-3600}

suite=full
if [ "${1:-}" = --suite ]; then
    suite=$2
    shift 2
fi
filter=()
case $suite in
full) ;;
ci)
    # One GoogleTest pattern a line; blank lines and # comments are for the reader.
    patterns=$(sed -e 's/#.*//' -e 's/[[:space:]]//g' "$root/tests/guest/ci-suite.txt" | grep -v '^$' | paste -sd:)
    filter=("--gtest_filter=$patterns")
    ;;
*)
    echo "guest tier: unknown suite $suite (ci or full)" >&2
    exit 2
    ;;
esac

needed=(
    build/win32/BrovalinPrintInstaller.exe
    build/win64/BrovalinPrintInstaller.exe
    build/win64/tests/e2e/e2e_tests.exe
    build/win64/tests/e2e/x86/PlantedLibrary.dll
)
for file in "${needed[@]}"; do
    if [ ! -f "$root/$file" ]; then
        echo "guest tier: $file is missing: build the win32 and win64 presets first" >&2
        [ -z "${BROVALIN_FAILURE_NOTE:-}" ] || echo "$file is missing (build the win32 and win64 presets)" >"$BROVALIN_FAILURE_NOTE"
        exit 1
    fi
done
# Every program and library the tests start or plant (the UI driver, the stand-ins, helpers of later tests).
tools=()
while IFS= read -r file; do
    tools+=("${file#"$root"/}")
done < <(find "$root/build/win64/tests/e2e" -maxdepth 2 -type f \( -name '*.exe' -o -name '*.dll' \) \
    -not -path '*/CMakeFiles/*')

# The files laid out as in the repository, so that the guest sees them at the same paths as this machine
# (the test programs hold the build's paths).
hand_in=$(mktemp -d "${TMPDIR:-/tmp}/brovalin-hand-in.XXXXXX") || exit 1
trap 'rm -rf "$hand_in"' EXIT
for file in "${needed[@]}" "${tools[@]}" scripts/wine-env.sh tests/e2e/run-e2e.sh tests/guest/in-guest.sh \
    tests/guest/win32-smoke.sh; do
    mkdir -p "$hand_in/$(dirname "$file")" && cp -p "$root/$file" "$hand_in/$file" || exit 1
done
mkdir -p "$hand_in/tests/fixtures" && cp -r "$root/tests/fixtures/Brovalin" "$hand_in/tests/fixtures/" || exit 1
cp -r "$root/examples" "$hand_in/" || exit 1

rm -rf "$results"
"$root/scripts/guest/run.sh" --hand-in "$hand_in" --mount-at "$root" --results "$results" \
    --time-limit "$time_limit" -- "$root/tests/guest/in-guest.sh" "${filter[@]}" "$@"
status=$?
if [ "$status" -ne 0 ]; then
    echo "guest tier: FAILED (exit status $status); console, logs and scratch folders in $results" >&2
    why=$(cat "$results/failure.txt" 2>/dev/null)
    why=${why:-"command in the guest: exit status $status; log: console.log"}
    # The guest names its logs by their names in results/.
    # shellcheck disable=SC2001 # only a name after "log: " gets the folder, which ${//} cannot tell from a path
    why=$(echo "$why" | sed "s|log: \([^/]\)|log: ${results#"$root"/}/\1|g")
    echo "guest tier: FAILED at the $why" >&2
    [ -z "${BROVALIN_FAILURE_NOTE:-}" ] || echo "$why" >"$BROVALIN_FAILURE_NOTE"
fi
exit "$status"
