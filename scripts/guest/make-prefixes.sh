#!/usr/bin/env bash
# Runs inside the test guest while its image is made (scripts/guest/make-image.sh boots the new image once,
# writable, for it): makes the Wine prefixes the tests start from, with scripts/wine-env.sh's settings, in
# the image's /var/lib/brovalin-guest/prefixes: win64 (WOW64, like 64-bit Windows) and win32 (like 32-bit
# Windows). Every later boot opens the image copy-on-write, so each run starts from these as they are here.
#
#   scripts/guest/make-prefixes.sh
#
# Each prefix's wineboot output is kept in results/<arch>.log on the handed-in disk; a prefix is marked made
# (its file .made) only after its server has written the registry out and ended.
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
results="$root/results"
store=/var/lib/brovalin-guest/prefixes
mkdir -p "$results" "$store" || exit 1

# shellcheck source=scripts/wine-env.sh
source "$root/scripts/wine-env.sh"
trap wine_env_teardown EXIT
# The prefixes are the ones to make here, whatever the session offers.
unset WINE_ENV_MADE_PREFIXES
wine_env_start_display || exit 1

for arch in win64 win32; do
    started=$SECONDS
    rm -rf "${store:?}/$arch"
    if ! WINE_ENV_WINEARCH=$arch wine_env_make_prefix "$store/$arch" 2>"$results/$arch.log"; then
        cat "$results/$arch.log"
        echo "make-prefixes: the $arch prefix could not be made after $((SECONDS - started)) s"
        exit 1
    fi
    "$WINE_ENV_WINESERVER" -k 2>/dev/null
    "$WINE_ENV_WINESERVER" -w 2>/dev/null
    date -u +%FT%TZ >"$store/$arch/.made"
    sed -n 's/^wine-env: /make-prefixes: /p' "$results/$arch.log"
    echo "make-prefixes: $arch prefix made in $((SECONDS - started)) s ($(du -sm "$store/$arch" | cut -f1) MB)"
done
echo "make-prefixes: the image's file system now: $(df -h / | awk 'NR == 2 { print $3 " used, " $4 " free" }')"
sync
