#!/usr/bin/env bash
# Draws the program's two pictures from their SVG sources in app/res, with Debian's tools (scripts/install-deps.sh
# installs them); the results are checked in, so only a change to a source needs this run.
#
#   BrovalinPrintInstaller.ico  256 px (PNG) from BrovalinPrintInstaller.svg; 48, 32, 24 and 16 px from
#                               BrovalinPrintInstaller-small.svg, each at 32 bpp (alpha), 8 bpp and 4 bpp
#                               (sixteen-colours.css: the classic 16-colour palette)
#   banner.bmp                  the 140 x 308 24-bit bitmap of the dialogs, from banner.svg
set -euo pipefail
res=$(cd "$(dirname "$0")/../app/res" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The classic Windows 16-colour palette, for the 4-bpp images.
vga=()
for colour in 000000 800000 008000 808000 000080 800080 008080 C0C0C0 \
    808080 FF0000 00FF00 FFFF00 0000FF FF00FF 00FFFF FFFFFF; do
    vga+=("xc:#$colour")
done
convert "${vga[@]}" +append "$work/vga.png"

# A palette image has no partial transparency: a pixel is opaque or clear. Its colours are reduced with the
# alpha channel set aside and put back after. icotool picks the depth from the colours: 4 bpp for at most 16,
# 8 bpp for at most 256, 32 bpp where there is partial transparency.
palette_image() { # palette_image <in.png> <out.png> <colour reduction options...>
    local in=$1 out=$2
    shift 2
    convert "$in" -channel A -threshold 50% +channel \( +clone -alpha off -dither None "$@" \) +swap \
        -compose CopyOpacity -composite "$out"
}

rsvg-convert -w 256 -h 256 "$res/BrovalinPrintInstaller.svg" -o "$work/icon-256.png"
images=()
for size in 48 32 24 16; do
    rsvg-convert -w "$size" -h "$size" "$res/BrovalinPrintInstaller-small.svg" -o "$work/icon-$size-32.png"
    palette_image "$work/icon-$size-32.png" "$work/icon-$size-8.png" -colors 255
    rsvg-convert -w "$size" -h "$size" -s "$res/sixteen-colours.css" "$res/BrovalinPrintInstaller-small.svg" \
        -o "$work/icon-$size-16-colours.png"
    palette_image "$work/icon-$size-16-colours.png" "$work/icon-$size-4.png" -remap "$work/vga.png"
    images+=("$work/icon-$size-32.png" "$work/icon-$size-8.png" "$work/icon-$size-4.png")
done
icotool -c -o "$res/BrovalinPrintInstaller.ico" --raw="$work/icon-256.png" "${images[@]}"
icotool -l "$res/BrovalinPrintInstaller.ico"

# BMP3: the plain 40-byte header every Windows reads; no alpha, 96 dpi.
rsvg-convert "$res/banner.svg" -o "$work/banner.png"
convert "$work/banner.png" -background white -alpha remove -alpha off -type TrueColor \
    -units PixelsPerInch -density 96 "BMP3:$res/banner.bmp"
identify "$res/banner.bmp"
