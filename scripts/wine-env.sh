# shellcheck shell=bash
# wine-env.sh: a private Wine setup for tests. Source it, then:
#
#   wine_env_start_display        # a private Xvfb (or the current DISPLAY when WINE_ENV_USE_DISPLAY=1)
#   wine_env_make_prefix DIR      # a fresh 64-bit prefix in DIR (WINE_ENV_WINEARCH=win32: 32-bit), exported as WINEPREFIX
#   wine_env_start_server         # a persistent wineserver and one idle program
#   wine_env_run PROGRAM ARGS...  # runs a Windows program, retrying only Wine's rare start failure
#                                 # (its standard error is shown after it ends, or appended to WINE_ENV_ERRORS)
#   wine_env_teardown             # ends this prefix's server and programs, and our Xvfb
#
# The functions leave the caller's shell options alone and report failure through their status.

WINE_ENV_WINE=${WINE_ENV_WINE:-wine}
WINE_ENV_WINESERVER=${WINE_ENV_WINESERVER:-wineserver}
# With the address space randomised, about 1 in 3,000 Wine starts here dies at once with this message
# (c0000018: something already lay where the shared page must go); that start is retried, nothing else is.
# A program's own start of another (the installer's batch) cannot be retried, so every Wine program is
# started with the randomisation off: none in 6,000 starts that way, 3 in 9,000 with it on (both with the
# tests' longest TEMP).
WINE_ENV_START_FAILURE='failed to map the shared user data'
WINE_ENV_FIXED_LAYOUT=(setarch "$(uname -m)" -R)
WINE_ENV_START_RETRIES=${WINE_ENV_START_RETRIES:-5}
WINE_ENV_XVFB_PID=
WINE_ENV_IDLE_PID=

wine_env_log() {
    echo "wine-env: $*" >&2
}

# Starts a private Xvfb and exports DISPLAY. Xvfb picks a display no other server holds (-displayfd) and
# writes its number once it accepts connections. With WINE_ENV_USE_DISPLAY=1 and a DISPLAY set, that display
# is used instead and nothing is started.
wine_env_start_display() {
    if [ "${WINE_ENV_USE_DISPLAY:-0}" = 1 ] && [ -n "${DISPLAY:-}" ]; then
        wine_env_log "using the existing display $DISPLAY"
        return 0
    fi
    local folder number=
    folder=$(mktemp -d) || return 1
    # A pipe, not a file: the read waits for the number, and ends at once if Xvfb ends without writing one.
    if ! mkfifo "$folder/display"; then
        rm -rf "$folder"
        return 1
    fi
    Xvfb -displayfd 3 -nolisten tcp -screen 0 1024x768x24 3>"$folder/display" >"$folder/log" 2>&1 &
    WINE_ENV_XVFB_PID=$!
    read -r -t 60 number <"$folder/display" || :
    if [[ $number =~ ^[0-9]+$ ]]; then
        rm -rf "$folder"
        export DISPLAY=":${number}"
        wine_env_log "Xvfb on $DISPLAY (pid $WINE_ENV_XVFB_PID)"
        return 0
    fi
    kill "$WINE_ENV_XVFB_PID" 2>/dev/null
    wait "$WINE_ENV_XVFB_PID" 2>/dev/null
    WINE_ENV_XVFB_PID=
    wine_env_log "Xvfb gave no display (it ended, or 60 s passed); its messages:"
    cat "$folder/log" >&2
    rm -rf "$folder"
    return 1
}

# Exports the Wine settings every test process needs, for the prefix in $1.
wine_env_use_prefix() {
    export WINEPREFIX
    WINEPREFIX=$(cd "$1" && pwd) || return 1
    # WINE_ENV_WINEARCH=win32 makes a prefix like 32-bit Windows (where a 32-bit Wine is installed).
    export WINEARCH=${WINE_ENV_WINEARCH:-win64}
    # No offer to install Mono or Gecko.
    export WINEDLLOVERRIDES='mscoree,mshtml='
    export WINEDEBUG=-all
}

