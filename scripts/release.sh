#!/usr/bin/env bash
# Builds BrovalinPrintInstaller.exe and puts it, with a SHA256SUMS file, into a release folder; signs it when it
# is given a code-signing certificate.
#
#   scripts/release.sh [--preset NAME | --build DIR] [--out DIR]
#                      [--pfx FILE --password-file FILE] [--timestamp URL]
#
#   --preset NAME          the CMake preset to build (default win32, the shipped product)
#   --build DIR            an already configured build folder to build and release instead of a preset
#   --out DIR              the release folder (default build/release)
#   --pfx FILE             the certificate and its private key, PKCS#12     (or BROVALIN_SIGN_PFX)
#   --password-file FILE   a file holding the PFX's password              (or BROVALIN_SIGN_PASSWORD_FILE)
#   --timestamp URL        an RFC 3161 time-stamp server for both signatures (or BROVALIN_SIGN_TIMESTAMP)
#
# Unsigned, the released program is the build's own bytes. Signed, it carries two signatures: SHA-1 first, for
# Windows XP, which cannot check a SHA-256 file digest, and a nested SHA-256 signature for current Windows,
# which no longer trusts SHA-1 alone. The password goes to osslsigncode as a file name, never as an argument
# that every process on the machine could read. Keep the PFX and the password file out of the repository.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
program_name=BrovalinPrintInstaller.exe
description="Brovalin Printer Installer"

usage() {
    sed -n '2,/^set -euo/{/^#/s/^# \{0,1\}//p}' "$0" >&2
    exit 2
}
fail() {
    echo "release: $*" >&2
    exit 1
}

preset=win32
build_dir=
out_dir=$root/build/release
pfx=${BROVALIN_SIGN_PFX:-}
password_file=${BROVALIN_SIGN_PASSWORD_FILE:-}
timestamp_url=${BROVALIN_SIGN_TIMESTAMP:-}
while [ $# -gt 0 ]; do
    [ $# -ge 2 ] || usage
    case $1 in
    --preset) preset=$2 ;;
    --build) build_dir=$2 ;;
    --out) out_dir=$2 ;;
    --pfx) pfx=$2 ;;
    --password-file) password_file=$2 ;;
    --timestamp) timestamp_url=$2 ;;
    *) usage ;;
    esac
    shift 2
done

if [ -n "$pfx" ] || [ -n "$password_file" ]; then
    if [ -z "$pfx" ] || [ -z "$password_file" ]; then
        fail "signing needs both a PFX and a password file"
    fi
    [ -r "$pfx" ] || fail "cannot read the PFX $pfx"
    [ -r "$password_file" ] || fail "cannot read the password file $password_file"
    if [ -n "$(find "$password_file" -perm /g+r,o+r)" ]; then
        echo "release: warning: $password_file can be read by other users" >&2
    fi
    command -v osslsigncode >/dev/null || fail "osslsigncode is missing (scripts/install-deps.sh installs it)"
    signing=1
else
    [ -z "$timestamp_url" ] || fail "--timestamp needs a certificate to sign with"
    signing=0
fi

cd "$root"
if [ -n "$build_dir" ]; then
    [ -f "$build_dir/CMakeCache.txt" ] || fail "$build_dir is not a configured build folder"
    cmake --build "$build_dir" --target BrovalinPrintInstaller
else
    # Configured once; building re-runs CMake by itself when a CMake file changed.
    [ -f "$root/build/$preset/CMakeCache.txt" ] || cmake --preset "$preset" >/dev/null
    cmake --build --preset "$preset" --target BrovalinPrintInstaller
    build_dir=$root/build/$preset # every preset of the project builds into build/<name>
fi
built=$build_dir/$program_name
[ -f "$built" ] || fail "the build made no $built"

# Nothing of an earlier release is left to be mistaken for this one, and a failed signing leaves no program.
mkdir -p "$out_dir"
out_dir=$(cd "$out_dir" && pwd)
rm -f "$out_dir/$program_name" "$out_dir/SHA256SUMS"
work=$(mktemp -d "$out_dir/.release.XXXXXX")
trap 'rm -rf "$work"' EXIT

if [ "$signing" = 1 ]; then
    sign() { # sign <digest> <in> <out> [extra osslsigncode arguments...]
        local digest=$1 in=$2 out=$3
        shift 3
        local arguments=(sign -pkcs12 "$pfx" -readpass "$password_file" -h "$digest" -n "$description")
        [ -z "$timestamp_url" ] || arguments+=(-ts "$timestamp_url")
        osslsigncode "${arguments[@]}" "$@" -in "$in" -out "$out" >"$work/osslsigncode.log" 2>&1 || {
            cat "$work/osslsigncode.log" >&2
            fail "signing with $digest failed"
        }
    }
    sign sha1 "$built" "$work/sha1.exe"
    sign sha256 "$work/sha1.exe" "$work/$program_name" -nest
    echo "release: signed with SHA-1 and a nested SHA-256 signature${timestamp_url:+, time-stamped by $timestamp_url}"
else
    cp "$built" "$work/$program_name"
    cmp -s "$built" "$work/$program_name" || fail "the copy differs from the build"
    echo "release: not signed (no certificate given)"
fi

(cd "$work" && sha256sum "$program_name" >SHA256SUMS)
mv "$work/$program_name" "$work/SHA256SUMS" "$out_dir/"
echo "release: $out_dir/$program_name"
cat "$out_dir/SHA256SUMS"
