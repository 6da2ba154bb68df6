#!/usr/bin/env bash
# Takes the README's screenshots of the real program under Wine and a private Xvfb: the main window, the port
# dialog, the progress window running and completed, and the reinstall question. Writes docs/screenshots/*.png.
#
#   scripts/screenshots.sh                               # the shipped 32-bit program, in the test guest
#   scripts/screenshots.sh --host [<win64-build-folder>] # the x86_64 build on this machine (a quick look)
#
# The README's pictures are of the shipped program: build/win32's, in the test guest's WOW64 prefix
# (scripts/guest/run.sh), driven by build/win64's UI driver; both presets must be built (scripts/build.sh win32
# win64). The guest's run is ended after BROVALIN_GUEST_TIME_LIMIT seconds (default 1200). --host takes the same
# pictures of an x86_64 build (default build/win64) under this machine's 64-bit Wine. The BMPs are made into
# PNGs here, since the guest has no ImageMagick.
#
#   scripts/screenshots.sh --take <program> <uidriver> <folder>  # the shots alone, as BMPs (what runs in the guest)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out="$root/docs/screenshots"
shots=(main-window port-dialog progress-running progress-completed reinstall-question)
# Every wait is bounded by a minute: the guest is five to six times slower than this machine.
bound=60

# Runs the program through the shots and saves each as <folder>/<name>.bmp.
take() { # take <program> <uidriver> <folder>
    local program driver bmps work
    program=$(realpath "$1")
    driver=$(realpath "$2")
    bmps=$(realpath -m "$3")
    work=$(mktemp -d)
    mkdir -p "$bmps" "$work/run"
    cp -r "$root/tests/fixtures/Brovalin" "$work/run/"

    # shellcheck source=scripts/wine-env.sh
    source "$root/scripts/wine-env.sh"
    # shellcheck disable=SC2064 # the work folder is known now, and the trap is for this run alone
    trap "set +e; wine_env_teardown; rm -rf '$work'" EXIT # every step of the teardown runs
    wine_env_start_display
    wine_env_make_prefix "$work/prefix"
    wine_env_start_server
    echo "screenshots: a prefix and its server ($SECONDS s)"

    ui() { wine_env_run "$driver" --timeout $((bound * 1000)) "$@"; }
    # Repeats the driver commands until they succeed: the program's dialogs share one caption, so a wait for
    # the caption can find the window that is about to hide.
    ui_until() {
        local deadline=$((SECONDS + bound))
        until ui "$@" >/dev/null 2>&1; do
            if [ "$SECONDS" -ge "$deadline" ]; then
                echo "screenshots: no success within $bound s: $*" >&2
                return 1
            fi
            sleep 0.2
        done
    }
    # Waits until a driver command prints a number of at least the one given.
    ui_at_least() { # ui_at_least <number> <uidriver commands>
        local wanted=$1 answer deadline=$((SECONDS + bound))
        shift
        while :; do
            answer=$(ui "$@" 2>/dev/null) || answer=
            answer=${answer%$'\r'} # a Windows program's line end
            if [[ "$answer" =~ ^[0-9]+$ ]] && [ "$answer" -ge "$wanted" ]; then
                return 0
            fi
            if [ "$SECONDS" -ge "$deadline" ]; then
                echo "screenshots: no answer of $wanted or more within $bound s: $*" >&2
                return 1
            fi
            sleep 0.2
        done
    }
    # Saves the window found by the driver's last wait, once it has had a moment to paint itself whole.
    shot() { # shot <name> <uidriver commands that end with the window wanted>
        local name=$1
        shift
        ui "$@" >/dev/null
        sleep 1
        ui "$@" -- screenshot "$bmps/$name.bmp" >/dev/null
        echo "screenshots: $name ($SECONDS s)"
    }

    # From a folder of the Unix file system (Wine's drive Z:), the driver takes the BMPs' Unix paths too.
    cd "$work/run"
    # The port of the README's typical install, so the dialog shows it among Wine's own.
    wine_env_run reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\Ports' /v USB001 /t REG_SZ /d '' /f \
        >/dev/null
    # The batch runs long enough for the running state to be caught half way, even in the guest.
    BROVALIN_FIXTURE_SECONDS=20 wine "$program" &
    local program_pid=$!
    shot main-window wait-window "Brovalin Printer Installer"
    ui wait-window "Brovalin Printer Installer" -- check 1003 -- click 1006 >/dev/null
    # The port dialog is the window with the combo box 1010.
    ui_until wait-window "Brovalin Printer Installer" -- text 1010
    ui wait-window "Brovalin Printer Installer" -- set-text 1010 USB001 >/dev/null
    shot port-dialog wait-window "Brovalin Printer Installer" -- text 1010
    ui wait-window "Brovalin Printer Installer" -- click 1 >/dev/null
    # The progress window is the one with the bar (40 at the start, 5 more each second up to 90). It is taken
    # in the driver call that reads the bar, once that shows 50 or more: the guest starts a driver so slowly
    # that a shot after the reading would show the bar at its end. It has been painting for seconds by then.
    ui_at_least 50 wait-window "Brovalin Printer Installer" -- progress -- screenshot "$bmps/progress-running.bmp"
    echo "screenshots: progress-running ($SECONDS s)"
    # Completed: Finish shows.
    ui_at_least 1 wait-window "Brovalin Printer Installer" -- visible 1
    shot progress-completed wait-window "Brovalin Printer Installer" -- visible 1
    ui wait-window "Brovalin Printer Installer" -- click 1 >/dev/null
    wait "$program_pid"

    # The driver is installed now: Install asks whether to reinstall. The box is taken with the screen around
    # it (trimmed when made a PNG), the main window behind it.
    wine "$program" &
    program_pid=$!
    ui wait-window "Brovalin Printer Installer" -- check 1003 -- click 1006 >/dev/null
    # The icon is recognised once the box has painted it.
    ui msgbox-icon >/dev/null
    ui screenshot "$bmps/reinstall-question.bmp" >/dev/null
    echo "screenshots: reinstall-question ($SECONDS s)"
    ui msgbox-answer IDNO >/dev/null
    wait "$program_pid"
}

