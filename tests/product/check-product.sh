#!/usr/bin/env bash
# Checks the shipped 32-bit program: PE32 for Intel 386, GUI subsystem 5.01 (Windows XP), no time stamp, only
# known DLLs imported at load time, every imported function on the XP list, the icon and banner it carries, and
# two builds of the same sources byte-identical.
# Usage: check-product.sh <path to the win32 build's BrovalinPrintInstaller.exe>
set -uo pipefail
cd "$(dirname "$0")/../.." || exit 1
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
check "imports at load time only known DLLs (${dlls//$'\n'/ })" test -z "$(other_dlls "$dlls")"
# The check itself must catch another library: one of those the program loads by full path has to fail it.
check "the load-time check reports a library that is not a known DLL" \
    test "$(other_dlls $'kernel32.dll\ncomctl32.dll\nuser32.dll')" = "comctl32.dll"
check "IsUserAnAdmin imported from shell32 by ordinal 680" \
    bash -c "$objdump -p '$exe' | awk '/DLL Name: SHELL32.dll/{s=1} s && /DLL Name:/ && !/SHELL32/{s=0} s' | grep -qE '^[[:space:]]+8[0-9a-f]+[[:space:]]+680[[:space:]]+<none>'"

# Every imported function must be on the committed list of functions known to Windows XP, and every listed
# function imported: a list that keeps what the program no longer calls would let it come back unchecked.
imports_of() { # DLL and function (or #ordinal) of every import, upper-case DLL names
    $objdump -p "$1" | awk '/DLL Name:/ { dll = toupper($3); next }
        dll && /^\t[0-9a-f]+\t/ { name = $3; if (name == "<none>") name = "#" $2; print dll, name }' | sort -u
}
listed_imports() { grep -v '^#' "$1" | awk '{ print $1, $2 }' | sort -u; }
unlisted_imports() { comm -23 <(imports_of "$1") <(listed_imports "$2"); } # <exe> <allowed list>
stale_imports() { comm -13 <(imports_of "$1") <(listed_imports "$2"); }    # <exe> <allowed list>
allowed=tests/product/allowed-imports.txt
unlisted=$(unlisted_imports "$exe" "$allowed")
[ -z "$unlisted" ] || echo "imports missing from $allowed:"$'\n'"$unlisted"
check "every import is on the list of functions Windows XP has" test -z "$unlisted"
stale=$(stale_imports "$exe" "$allowed")
[ -z "$stale" ] || echo "listed in $allowed but not imported:"$'\n'"$stale"
check "every listed function is imported" test -z "$stale"
# No ANSI call that hands out a name the program would use as a path: Windows converts such a name with the
# code page's best-fit table, so a look-alike character can turn into a separator. Those are read wide.
name_giving_ansi_calls='FindFirstFileA|FindFirstFileExA|FindNextFileA|GetModuleFileNameA|GetCommandLineA|GetFullPathNameA|GetLongPathNameA|GetShortPathNameA|GetCurrentDirectoryA|GetSystemDirectoryA|GetSystemWow64DirectoryA|GetWindowsDirectoryA|GetSystemWindowsDirectoryA|GetTempPathA|GetEnvironmentVariableA|GetEnvironmentStringsA|GetFinalPathNameByHandleA|GetVolumePathNameA'
ansi_names=$(imports_of "$exe" | awk '{ print $2 }' | grep -xE "$name_giving_ansi_calls")
[ -z "$ansi_names" ] || echo "ANSI calls that hand out names: ${ansi_names//$'\n'/ }"
check "imports no ANSI call that hands out a name" test -z "$ansi_names"
# The check itself must catch a new import: drop one listed function and it has to complain.
trimmed=$(mktemp)
grep -v ' CopyFileA ' "$allowed" >"$trimmed"
check "the import check reports an import that is not listed" \
    test "$(unlisted_imports "$exe" "$trimmed")" = "KERNEL32.DLL CopyFileA"
# And a listed function the program does not import has to be reported too.
{ cat "$allowed"; echo "KERNEL32.DLL GetTickCount64 Vista"; } >"$trimmed"
check "the import check reports a listed function that is not imported" \
    test "$(stale_imports "$exe" "$trimmed")" = "KERNEL32.DLL GetTickCount64"
rm -f "$trimmed"

# The pictures, read back out of the program by wrestool and decoded by icotool and ImageMagick. The icon has
# an image for every size and display depth Windows picks from: 256 px for the large views, 48 to 16 px at 32,
# 8 and 4 bpp down to a 16-colour display. The banner has the size the dialogs are laid out around (a picture
# control takes the size of its bitmap) in plain 24-bit RGB, which every Windows draws.
pictures=$(mktemp -d)
icon_images() { # one WIDTHxHEIGHTxBPP per image of an .ico, sorted
    icotool -l "$1" | sed -E 's/.*--width=([0-9]+) --height=([0-9]+) --bit-depth=([0-9]+).*/\1x\2x\3/' | sort | xargs
}
bitmap_format() { identify -format '%m %wx%h %z-bit %[channels] compression %C' "$1"; }
expected_icon=$({
    echo 256x256x32
    for size in 48 32 24 16; do printf "${size}x${size}x%s\n" 32 8 4; done
} | sort | xargs)
expected_banner="BMP3 140x308 8-bit srgb compression None"
wrestool -x --type=14 --name=128 "$exe" >"$pictures/icon.ico"
wrestool -x --type=2 --name=129 "$exe" >"$pictures/banner.bmp"
icotool -x -o "$pictures" "$pictures/icon.ico" # icon_<index>_<width>x<height>x<bpp>.png
check "icon 128: 256 px, and 48, 32, 24, 16 px at 32, 8 and 4 bpp ($(icon_images "$pictures/icon.ico"))" \
    test "$(icon_images "$pictures/icon.ico")" = "$expected_icon"
check "the 256 px icon image is stored as PNG" \
    bash -c "file -b '$pictures/icon.ico' | grep -q '256x256 with PNG image data'"
check "bitmap 129: 140 x 308 at 24 bits, uncompressed ($(bitmap_format "$pictures/banner.bmp"))" \
    test "$(bitmap_format "$pictures/banner.bmp")" = "$expected_banner"
# The checks themselves must catch a wrong picture: an icon without its 16-colour images, a banner with alpha.
small_images=()
for image in "$pictures"/icon_*x32.png "$pictures"/icon_*x8.png; do
    [[ $image == *_256x256x32.png ]] || small_images+=("$image")
done
icotool -c -o "$pictures/no-16-colours.ico" --raw="$pictures/icon_1_256x256x32.png" "${small_images[@]}"
check "the icon check reports an icon without its 16-colour images" \
    test "$(icon_images "$pictures/no-16-colours.ico")" = "$(tr ' ' '\n' <<<"$expected_icon" | grep -v 'x4$' | xargs)"
convert "$pictures/banner.bmp" -alpha set "BMP:$pictures/banner-alpha.bmp"
alpha_format=$(bitmap_format "$pictures/banner-alpha.bmp")
check "the bitmap check reports a bitmap with an alpha channel ($alpha_format)" \
    test -n "$alpha_format" -a "$alpha_format" != "$expected_banner"
rm -rf "$pictures"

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