# Makes a fresh prefix in the folder $1 (created if needed; it should be empty). Call it before
# wine_env_start_server: it waits for the prefix's server to end, so the registry is on disk.
# WINE_ENV_MADE_PREFIXES names a folder of prefixes made beforehand, one per WINEARCH (win64/, win32/, each
# marked by its file .made): the test guest's image holds them, and each boot sees them afresh. The first call
# for a kind then links $1 to that prefix instead of making one; a second call in the same boot makes its own.
wine_env_make_prefix() {
    local made=${WINE_ENV_MADE_PREFIXES:+$WINE_ENV_MADE_PREFIXES/${WINE_ENV_WINEARCH:-win64}}
    if [ -n "$made" ] && [ -f "$made/.made" ] && [ ! -e "$made/.used" ]; then
        touch "$made/.used" && rm -rf "$1" && ln -s "$made" "$1" || return 1
        wine_env_use_prefix "$1" || return 1
        wine_env_log "using the prefix made with the image ($made, made $(cat "$made/.made"))"
        return 0
    fi
    mkdir -p "$1" || return 1
    wine_env_use_prefix "$1" || return 1
    wine_env_log "making a prefix in $WINEPREFIX"
    local output status
    output=$(mktemp) || return 1
    # The first Wine process in a new prefix starts the prefix's boot itself (wineboot --init) and waits for it,
    # but 5 minutes at most ("boot event wait timed out"); then it goes on in the half-made prefix, where a
    # 32-bit process (Debian's wine wrapper takes the 32-bit loader wherever wine32 is installed) finds no
    # kernel32.dll in syswow64 yet: "could not load kernel32.dll, status c0000135", exit status 53. The boot
    # itself goes on and completes. A WOW64 boot under emulation on a busy machine takes longer than those 5
    # minutes, so then the boot is waited for here as long as it takes, and wineboot -i runs again in the booted
    # prefix (whose processes no longer wait for a boot) to show that the prefix works.
    WINEDEBUG="${WINEDEBUG:--all},err+environ" "${WINE_ENV_FIXED_LAYOUT[@]}" "$WINE_ENV_WINE" wineboot -i \
        >"$output" 2>&1
    status=$?
    if [ "$status" -ne 0 ] && grep -q 'boot event wait timed out' "$output"; then
        wine_env_log "the prefix's boot outlasted Wine's wait for it (wineboot -i: exit status $status); waiting for its end"
        "$WINE_ENV_WINESERVER" -w
        "${WINE_ENV_FIXED_LAYOUT[@]}" "$WINE_ENV_WINE" wineboot -i >>"$output" 2>&1
        status=$?
    fi
    if [ "$status" -ne 0 ]; then
        wine_env_log "wineboot -i failed (exit status $status):"
        cat "$output" >&2
        "$WINE_ENV_WINESERVER" -k 2>/dev/null
        "$WINE_ENV_WINESERVER" -w 2>/dev/null
        rm -f "$output"
        return 1
    fi
    rm -f "$output"
    # Without a window manager, managed windows make every hide and activation slow.
    wine_env_run reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f >/dev/null || return 1
    # Let the server write the registry out before anyone reads the prefix.
    "$WINE_ENV_WINESERVER" -w
}

# Sets a value under HKCU\Environment: programs started from Linux take TEMP and TMP from there, not from
# the Linux environment.
wine_env_set_user_variable() {
    wine_env_run reg add 'HKCU\Environment' /v "$1" /t REG_SZ /d "$2" /f >/dev/null
}

# Starts a persistent wineserver for WINEPREFIX and keeps one idle program running, so that Wine's own
# background services stay up between the test's programs instead of restarting for each.
wine_env_start_server() {
    "$WINE_ENV_WINESERVER" -p || return 1
    local attempt
    for attempt in 1 2 3; do
        # ping waits about one second per echo; this one outlasts any test run.
        "${WINE_ENV_FIXED_LAYOUT[@]}" "$WINE_ENV_WINE" ping -n 86400 127.0.0.1 >/dev/null 2>&1 &
        WINE_ENV_IDLE_PID=$!
        sleep 1
        if kill -0 "$WINE_ENV_IDLE_PID" 2>/dev/null; then
            return 0
        fi
        wine_env_log "idle program ended at once (attempt $attempt)"
    done
    return 1
}

# Runs a Windows program under wine with the caller's stdin and stdout; returns its exit status. A start
# that died of Wine's shared-user-data failure is run again; every other result, exit code 1 included, is
# the program's own.
wine_env_run() {
    local errors status attempt=1 own=1
    if [ -n "${WINE_ENV_ERRORS:-}" ]; then
        errors=$WINE_ENV_ERRORS
        own=0
    else
        errors=$(mktemp) || return 1
    fi
    while :; do
        [ "$own" = 0 ] || : >"$errors"
        WINEDEBUG="${WINEDEBUG:--all},err+virtual" "${WINE_ENV_FIXED_LAYOUT[@]}" "$WINE_ENV_WINE" "$@" 2>>"$errors"
        status=$?
        if [ "$status" = 1 ] && grep -q "$WINE_ENV_START_FAILURE" "$errors" &&
            [ "$attempt" -lt "$WINE_ENV_START_RETRIES" ]; then
            wine_env_log "Wine start failure of $1, starting it again"
            attempt=$((attempt + 1))
            continue
        fi
        break
    done
    if [ "$own" = 1 ]; then
        cat "$errors" >&2
        rm -f "$errors"
    fi
    return "$status"
}

# Ends every program and the server of WINEPREFIX (no other prefix is touched), then our Xvfb.
wine_env_teardown() {
    if [ -n "${WINEPREFIX:-}" ]; then
        "$WINE_ENV_WINESERVER" -k 2>/dev/null
        "$WINE_ENV_WINESERVER" -w 2>/dev/null
    fi
    if [ -n "$WINE_ENV_IDLE_PID" ]; then
        wait "$WINE_ENV_IDLE_PID" 2>/dev/null
        WINE_ENV_IDLE_PID=
    fi
    if [ -n "$WINE_ENV_XVFB_PID" ]; then
        kill "$WINE_ENV_XVFB_PID" 2>/dev/null
        wait "$WINE_ENV_XVFB_PID" 2>/dev/null
        WINE_ENV_XVFB_PID=
    fi
    return 0
}
