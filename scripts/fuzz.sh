#!/bin/sh
# fuzz.sh [seconds] [libFuzzer options...]: builds the template-expansion fuzzer (clang, libFuzzer, ASan, UBSan)
# and runs it for a bounded time, 20 seconds unless told, from the seeds in tests/fuzz/corpus.
#
# Longer runs:
#   scripts/fuzz.sh 3600                 one hour on one core
#   scripts/fuzz.sh 3600 -fork=2         one hour on both cores
#   scripts/fuzz.sh 600 -max_len=70000   inputs longer than the 64 KiB read buffer (slower per input)
# The inputs the fuzzer finds go to $BUILD/corpus, so the seeds in the repository stay as they are and a later
# run picks up where this one ended. A failing input is saved as $BUILD/crash-*; run
# `$BUILD/template_expansion_fuzzer $BUILD/crash-...` to see it again.
# BROVALIN_FUZZ_BUILD names the build folder (default build/fuzz).
set -eu

cd "$(dirname "$0")/.."
seconds=${1:-20}
[ $# -gt 0 ] && shift
build=${BROVALIN_FUZZ_BUILD:-build/fuzz}

cmake -S tests/fuzz -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build "$build"
mkdir -p "$build/corpus"

exec "$build/template_expansion_fuzzer" -max_total_time="$seconds" -dict=tests/fuzz/expansion.dict \
    -artifact_prefix="$build/" -print_final_stats=1 "$@" "$build/corpus" tests/fuzz/corpus
