#!/usr/bin/env bash
# Installs what is missing, builds, and starts BrovalinPrintInstaller.exe under Wine on the sample driver
# package, in a scratch folder. With a display (DISPLAY set) the program opens there and this script waits for
# it to end; without one it runs under a private Xvfb, a screenshot of its main window is saved, and it is ended.
# Only the x86_64 build runs here (64-bit Wine); the shipped i686 program is built beside it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" win32 win64

run_dir="$root/build/run"
scratch="$run_dir/scratch"
rm -rf "$scratch"
mkdir -p "$scratch"
cp -r "$root/tests/fixtures/Brovalin" "$scratch/"

# shellcheck source=scripts/wine-env.sh
source "$root/scripts/wine-env.sh"
# Every step of the teardown runs, whatever the one before it answered.
trap 'set +e; wine_env_teardown' EXIT
if [ -n "${DISPLAY:-}" ]; then
    export WINE_ENV_USE_DISPLAY=1
fi
wine_env_start_display
if [ -d "$run_dir/prefix/drive_c" ]; then
    wine_env_use_prefix "$run_dir/prefix"
else
    wine_env_make_prefix "$run_dir/prefix"
fi
wine_env_start_server

program="$root/build/win64/BrovalinPrintInstaller.exe"
cd "$scratch"
echo "Running $program in $scratch"
if [ "${WINE_ENV_USE_DISPLAY:-0}" = 1 ]; then
    status=0
    wine_env_run "$program" || status=$?
    echo "BrovalinPrintInstaller.exe ended with exit code $status"
    exit 0
fi

wine "$program" &
sleep 5
screenshot="$run_dir/main-window.png"
import -window root -crop 640x480+0+0 "$screenshot"
echo "No display: the program ran under Xvfb; its main window is in $screenshot"
