#!/usr/bin/env bash
# Takes the README's screenshots of the real program under Wine and a private Xvfb: the main window, the port
# dialog, the progress window running and completed, and the reinstall question. Writes docs/screenshots/*.png.
#
#   scripts/screenshots.sh [<win64-build-folder>]     # default: build/win64 (scripts/build.sh win64)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath -m "${1:-$root/build/win64}")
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
# Repeats the driver commands until they succeed (at most 20 s): the program's dialogs share one caption, so
# a wait for the caption can find the window that is about to hide.
ui_until() {
    local attempt
    for attempt in $(seq 100); do
        if ui "$@" >/dev/null 2>&1; then
            return 0
        fi
        sleep 0.2
    done
    echo "screenshots: no success within 20 s: $*" >&2
    return 1
}
# Waits until a driver command prints a number of at least the one given (at most 20 s).
ui_at_least() { # ui_at_least <number> <uidriver commands>
    local wanted=$1 answer attempt
    shift
    for attempt in $(seq 100); do
        answer=$(ui "$@" 2>/dev/null) || answer=
        answer=${answer%$'\r'} # a Windows program's line end
        if [[ "$answer" =~ ^[0-9]+$ ]] && [ "$answer" -ge "$wanted" ]; then
            return 0
        fi
        sleep 0.2
    done
    echo "screenshots: no answer of $wanted or more within 20 s: $*" >&2
    return 1
}
# Saves the window found by the driver's last wait as a PNG, once it has had a moment to paint itself whole.
shot() { # shot <name> <uidriver commands that end with the window wanted>
    local name=$1
    shift
    ui "$@" >/dev/null
    sleep 0.5
    ui "$@" -- screenshot "$work/$name.bmp" >/dev/null
    convert "$work/$name.bmp" "$out/$name.png"
    echo "docs/screenshots/$name.png"
}

cd "$work/run"
# The port of the README's typical install, so the dialog shows it among Wine's own.
wine_env_run reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\Ports' /v USB001 /t REG_SZ /d '' /f \
    >/dev/null
# The batch runs long enough for the running state to be caught half way.
BROVALIN_FIXTURE_SECONDS=8 wine "$program" &
program_pid=$!
shot main-window wait-window "Brovalin Printer Installer"
ui wait-window "Brovalin Printer Installer" -- check 1003 -- click 1006 >/dev/null
# The port dialog is the window with the combo box 1010.
ui_until wait-window "Brovalin Printer Installer" -- text 1010
ui wait-window "Brovalin Printer Installer" -- set-text 1010 USB001 >/dev/null
shot port-dialog wait-window "Brovalin Printer Installer" -- text 1010
ui wait-window "Brovalin Printer Installer" -- click 1 >/dev/null
# The progress window is the one with the bar; half way is 60 (40 at the start, 5 more each second).
ui_at_least 60 wait-window "Brovalin Printer Installer" -- progress
shot progress-running wait-window "Brovalin Printer Installer" -- progress
# Completed: Finish shows.
ui_at_least 1 wait-window "Brovalin Printer Installer" -- visible 1
shot progress-completed wait-window "Brovalin Printer Installer" -- visible 1
ui wait-window "Brovalin Printer Installer" -- click 1 >/dev/null
wait "$program_pid"

# The driver is installed now: Install asks whether to reinstall.
wine "$program" &
program_pid=$!
ui wait-window "Brovalin Printer Installer" -- check 1003 -- click 1006 >/dev/null
# The icon is recognised once the box has painted it.
ui msgbox-icon >/dev/null
ui screenshot "$work/screen.bmp" >/dev/null
convert "$work/screen.bmp" -trim +repage "$out/reinstall-question.png"
echo "docs/screenshots/reinstall-question.png"
ui msgbox-answer IDNO >/dev/null
wait "$program_pid"