# Makes docs/screenshots/*.png of the BMPs in a folder.
convert_shots() { # convert_shots <folder>
    local name trim
    mkdir -p "$out"
    for name in "${shots[@]}"; do
        trim=()
        [ "$name" = reinstall-question ] && trim=(-trim +repage)
        convert "$1/$name.bmp" "${trim[@]}" "$out/$name.png"
        echo "docs/screenshots/$name.png"
    done
}

# The shipped program in the guest: hands in what the shots need, laid out as here (the guest sees it at the
# same path), runs them there and brings the BMPs back.
in_guest() {
    local file needed=(build/win32/BrovalinPrintInstaller.exe build/win64/tests/e2e/uidriver.exe)
    for file in "${needed[@]}"; do
        if [ ! -f "$root/$file" ]; then
            echo "screenshots: $file is missing: scripts/build.sh win32 win64" >&2
            return 1
        fi
    done
    local work hand_in results
    work=$(mktemp -d "${TMPDIR:-/tmp}/brovalin-screenshots.XXXXXX")
    hand_in="$work/hand-in"
    results="$work/results"
    # shellcheck disable=SC2064 # the folder is known now
    trap "rm -rf '$work'" EXIT
    for file in "${needed[@]}" scripts/screenshots.sh scripts/wine-env.sh; do
        mkdir -p "$hand_in/$(dirname "$file")" && cp -p "$root/$file" "$hand_in/$file"
    done
    mkdir -p "$hand_in/tests/fixtures" "$hand_in/tmp"
    cp -r "$root/tests/fixtures/Brovalin" "$hand_in/tests/fixtures/"
    # The prefix goes on the handed-in disk (TMPDIR) rather than the guest's small /tmp.
    "$root/scripts/guest/run.sh" --hand-in "$hand_in" --mount-at "$root" --results "$results" \
        --time-limit "${BROVALIN_GUEST_TIME_LIMIT:-1200}" --env "TMPDIR=$root/tmp" -- \
        "$root/scripts/screenshots.sh" --take "$root/${needed[0]}" "$root/${needed[1]}" "$root/results"
    convert_shots "$results"
}

case ${1:-} in
--take)
    take "$2" "$3" "$4"
    ;;
--host)
    build=$(realpath -m "${2:-$root/build/win64}")
    bmps=$(mktemp -d)
    trap 'rm -rf "$bmps"' EXIT
    (take "$build/BrovalinPrintInstaller.exe" "$build/tests/e2e/uidriver.exe" "$bmps")
    convert_shots "$bmps"
    ;;
"")
    in_guest
    ;;
*)
    echo "usage: $0 [--host [<win64-build-folder>]]" >&2
    exit 2
    ;;
esac
