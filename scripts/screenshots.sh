#!/usr/bin/env bash
# Takes the README's screenshots of the real program under Wine and a private Xvfb: the main window, the port
# dialog, the progress window running and completed, and the reinstall question. Writes docs/screenshots/*.png.
# Needs the win64 build (scripts/build.sh win64).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build/win64"
program="$build/BrovalinPrintInstaller.exe"
driver="$build/tests/e2e/uidriver.exe"
out="$root/docs/screenshots"
work=$(mktemp -d)
mkdir -p "$out" "$work/run"
cp -r "$root/tests/fixtures/Brovalin" "$work/run/"

# shellcheck source=scripts/wine-env.sh
source "$root/scripts/wine-env.sh"
cleanup() {
    set +e # every step of the teardown runs, whatever the one before it answered
    wine_env_teardown
    rm -rf "$work"
}
trap cleanup EXIT
wine_env_start_display
wine_env_make_prefix "$work/prefix"
wine_env_start_server

ui() { wine_env_run "$driver" --timeout 20000 "$@"; }
# Saves the window found by the driver's last wait as a PNG.
shot() { # shot <name> <uidriver commands that end with the window wanted>
    local name=$1
    shift
    ui "$@" -- screenshot "$work/$name.bmp" >/dev/null
    convert "$work/$name.bmp" "$out/$name.png"
    echo "docs/screenshots/$name.png"
}

cd "$work/run"
# The batch runs a few seconds so that the running state can be caught.
BROVALIN_FIXTURE_SECONDS=6 wine "$program" &
program_pid=$!
shot main-window wait-window "Brovalin Printer Installer"
ui wait-window "Brovalin Printer Installer" -- check 1003 -- click 1006 >/dev/null
sleep 1
shot port-dialog wait-window "Brovalin Printer Installer" -- text 1010
ui wait-window "Brovalin Printer Installer" -- click 1 >/dev/null
sleep 3
shot progress-running wait-window "Brovalin Printer Installer"
sleep 6
shot progress-completed wait-window "Brovalin Printer Installer" -- visible 1
ui wait-window "Brovalin Printer Installer" -- click 1 >/dev/null
wait "$program_pid"

# The driver is installed now: Install asks whether to reinstall.
wine "$program" &
program_pid=$!
ui wait-window "Brovalin Printer Installer" -- check 1003 -- click 1006 >/dev/null
sleep 1
ui msgbox-text >/dev/null
ui screenshot "$work/screen.bmp" >/dev/null
convert "$work/screen.bmp" -trim +repage "$out/reinstall-question.png"
echo "docs/screenshots/reinstall-question.png"
ui msgbox-answer IDNO >/dev/null
wait "$program_pid"
