#!/usr/bin/env bash
# Builds the given presets (default: all three): win32 (the shipped product), win64 (for the tests under Wine)
# and native (the portable core's unit tests with ASan and UBSan).
set -euo pipefail
cd "$(dirname "$0")/.."
presets=("$@")
[ "${#presets[@]}" -gt 0 ] || presets=(win32 win64 native)
for preset in "${presets[@]}"; do
    cmake --preset "$preset" >/dev/null
    cmake --build --preset "$preset"
done
