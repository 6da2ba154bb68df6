#!/usr/bin/env bash
# Checks the shipped 32-bit program: PE32 for Intel 386, GUI subsystem 5.01 (Windows XP), no time stamp, only
# known DLLs imported at load time, every imported function on the XP list, and two builds of the same sources
# byte-identical.
# Usage: check-product.sh <path to the win32 build's BrovalinPrintInstaller.exe>
set -uo pipefail
cd "$(dirname "$0")/../.."
exe=${1:-build/win32/BrovalinPrintInstaller.exe}
objdump=i686-w64-mingw32-objdump
passed=0
failed=0

check() { # check <description> <command...>
    local description=$1
    shift
    if "$@"; then
        echo "[  PASSED  ] product: $description"
        passed=$((passed + 1))
    else
        echo "[  FAILED  ] product: $description"
        failed=$((failed + 1))
    fi
}

headers=$($objdump -p "$exe")
header_value() { awk -v key="$1" '$1 == key { print $2; exit }' <<<"$headers"; }

check "PE32 for Intel 386" grep -q 'file format pei-i386' <<<"$headers"
check "GUI subsystem" grep -q '^Subsystem.*(Windows GUI)' <<<"$headers"
check "subsystem version 5.01" test "$(header_value MajorSubsystemVersion).$(header_value MinorSubsystemVersion)" = "5.1"
check "operating system version 5.01" test "$(header_value MajorOSystemVersion).$(header_value MinorOSystemVersion)" = "5.1"
check "no time stamp in the PE header" grep -q '^Time/Date[[:space:]]*Thu Jan  1 00:00:00 1970' <<<"$headers"

# At load time only libraries that every Windows from XP on maps from its system folder whatever lies beside
# the program (known DLLs). Any other (comctl32, setupapi, winspool, version, ...) would be looked for in the
# program's folder first, a download folder where anyone can leave a file; the program loads those itself by
# full path.
dlls=$(grep 'DLL Name:' <<<"$headers" | awk '{print tolower($3)}' | sort -u)
load_time_dlls='^(kernel32\.dll|user32\.dll|gdi32\.dll|shell32\.dll|msvcrt\.dll|advapi32\.dll)$'
other_dlls() { grep -vE "$load_time_dlls" <<<"$1"; }
check "imports at load time only known DLLs ($(echo $dlls))" test -z "$(other_dlls "$dlls")"
# The check itself must catch another library: one of those the program loads by full path has to fail it.
check "the load-time check reports a library that is not a known DLL" \
    test "$(other_dlls $'kernel32.dll\ncomctl32.dll\nuser32.dll')" = "comctl32.dll"
check "IsUserAnAdmin imported from shell32 by ordinal 680" \
    bash -c "$objdump -p '$exe' | awk '/DLL Name: SHELL32.dll/{s=1} s && /DLL Name:/ && !/SHELL32/{s=0} s' | grep -qE '^[[:space:]]+8[0-9a-f]+[[:space:]]+680[[:space:]]+<none>'"

# Every imported function must be on the committed list of functions known to Windows XP.
imports_of() { # DLL and function (or #ordinal) of every import, upper-case DLL names
    $objdump -p "$1" | awk '/DLL Name:/ { dll = toupper($3); next }
        dll && /^\t[0-9a-f]+\t/ { name = $3; if (name == "<none>") name = "#" $2; print dll, name }' | sort -u
}
unlisted_imports() { # unlisted_imports <exe> <allowed list>
    comm -23 <(imports_of "$1") <(grep -v '^#' "$2" | awk '{ print $1, $2 }' | sort -u)
}
allowed=tests/product/allowed-imports.txt
unlisted=$(unlisted_imports "$exe" "$allowed")
[ -z "$unlisted" ] || echo "imports missing from $allowed:"$'\n'"$unlisted"
check "every import is on the list of functions Windows XP has" test -z "$unlisted"
# The check itself must catch a new import: drop one listed function and it has to complain.
trimmed=$(mktemp)
grep -v ' CopyFileA ' "$allowed" >"$trimmed"
check "the import check reports an import that is not listed" \
    test "$(unlisted_imports "$exe" "$trimmed")" = "KERNEL32.DLL CopyFileA"
rm -f "$trimmed"

if [ "${CHECK_REPRODUCIBLE:-1}" = 1 ]; then
    scratch=$(mktemp -d)
    for copy in a b; do
        cmake -S . -B "$scratch/$copy" -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw-i686.cmake \
            -DCMAKE_BUILD_TYPE=MinSizeRel >/dev/null && cmake --build "$scratch/$copy" --target BrovalinPrintInstaller >/dev/null
    done
    check "two builds in different folders are byte-identical" \
        cmp -s "$scratch/a/BrovalinPrintInstaller.exe" "$scratch/b/BrovalinPrintInstaller.exe"
    check "the checked program is that same build" cmp -s "$exe" "$scratch/a/BrovalinPrintInstaller.exe"
    rm -rf "$scratch"
fi

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
