#!/usr/bin/env python3
"""Reads the installer's pictures back and checks them against what the resource script needs.

Every icon image is decoded from the file itself (DIB or PNG), so a fault in the encoder shows up here
rather than as a blank icon on some Windows version. With --preview DIR it also writes enlarged PNG views
of what it decoded, for looking at the pictures.

Usage: check_art.py [--preview DIR]      exit status 0 when both files are valid
"""

import argparse
import os
import struct
import sys
import zlib

from make_art import BANNER_PATH, ICON_PATH, encode_png

EXPECTED_ICONS = [(256, 32)] + [(size, depth) for size in (48, 32, 24, 16) for depth in (32, 8, 4)]
BANNER_FORMAT = (140, 308, 24, 0, 3780, 3780)  # width, height, bits, compression, x and y pixels per metre


class Invalid(Exception):
    pass


def require(condition, message):
    if not condition:
        raise Invalid(message)


def row_bytes(width, bits):
    return (width * bits + 31) // 32 * 4


def decode_dib(data, size, depth):
    """RGBA rows from the top of an icon DIB, checking its header against the directory entry."""
    require(len(data) >= 40, "DIB shorter than its header")
    (header_size, width, height, planes, bits, compression, _, _, _, used, _) = struct.unpack_from(
        "<IiiHHIIiiII", data)
    require(header_size == 40, "DIB header size %d" % header_size)
    require((width, height) == (size, size * 2),
            "DIB is %dx%d, expected %dx%d" % (width, height, size, size * 2))
    require((planes, bits, compression) == (1, depth, 0), "DIB planes/bits/compression %d/%d/%d" % (
        planes, bits, compression))
    colours = (used or 1 << depth) if depth <= 8 else 0
    require(depth == 32 or colours == 1 << depth, "palette of %d colours at %d bpp" % (colours, depth))
    palette = [struct.unpack_from("<BBBB", data, 40 + 4 * k)[2::-1] for k in range(colours)]
    colour_at = 40 + 4 * colours
    mask_at = colour_at + row_bytes(size, depth) * size
    require(len(data) == mask_at + row_bytes(size, 1) * size, "DIB size does not match its rows")
    rows = []
    for row in range(size):
        line_at = colour_at + row_bytes(size, depth) * (size - 1 - row)
        mask_line = mask_at + row_bytes(size, 1) * (size - 1 - row)
        line = []
        for col in range(size):
            clear = data[mask_line + col // 8] >> (7 - col % 8) & 1
            if depth == 32:
                b, g, r, a = data[line_at + 4 * col:line_at + 4 * col + 4]
                require(not clear or a == 0, "AND mask hides a visible pixel")
            else:
                bit = col * depth
                index = data[line_at + bit // 8] >> (8 - depth - bit % 8) & ((1 << depth) - 1)
                r, g, b = palette[index]
                require(not clear or (r, g, b) == (0, 0, 0), "clear pixel with a non-black colour")
                a = 0 if clear else 255
            line.append((r, g, b, a))
        rows.append(line)
    return rows


def decode_png(data, size):
    """RGBA rows of an 8-bit RGBA PNG."""
    require(data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG")
    at, idat, header = 8, b"", None
    while at < len(data):
        length, kind = struct.unpack_from(">I4s", data, at)
        chunk = data[at + 8:at + 8 + length]
        (crc,) = struct.unpack_from(">I", data, at + 8 + length)
        require(zlib.crc32(kind + chunk) & 0xFFFFFFFF == crc, "PNG chunk %r has a bad CRC" % kind)
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", chunk)
        elif kind == b"IDAT":
            idat += chunk
        at += 12 + length
    require(header == (size, size, 8, 6, 0, 0, 0), "PNG header %r" % (header,))
    raw = zlib.decompress(idat)
    stride = size * 4
    require(len(raw) == (stride + 1) * size, "PNG data has the wrong length")
    rows, previous = [], bytearray(stride)
    for row in range(size):
        kind = raw[row * (stride + 1)]
        line = bytearray(raw[row * (stride + 1) + 1:(row + 1) * (stride + 1)])
        for i in range(stride):
            left = line[i - 4] if i >= 4 else 0
            up, corner = previous[i], previous[i - 4] if i >= 4 else 0
            if kind == 1:
                line[i] = (line[i] + left) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + up) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 0xFF
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                line[i] = (line[i] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 0xFF
            else:
                require(kind == 0, "PNG filter %d" % kind)
        rows.append([tuple(line[i:i + 4]) for i in range(0, stride, 4)])
        previous = line
    return rows


def read_icon(path):
    """The decoded images as {(size, depth): rows}, after checking the directory."""
    with open(path, "rb") as source:
        data = source.read()
    reserved, kind, count = struct.unpack_from("<HHH", data)
    require((reserved, kind) == (0, 1), "not an icon file")
    require(count == len(EXPECTED_ICONS), "%d images, expected %d" % (count, len(EXPECTED_ICONS)))
    images, spans = {}, []
    for k in range(count):
        entry = struct.unpack_from("<BBBBHHII", data, 6 + 16 * k)
        width, height, colours, zero, planes, bits, length, offset = entry
        size = width or 256
        require(width == height and zero == 0 and planes == 1, "entry %d has a bad size or planes" % k)
        require(colours == (16 if bits == 4 else 0), "entry %d colour count %d" % (k, colours))
        require(offset >= 6 + 16 * count and offset + length <= len(data),
                "entry %d lies outside the file" % k)
        spans.append((offset, offset + length))
        image = data[offset:offset + length]
        is_png = image[:4] == b"\x89PNG"
        require(is_png == (size == 256), "entry %d: only the 256 px image is PNG" % k)
        images[(size, bits)] = decode_png(image, size) if is_png else decode_dib(image, size, bits)
    require(sorted(images) == sorted(EXPECTED_ICONS), "images %s" % sorted(images))
    spans.sort()
    require(all(a[1] <= b[0] for a, b in zip(spans, spans[1:])), "images overlap")
    require(spans[-1][1] == len(data), "bytes after the last image")
    return images


def read_banner(path):
    with open(path, "rb") as source:
        data = source.read()
    magic, file_size, _, _, pixels_at = struct.unpack_from("<2sIHHI", data)
    require(magic == b"BM" and file_size == len(data), "not a bitmap file, or wrong size field")
    (header_size, width, height, planes, bits, compression, image_size, x_ppm, y_ppm, used,
     _) = struct.unpack_from("<IiiHHIIiiII", data, 14)
    require(header_size == 40 and planes == 1 and used == 0, "unexpected bitmap header")
    found = (width, height, bits, compression, x_ppm, y_ppm)
    require(found == BANNER_FORMAT, "banner is %r, expected %r" % (found, BANNER_FORMAT))
    stride = row_bytes(width, bits)
    require(pixels_at == 54 and image_size == stride * height == len(data) - pixels_at, "pixel data size")
    rows = []
    for row in range(height):
        at = pixels_at + stride * (height - 1 - row)
        rows.append([tuple(data[at + 3 * c:at + 3 * c + 3][::-1]) + (255,) for c in range(width)])
    return rows


# ---------------------------------------------------------------------------------------------------------
# Previews


def blank(width, height, colour):
    return [[colour] * width for _ in range(height)]


def paste(target, rows, left, top, zoom=1):
    """Draws rows over target, blending by alpha, each pixel as a zoom x zoom block."""
    for y, line in enumerate(rows):
        for x, (r, g, b, a) in enumerate(line):
            for dy in range(zoom):
                for dx in range(zoom):
                    tr, tg, tb, _ = target[top + y * zoom + dy][left + x * zoom + dx]
                    target[top + y * zoom + dy][left + x * zoom + dx] = (
                        (r * a + tr * (255 - a)) // 255, (g * a + tg * (255 - a)) // 255,
                        (b * a + tb * (255 - a)) // 255, 255)


def checkerboard(width, height, cell=8):
    dark, light = (204, 204, 204, 255), (250, 250, 250, 255)
    return [[dark if (x // cell + y // cell) % 2 else light for x in range(width)] for y in range(height)]


def write_previews(folder, images, banner):
    os.makedirs(folder, exist_ok=True)
    zoom, gap = 5, 12
    columns = [48, 32, 24, 16]
    width = gap + sum(s * zoom + gap for s in columns)
    backgrounds = [(255, 255, 255, 255), (212, 208, 200, 255), (58, 110, 165, 255), (32, 32, 32, 255)]
    height = gap + 3 * (48 * zoom + gap) + len(backgrounds) * (48 + gap)
    sheet = checkerboard(width, height)
    top = gap
    for depth in (32, 8, 4):
        left = gap
        for size in columns:
            paste(sheet, images[(size, depth)], left, top, zoom)
            left += size * zoom + gap
        top += 48 * zoom + gap
    # Actual size on desktop-like backgrounds, every depth side by side.
    for background in backgrounds:
        paste(sheet, blank(width, 48 + gap, background), 0, top)
        left = gap
        for depth in (32, 8, 4):
            for size in columns:
                paste(sheet, images[(size, depth)], left, top + gap // 2)
                left += size + 6
            left += gap
        top += 48 + gap
    big = checkerboard(256 * 2 + 3 * gap, 256 + 2 * gap)
    paste(big, images[(256, 32)], gap, gap)
    paste(big, blank(256 + gap, 256 + 2 * gap, (58, 110, 165, 255)), 256 + 2 * gap, 0)
    paste(big, images[(256, 32)], 256 + 2 * gap + gap // 2, gap)
    dialog = blank(140 * 3 + 3 * 7 + 220, 308 * 2 + 14, (212, 208, 200, 255))
    paste(dialog, banner, 7, 7, 2)
    paste(dialog, blank(220, 308 + 14, (240, 240, 240, 255)), 140 * 2 + 14, 0)
    paste(dialog, banner, 140 * 2 + 21, 7)
    for name, rows in (("icons.png", sheet), ("icon256.png", big), ("banner.png", dialog)):
        with open(os.path.join(folder, name), "wb") as out:
            out.write(encode_png(rows, best_filters=False))
        print("preview %s" % os.path.join(folder, name))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--preview", metavar="DIR", help="also write enlarged PNG views into DIR")
    args = parser.parse_args()
    try:
        images = read_icon(ICON_PATH)
        banner = read_banner(BANNER_PATH)
    except (Invalid, struct.error, zlib.error, OSError) as error:
        print("check_art: %s" % error, file=sys.stderr)
        return 1
    print("icon: %s" % ", ".join("%dpx/%dbpp" % key for key in sorted(images, reverse=True)))
    print("banner: %dx%d, 24 bpp, BI_RGB, 3780 px/m" % (len(banner[0]), len(banner)))
    if args.preview:
        write_previews(args.preview, images, banner)
    return 0


if __name__ == "__main__":
    sys.exit(main())
