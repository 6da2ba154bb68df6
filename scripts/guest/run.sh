#!/usr/bin/env bash
# Boots the test guest (scripts/guest/make-image.sh) under QEMU and runs one command inside it.
#
#   scripts/guest/run.sh [options] -- COMMAND [ARGS...]
#
#   --hand-in DIR     the files the command needs: a copy of DIR becomes a disk of the guest, mounted at
#                     --mount-at, where the command runs (default: an empty disk)
#   --mount-at PATH   where the guest sees that disk (default /mnt/hand-in); the host's path of the files
#                     keeps paths that were built into test programs true
#   --results DIR     where the disk's folder results/ (written by the command) is copied back to
#   --time-limit S    the command's time limit inside the guest (default 3600)
#   --boot-limit S    how long the guest may take to come up (default 300)
#   --env NAME=VALUE  a variable for the command (repeatable)
#   --image DIR       boot this image folder as it is, instead of the cached one (made if need be)
#   --write-image     keep the guest's changes to its system in the image (make-image.sh, making its prefixes)
#
# The image holds Wine prefixes made with it (scripts/guest/make-prefixes.sh); each run starts from them
# (WINE_ENV_MADE_PREFIXES in the guest). BROVALIN_GUEST_FRESH_PREFIX=1 makes the run's prefixes afresh instead,
# for trying other Wine settings without a new image.
#
# The command's output comes back on the guest's serial console, shown here as it runs and kept in
# <results>/console.log; the exit status is the command's own. 125 means the guest itself failed: it did
# not come up, died, or outlived every limit; the last line on standard error then says which step failed
# (image, boot, the command's end) and where its log is. The cached image is never written: the guest's
# changes to its system go to a copy-on-write layer that QEMU drops at the end.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
hand_in_from=
mount_at=
results=
time_limit=3600
boot_limit=300
environment=()
image=
snapshot=on
while [ $# -gt 0 ]; do
    case $1 in
    --hand-in) hand_in_from=$2; shift 2 ;;
    --mount-at) mount_at=$2; shift 2 ;;
    --results) results=$2; shift 2 ;;
    --time-limit) time_limit=$2; shift 2 ;;
    --boot-limit) boot_limit=$2; shift 2 ;;
    --env) environment+=("$2"); shift 2 ;;
    --image) image=$2; shift 2 ;;
    --write-image) snapshot=off; shift ;;
    --) shift; break ;;
    *) echo "run.sh: unknown option $1" >&2; exit 2 ;;
    esac
