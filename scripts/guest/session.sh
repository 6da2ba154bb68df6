#!/bin/bash
# The test guest's whole session, handed in by scripts/guest/run.sh and started by the image's init: it sets
# up the few file systems the tests need, runs the command found on the handed-in disk within its time limit,
# leaves the output and exit status on that disk, and powers the guest off. No service manager: a test run
# needs no more, and boots in seconds under emulation.
export PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin
export HOME=/root USER=root LOGNAME=root TERM=dumb
# File names outside ASCII (a user named Иван) need a UTF-8 locale: in the C locale Wine can create none.
export LANG=C.UTF-8

console=/dev/ttyS0
say() { echo "brovalin-guest: $*" >"$console"; }
power_off() {
    sync
    # The image's own boot that makes its prefixes writes it: leave its file system clean.
    mount -o remount,ro / 2>/dev/null
    # sysrq "o" powers off at once; should it not, init ending makes the kernel panic, and QEMU is started
    # with -no-reboot and panic=1, so it ends either way.
    echo o >/proc/sysrq-trigger
    sleep 30
    exit 1
}

# The initial RAM disk hands over /sys and /dev already mounted; the image's init mounted /proc and the disk.
mountpoint -q /sys || mount -t sysfs sysfs /sys
mountpoint -q /dev || mount -t devtmpfs devtmpfs /dev
mkdir -p /dev/pts /dev/shm
mount -t devpts devpts /dev/pts
mount -t tmpfs tmpfs /dev/shm
mount -t tmpfs tmpfs /run
mount -t tmpfs tmpfs /tmp
ip link set lo up
hostname brovalin-guest
# Wine looks its host's name up and complains when nothing answers.
grep -qs brovalin-guest /etc/hosts || echo "127.0.1.1 brovalin-guest" >>/etc/hosts
say "up ($(uname -r), $(nproc) processors)"

hand_in=/mnt/hand-in
control=$hand_in/.guest
if [ ! -f "$control/command" ]; then
    say "no command handed in"
    power_off
fi
# The handed-in files are seen where the host has them, so paths built into the test programs hold.
if [ -s "$control/mount-at" ]; then
    target=$(cat "$control/mount-at")
    mkdir -p "$target" && mount --bind "$hand_in" "$target"
fi
limit=$(cat "$control/time-limit" 2>/dev/null || echo 3600)
if [ -f "$control/environment" ]; then
    set -a
    # shellcheck disable=SC1091 # written by scripts/guest/run.sh for this run, so not there to follow
    . "$control/environment"
    set +a
fi
# The Wine prefixes made with the image (scripts/guest/make-prefixes.sh): this boot's copy-on-write view of
# them is the run's own. BROVALIN_GUEST_FRESH_PREFIX=1 (handed on by run.sh) makes the run's prefixes instead.
if [ "${BROVALIN_GUEST_FRESH_PREFIX:-0}" != 1 ] && [ -d /var/lib/brovalin-guest/prefixes ]; then
    export WINE_ENV_MADE_PREFIXES=/var/lib/brovalin-guest/prefixes
fi

say "running the command (time limit $limit s)"
cd "${target:-$hand_in}" || cd /
timeout -k 20 "$limit" bash "$control/command" </dev/null 2>&1 | tee "$control/output.log" >"$console"
status=${PIPESTATUS[0]}
if [ "$status" = 124 ] || [ "$status" = 137 ]; then
    say "the command was still running after $limit s and was ended"
fi
echo "$status" >"$control/status"
sync
cd /
[ -n "${target:-}" ] && umount "$target"
umount "$hand_in"
say "exit status $status"
power_off
