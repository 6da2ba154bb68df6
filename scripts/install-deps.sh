#!/usr/bin/env bash
# Installs, from Debian's packages, everything the build and the tests need that is not there yet.
set -euo pipefail

packages=(
    cmake ninja-build g++ clang libclang-rt-14-dev clang-format googletest libgtest-dev
    g++-mingw-w64-i686-win32 g++-mingw-w64-x86-64-win32 binutils-mingw-w64-i686 binutils-mingw-w64-x86-64
    wine wine64 xvfb x11-apps imagemagick librsvg2-bin icoutils
    osslsigncode openssl python3 shellcheck
    debootstrap qemu-system-x86 e2fsprogs
)

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$package")
    fi
done
if [ "${#missing[@]}" -eq 0 ]; then
    exit 0
fi
# Never wine32: with it, Debian's wine wrapper picks the 32-bit loader, which this kernel cannot run. The
# 32-bit program runs in a guest system of its own (debootstrap, QEMU), which has it.
echo "Installing: ${missing[*]}"
SUDO=
if [ "$(id -u)" -ne 0 ]; then SUDO=sudo; fi
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${missing[@]}"
