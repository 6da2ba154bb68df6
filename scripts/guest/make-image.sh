#!/usr/bin/env bash
# Makes the test guest: a Debian amd64 system with Debian's 32- and 64-bit Wine, whose own kernel runs the
# 32-bit code this machine's kernel cannot, and the Wine prefixes the tests start from (made in the guest,
# booted once for it: scripts/guest/make-prefixes.sh). Prints the folder that holds it (rootfs.ext4, vmlinuz,
# initrd.img).
#
#   scripts/guest/make-image.sh [--force]
#
# The guest is made from the Debian archive this machine's apt uses (its sources list), so it needs nothing
# but that mirror. It is cached in $BROVALIN_GUEST_CACHE (default ~/.cache/brovalin-guest), under a key made
# from this recipe, and made again only when the recipe changes. Needs root (debootstrap, chroot). The logs of
# the last making are kept in $BROVALIN_GUEST_CACHE/logs; after a failure the last line on standard error
# names the step that failed and its log.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
cache=${BROVALIN_GUEST_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/brovalin-guest}
force=0
[ "${1:-}" = --force ] && force=1

log() { echo "make-image: $*" >&2; }

# Everything that decides what lands on the image: this file, and for its Wine prefixes the script that makes
# them, the session it runs in (its locale and home) and the prefix settings of scripts/wine-env.sh.
key=$(cat "$here/make-image.sh" "$here/make-prefixes.sh" "$here/session.sh" "$here/../wine-env.sh" |
    sha256sum | cut -c1-16)
image_dir="$cache/$key"
if [ "$force" = 0 ] && [ -f "$image_dir/complete" ]; then
    echo "$image_dir"
    exit 0
fi