done
if [ $# -eq 0 ]; then
    echo "usage: $0 [options] -- COMMAND [ARGS...]" >&2
    exit 2
fi
log() { echo "guest: $*" >&2; }
guest_failed=125

work=$(mktemp -d "${TMPDIR:-/tmp}/brovalin-guest-run.XXXXXX") || exit "$guest_failed"
qemu_pid=
tail_pid=
# shellcheck disable=SC2317 # runs from the EXIT trap; shellcheck 0.9 takes it for dead code when the script ends in exit
cleanup() {
    [ -n "$qemu_pid" ] && kill "$qemu_pid" 2>/dev/null && wait "$qemu_pid" 2>/dev/null
    [ -n "$tail_pid" ] && kill "$tail_pid" 2>/dev/null && wait "$tail_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM
# failed <step> <what happened>: the one line that says why the guest gave no result, last on standard error
# and in <results>/failure.txt, where the test tier reads it.
failed() {
    log "FAILED at the $1: $2"
    if [ -n "$results" ]; then
        mkdir -p "$results" && echo "$1: $2" >"$results/failure.txt"
    fi
    exit "$guest_failed"
}

if [ -z "$image" ]; then
    # make-image.sh's last line after a failure names the step and its log.
    image=$("$here/make-image.sh" 2> >(tee "$work/make-image.err" >&2)) || {
        sleep 1 # the tee's last line
        failed "guest's image" "$(tail -n 1 "$work/make-image.err" | sed -e 's/^make-image: //' -e 's/^FAILED //')"
    }
fi
[ "${BROVALIN_GUEST_FRESH_PREFIX:-0}" = 1 ] && environment+=(BROVALIN_GUEST_FRESH_PREFIX=1)

# The hand-in disk: the files, and .guest/ with the command and its settings. Sparse, so room for Wine
# prefixes costs nothing until used.
disk_root="$work/hand-in"
mkdir -p "$disk_root/.guest"
if [ -n "$hand_in_from" ]; then
    cp -a "$hand_in_from/." "$disk_root/" || exit "$guest_failed"
fi
cp "$here/session.sh" "$disk_root/.guest/session" || exit "$guest_failed"
printf '%q ' "$@" >"$disk_root/.guest/command"
echo >>"$disk_root/.guest/command"
echo "$time_limit" >"$disk_root/.guest/time-limit"
[ -n "$mount_at" ] && echo "$mount_at" >"$disk_root/.guest/mount-at"
for variable in "${environment[@]}"; do
    printf '%s=%q\n' "${variable%%=*}" "${variable#*=}" >>"$disk_root/.guest/environment"
done
disk="$work/hand-in.ext4"
mkfs.ext4 -q -F -L hand-in -d "$disk_root" "$disk" 24G >/dev/null || failed "hand-in disk" "mkfs.ext4 failed"
rm -rf "$disk_root"

console="$work/console.log"
: >"$console"
# SMAP is off because QEMU 7.2's emulation faults on the user-mode iretq with which Wine returns from a
# system call while SMAP is on (every Wine process oopses); SMEP and PKU go with it for the same family.
qemu-system-x86_64 \
    -machine q35 -cpu max,smap=off,smep=off,pku=off -smp 2 -accel tcg,thread=multi -m 4096 \
    -kernel "$image/vmlinuz" -initrd "$image/initrd.img" \
    -append "root=/dev/vda rw console=ttyS0 init=/sbin/brovalin-guest-init quiet loglevel=3 panic=1" \
    -drive "file=$image/rootfs.ext4,format=raw,if=virtio,snapshot=$snapshot" \
    -drive "file=$disk,format=raw,if=virtio" \
    -nic none -display none -monitor none -no-reboot \
    -chardev "file,id=console,path=$console" -serial chardev:console \
    </dev/null >"$work/qemu.log" 2>&1 &
qemu_pid=$!
tail -n +1 -f --pid="$qemu_pid" "$console" &
tail_pid=$!

started=$SECONDS
up=0
outcome=
while kill -0 "$qemu_pid" 2>/dev/null; do
    if [ "$up" = 0 ] && grep -q '^brovalin-guest: up' "$console"; then
        up=1
        log "up after $((SECONDS - started)) s"
    fi
    if [ "$up" = 0 ] && [ $((SECONDS - started)) -ge "$boot_limit" ]; then
        outcome="the guest did not come up within $boot_limit s"
        break
    fi
    # The guest ends its command itself at the time limit; this is for a guest that hangs.
    if [ $((SECONDS - started)) -ge $((boot_limit + time_limit + 120)) ]; then
        outcome="the guest was still running $((boot_limit + time_limit + 120)) s after its start"
        break
    fi
    sleep 1
done
if [ -n "$outcome" ]; then
    kill "$qemu_pid" 2>/dev/null
fi
wait "$qemu_pid" 2>/dev/null
qemu_pid=
wait "$tail_pid" 2>/dev/null
tail_pid=

if [ -n "$results" ]; then
    mkdir -p "$results"
    cp "$console" "$results/console.log"
    # rdump copies a folder with its contents into the given one.
    if debugfs -R "rdump /results $work" "$disk" >/dev/null 2>&1 && [ -d "$work/results" ]; then
        cp -r "$work/results/." "$results/"
    fi
fi
console_kept="its console: ${results:+$results/}console.log"
[ -n "$results" ] || console_kept="its console was not kept (no --results)"
if [ -n "$outcome" ] || [ -z "$(debugfs -R "cat /.guest/status" "$disk" 2>/dev/null | tr -dc 0-9)" ]; then
    log "QEMU's own messages:"
    cat "$work/qemu.log" >&2
    log "the last lines on its console:"
    tail -n 20 "$console" >&2
    if [ -z "$outcome" ] && [ "$up" = 0 ]; then
        outcome="the guest ended before it came up"
    elif [ -z "$outcome" ]; then
        outcome="the guest ended without reporting the command's exit status"
    fi
    if [ "$up" = 0 ]; then
        failed "guest's boot" "$outcome; $console_kept"
    fi
    failed "guest's run" "$outcome; $console_kept"
fi
status=$(debugfs -R "cat /.guest/status" "$disk" 2>/dev/null | tr -dc 0-9)
log "the command ended with exit status $status after $((SECONDS - started)) s in the guest"
exit "$status"
