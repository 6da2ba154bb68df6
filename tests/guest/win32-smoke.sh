#!/usr/bin/env bash
# The shipped 32-bit program on 32-bit Windows: a prefix made with WINEARCH=win32, run in the test guest
# (tests/guest/in-guest.sh). An install, its status, Uninstall All and the status again, each unattended,
# with what the package's batches saw and which driver modules they found staged for the machine; and the
# program's calls of the redirection switch, traced by Wine: on a 32-bit Windows the switch is refused and
# nothing is ever switched back.
#
#   tests/guest/win32-smoke.sh <work folder>
#
# With BROVALIN_FAILURE_NOTE naming a file, a failure leaves there one line that says which step failed.
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
work=$(realpath -m "${1:?usage: $0 <work folder>}")
program="$root/build/win32/BrovalinPrintInstaller.exe"

failures=0
note() { [ -z "${BROVALIN_FAILURE_NOTE:-}" ] || echo "$*" >"$BROVALIN_FAILURE_NOTE"; }
setup_failed() { # setup_failed <what>: a step before the checks failed
    echo "win32-smoke: FAILED: $*"
    note "$*"
    exit 1
}
check() { # check <description> <command...>
    local what=$1
    shift
    if "$@"; then
        echo "win32-smoke: ok: $what"
    else
        echo "win32-smoke: FAILED: $what"
        failures=$((failures + 1))
    fi
}

rm -rf "$work"
mkdir -p "$work"
# shellcheck source=scripts/wine-env.sh
source "$root/scripts/wine-env.sh"
trap wine_env_teardown EXIT
WINE_ENV_WINEARCH=win32
wine_env_start_display || setup_failed "no Xvfb display could be started"
wine_env_make_prefix "$work/prefix" || setup_failed "the 32-bit Wine prefix could not be made (wineboot's output is above)"
wine_env_start_server || setup_failed "the prefix's wineserver or its idle program did not start"

drive_c="$WINEPREFIX/drive_c"
mkdir -p "$drive_c/smoke/temp"
cp "$program" "$drive_c/smoke/"
cp -r "$root/tests/fixtures/Brovalin" "$drive_c/smoke/"
# The batches say which command processor runs them and which staged modules they found for the machine,
# the way tests/e2e/wow64 has them say it.
cat >"$work/install-lines.txt" <<'EOF'
set MACHINE=%PROCESSOR_ARCHITECTURE%
if defined PROCESSOR_ARCHITEW6432 set MACHINE=%PROCESSOR_ARCHITEW6432%
set FOUND=none
if exist "%~dp0%MACHINE%\kovrel#MM#mm.dll" set FOUND=%MACHINE%
>>"C:\smoke\architecture.log" echo install cmd=%PROCESSOR_ARCHITECTURE% wow64=%PROCESSOR_ARCHITEW6432% modules=%FOUND%
EOF
cat >"$work/uninstall-lines.txt" <<'EOF'
>>"C:\smoke\architecture.log" echo uninstall cmd=%PROCESSOR_ARCHITECTURE% wow64=%PROCESSOR_ARCHITEW6432%
EOF
for batch in install uninstall; do
    sed -i "/^setlocal/r $work/$batch-lines.txt" "$drive_c/smoke/Brovalin/$batch.bat" || exit 1
done
wine_env_set_user_variable TEMP 'C:\smoke\temp' && wine_env_set_user_variable TMP 'C:\smoke\temp' || exit 1
# Wine traces the calls of the two redirection functions alone, whichever way the program reaches them.
wine_env_run reg add 'HKCU\Software\Wine\Debug' /v RelayInclude /t REG_SZ /f \
    /d 'kernel32.Wow64DisableWow64FsRedirection;kernel32.Wow64RevertWow64FsRedirection;kernelbase.Wow64DisableWow64FsRedirection;kernelbase.Wow64RevertWow64FsRedirection' \
    >/dev/null || exit 1

run() { # run <expected exit code> <arguments...>: the program, from the folder with its package
    local expected=$1 status
    shift
    (cd "$drive_c/smoke" && WINEDEBUG=-all,+relay wine_env_run 'C:\smoke\BrovalinPrintInstaller.exe' "$@" \
        2>>"$work/relay.log")
    status=$?
    check "\"$*\" ends with $expected (got $status)" [ "$status" = "$expected" ]
}
architectures() { tr -d '\r' <"$drive_c/smoke/architecture.log" 2>/dev/null | sed 's/ *$//'; }

run 0 /install 72 /quiet /log 'C:\smoke\smoke.log'
check "install.bat ran under the 32-bit command processor, no WOW64, and found the X86 modules ($(architectures))" \
    [ "$(architectures)" = "install cmd=x86 wow64= modules=x86" ]
# The run stages in a folder of its own under the temporary folder: Brovalin- and 16 hexadecimal digits.
run_folders=("$drive_c"/smoke/temp/Brovalin-????????????????)
check "the install made one run folder (${run_folders[*]##*/})" [ "${#run_folders[@]}" = 1 -a -d "${run_folders[0]}" ]
staged="${run_folders[0]}/Brovalin/X86/kovrel72mm.dll"
check "the staged X86 module is the package's X86 one ($(cat "$staged" 2>/dev/null))" \
    grep -q '\\X86\\kovrel\.dll$' "$staged"
run 0 /status 72 /log 'C:\smoke\smoke.log'
: >"$drive_c/smoke/architecture.log"
run 0 /uninstall all /quiet /log 'C:\smoke\smoke.log'
expected=$(for _ in 1 2 3 4 5 6; do echo "uninstall cmd=x86 wow64="; done)
check "each of the six uninstall.bat ran under the 32-bit command processor ($(architectures | paste -sd,))" \
    [ "$(architectures)" = "$expected" ]
run 1 /status 72 /log 'C:\smoke\smoke.log'

# The relay trace: every request to switch redirection off was refused (returned 0), none was put back.
calls=$(grep -c 'Call .*Wow64DisableWow64FsRedirection' "$work/relay.log")
refused=$(grep -c 'Ret .*Wow64DisableWow64FsRedirection.* retval=00000000' "$work/relay.log")
reverts=$(grep -c 'Call .*Wow64RevertWow64FsRedirection' "$work/relay.log")
echo "win32-smoke: redirection switch asked $calls times, refused $refused times, put back $reverts times"
check "Uninstall All asked for the switch once per batch and was refused each time" \
    [ "$calls $refused" = "6 6" ]
check "no redirection was ever put back" [ "$reverts" = 0 ]

echo "win32-smoke: the program's log:"
tr -d '\r' <"$drive_c/smoke/smoke.log" | sed 's/^/    /'
echo "win32-smoke: $failures failed"
[ "$failures" = 0 ] || note "$failures checks failed (the lines win32-smoke: FAILED); log: its output"
[ "$failures" = 0 ]
