#!/usr/bin/env bash
# Runs every test tier: shellcheck on the shell scripts, the native unit tests (ASan + UBSan), a short fuzz run
# of the expansion, the checks of the shipped 32-bit program, the signing of a release with a throwaway
# certificate, the end-to-end tests of the real x86_64 program under Wine and Xvfb, and the shipped 32-bit
# program's end-to-end tests in a QEMU guest with 32- and 64-bit Wine.
#
# BROVALIN_GUEST_SUITE: "ci" (default) runs the named subset of the end-to-end suite in the guest
# (tests/guest/ci-suite.txt: what only the 32-bit program can show, and each action once), "full" the whole
# suite (about 40 minutes more), "off" no guest tier.
#
# The last lines say how it went: after a failure, one line that names each failed tier with the step that
# failed and why (where the tier says it, through the file BROVALIN_FAILURE_NOTE names), then always
# `tiers: N passed, N failed`.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root" || exit 1
"$root/scripts/install-deps.sh" || { echo "FAILED before the tiers: installing the packages (scripts/install-deps.sh)"; exit 1; }
"$root/scripts/build.sh" || { echo "FAILED before the tiers: the build (scripts/build.sh)"; exit 1; }

passed=0
failed=0
reasons=()
note=$(mktemp) || exit 1
trap 'rm -f "$note"' EXIT
run_tier() { # run_tier <name> <command...>
    local name=$1 status
    shift
    echo "=== $name"
    : >"$note"
    BROVALIN_FAILURE_NOTE=$note "$@"
    status=$?
    if [ "$status" -eq 0 ]; then
        passed=$((passed + 1))
        echo "=== $name: passed"
    else
        failed=$((failed + 1))
        echo "=== $name: FAILED"
        reasons+=("$name: $(head -n 1 "$note" | grep . || echo "exit status $status (its output is above)")")
    fi
}

run_tier "shell scripts (shellcheck)" scripts/check-scripts.sh
run_tier "unit tests" ctest --preset native
if [ -x scripts/fuzz.sh ]; then
    run_tier "fuzzing (short run)" scripts/fuzz.sh "${FUZZ_SECONDS:-20}"
fi
run_tier "shipped program checks" tests/product/check-product.sh build/win32/BrovalinPrintInstaller.exe
run_tier "release signing" tests/release/check-signing.sh
if [ -x tests/e2e/run-e2e.sh ]; then
    run_tier "end-to-end tests under Wine" tests/e2e/run-e2e.sh build/win64
fi
case ${BROVALIN_GUEST_SUITE:-ci} in
off) ;;
full) run_tier "32-bit program in the guest" tests/guest/run-guest-tests.sh --suite full ;;
*) run_tier "32-bit program in the guest (subset)" tests/guest/run-guest-tests.sh --suite ci ;;
esac

if [ "$failed" -ne 0 ]; then
    line=
    for reason in "${reasons[@]}"; do line+="${line:+ | }FAILED $reason"; done
    echo "$line"
fi
echo "tiers: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