# The suite of the machine's own Debian, and the archive its apt reads it from. Deb822 files name their
# suites beside their URIs; a one-line sources.list names them on the line.
codename=$(. /etc/os-release && echo "$VERSION_CODENAME")
archive_uri() { # archive_uri <suite>: the first URI that apt reads <suite> from
    local suite=$1 file
    for file in /etc/apt/sources.list.d/*.sources; do
        [ -f "$file" ] || continue
        awk -v suite="$suite" '
            /^[[:space:]]*$/ { if (uri != "" && found) { print uri; exit } uri = ""; found = 0; next }
            /^URIs:/ { uri = $2 }
            /^Suites:/ { for (i = 2; i <= NF; i++) if ($i == suite) found = 1 }
            END { if (uri != "" && found) print uri }' "$file"
    done
    if [ -f /etc/apt/sources.list ]; then
        awk -v suite="$suite" '$1 == "deb" { for (i = 2; i <= NF; i++) if ($i !~ /^\[/ && $i ~ /:\/\//) {
            if ($(i + 1) == suite) print $i; break } }' /etc/apt/sources.list
    fi
}
mirror=${BROVALIN_GUEST_MIRROR:-$(archive_uri "$codename" | head -n 1)}
security=$(archive_uri "$codename-security" | head -n 1)
if [ -z "$mirror" ]; then
    log "no apt source for $codename found in /etc/apt; set BROVALIN_GUEST_MIRROR to a Debian archive"
    exit 1
fi
if [ "$(id -u)" -ne 0 ]; then
    log "making the guest needs root (debootstrap and chroot); run as root, or with sudo"
    exit 1
fi
for tool in debootstrap mkfs.ext4 chroot; do
    if ! command -v "$tool" >/dev/null; then
        log "$tool is missing: run scripts/install-deps.sh"
        exit 1
    fi
done

mkdir -p "$cache"
work=$(mktemp -d "$cache/making.XXXXXX")
root="$work/root"
logs="$cache/logs"
rm -rf "$logs" && mkdir -p "$logs"
mounted=()
cleanup() {
    local point
    for point in "${mounted[@]}"; do umount -l "$point" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT
# failed <step> <log> [more logs]: the step's last lines, and the one line that names it and its log.
failed() {
    tail -n 30 "$2" >&2
    log "FAILED $1 after $((SECONDS - started)) s; its log: $2${3:+ ($3)}"
    exit 1
}

started=$SECONDS
log "debootstrap $codename from the machine's apt source into $root"
# iproute2: the loopback interface, which Wine's ping (the fixture's way to wait) needs.
debootstrap --variant=minbase --arch=amd64 \
    --include=linux-image-amd64,udev,kmod,xvfb,x11-apps,xauth,procps,iproute2 \
    "$codename" "$root" "$mirror" >"$logs/debootstrap.log" 2>&1 ||
    failed "making the base system (debootstrap)" "$logs/debootstrap.log"
log "base system in $((SECONDS - started)) s"

{
    echo "deb $mirror $codename main"
    echo "deb $mirror $codename-updates main"
    [ -n "$security" ] && echo "deb $security $codename-security main"
} >"$root/etc/apt/sources.list"
for point in proc sys dev; do
    mount --bind "/$point" "$root/$point"
    mounted=("$root/$point" "${mounted[@]}")
done
log "Wine, 32- and 64-bit"
chroot "$root" /bin/sh -ec '
    export DEBIAN_FRONTEND=noninteractive
    dpkg --add-architecture i386
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends wine wine32 wine64 libwine:i386 fonts-wine
    apt-get clean
    rm -rf /var/lib/apt/lists/*' >"$logs/wine.log" 2>&1 ||
    failed "installing Wine in the guest" "$logs/wine.log"
for point in "${mounted[@]}"; do umount "$point"; done
mounted=()
log "with Wine after $((SECONDS - started)) s"

# The image's init only reaches the session handed in on the second disk.
cat >"$root/sbin/brovalin-guest-init" <<'EOF'
#!/bin/sh
mount -t proc proc /proc
mount -o remount,rw /
mkdir -p /mnt/hand-in
# Run from a copy, so that the session can unmount the disk at its end.
if mount /dev/vdb /mnt/hand-in && cp /mnt/hand-in/.guest/session /session; then
    exec /bin/bash /session
fi
echo "brovalin-guest: no session handed in" >/dev/ttyS0
echo o >/proc/sysrq-trigger
EOF
chmod 0755 "$root/sbin/brovalin-guest-init"
echo brovalin-guest >"$root/etc/hostname"
# The guest is booted with the kernel and initial RAM disk of its own, from outside the image.
cp "$(readlink -f "$root/vmlinuz")" "$work/vmlinuz"
cp "$(readlink -f "$root/initrd.img")" "$work/initrd.img"
chmod 0644 "$work/vmlinuz" "$work/initrd.img"
# Room for the two prefixes made below (0.7 GB each) and a few more besides the system; the file is sparse.
mkfs.ext4 -q -F -L brovalin-guest -d "$root" "$work/rootfs.ext4" 8G >/dev/null
rm -rf "$root"
log "packed after $((SECONDS - started)) s"

# The prefixes: made in the guest itself (this machine runs no 32-bit code), on the image, once. A prefix
# that cannot be made fails the image here, with its log, instead of a test run later.
log "the Wine prefixes, in the new guest"
hand_in="$work/hand-in"
mkdir -p "$hand_in/scripts/guest"
cp -p "$here/make-prefixes.sh" "$hand_in/scripts/guest/" && cp -p "$here/../wine-env.sh" "$hand_in/scripts/" || exit 1
"$here/run.sh" --image "$work" --write-image --hand-in "$hand_in" --results "$logs/prefixes" \
    --time-limit "${BROVALIN_GUEST_PREFIX_TIME_LIMIT:-3600}" \
    -- /mnt/hand-in/scripts/guest/make-prefixes.sh >"$logs/prefixes.log" 2>&1 ||
    failed "making the Wine prefixes in the guest" "$logs/prefixes.log" "wineboot's output: $logs/prefixes/"
grep '^make-prefixes:' "$logs/prefixes.log" | sed 's/^make-prefixes: /make-image: /' >&2
# The guest was powered off, not shut down: the journal is replayed here, so that no later boot has to.
e2fsck -fy "$work/rootfs.ext4" >"$logs/e2fsck.log" 2>&1
[ $? -le 1 ] || failed "checking the image's file system after the prefixes" "$logs/e2fsck.log"
log "with its prefixes after $((SECONDS - started)) s"

rm -rf "$image_dir"
mkdir -p "$image_dir"
mv "$work/rootfs.ext4" "$work/vmlinuz" "$work/initrd.img" "$image_dir/"
date -u +%FT%TZ >"$image_dir/complete"
# Guests of earlier recipes are of no more use.
for old in "$cache"/*/; do
    [ "${old%/}" = "$image_dir" ] || [ ! -f "$old/complete" ] || rm -rf "$old"
done
log "made in $((SECONDS - started)) s: $image_dir"
echo "$image_dir"
