#!/usr/bin/env python3
"""Draws the installer's two pictures from code and writes them as resource files.

    app/res/BrovalinPrintInstaller.ico  icon 128: 48, 32, 24, 16 px at 4, 8 and 32 bpp, plus 256 px as PNG
    app/res/banner.bmp                  bitmap 129: the 140 x 308 side banner of every dialog

Only the standard library is used, so anyone can rebuild the pictures and review a change to them like
source. The output is deterministic: running the script twice gives the same bytes.

Shapes are signed distance functions in pixel units (negative inside). Edges are anti-aliased by
supersampling only the pixels an edge passes through, which keeps pure Python fast enough.
"""

import math
import os
import struct
import sys
import zlib

REPO = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
ICON_PATH = os.path.join(REPO, "app", "res", "BrovalinPrintInstaller.ico")
BANNER_PATH = os.path.join(REPO, "app", "res", "banner.bmp")

ICON_SIZES = (48, 32, 24, 16)
ICON_DEPTHS = (32, 8, 4)
BANNER_SIZE = (140, 308)
PIXELS_PER_METRE = 3780  # 96 dpi

# The classic Windows 16-colour palette, in its index order.
VGA_PALETTE = (
    (0x00, 0x00, 0x00), (0x80, 0x00, 0x00), (0x00, 0x80, 0x00), (0x80, 0x80, 0x00),
    (0x00, 0x00, 0x80), (0x80, 0x00, 0x80), (0x00, 0x80, 0x80), (0xC0, 0xC0, 0xC0),
    (0x80, 0x80, 0x80), (0xFF, 0x00, 0x00), (0x00, 0xFF, 0x00), (0xFF, 0xFF, 0x00),
    (0x00, 0x00, 0xFF), (0xFF, 0x00, 0xFF), (0x00, 0xFF, 0xFF), (0xFF, 0xFF, 0xFF),
)
BLACK, TEAL, SILVER, GRAY, LIME, WHITE = 0, 6, 7, 8, 10, 15


def hex_colour(text, alpha=1.0):
    value = int(text.lstrip("#"), 16)
    return ((value >> 16) / 255.0, ((value >> 8) & 0xFF) / 255.0, (value & 0xFF) / 255.0, alpha)


# ---------------------------------------------------------------------------------------------------------
# Shapes


class Shape:
    """A signed distance function plus the box outside which it is certainly empty."""

    __slots__ = ("distance", "bounds")

    def __init__(self, distance, bounds):
        self.distance = distance
        self.bounds = bounds

    def grown(self, amount):
        distance = self.distance
        x0, y0, x1, y1 = self.bounds
        bounds = (x0 - amount, y0 - amount, x1 + amount, y1 + amount)
        return Shape(lambda x, y: distance(x, y) - amount, bounds)

    def ring(self, width):
        """A band of the given width just inside the outline."""
        distance = self.distance
        half = width / 2.0
        return Shape(lambda x, y: abs(distance(x, y) + half) - half, self.bounds)

    def __and__(self, other):
        a, b = self.distance, other.distance
        return Shape(lambda x, y: max(a(x, y), b(x, y)), box_intersection(self.bounds, other.bounds))

    def __sub__(self, other):
        a, b = self.distance, other.distance
        return Shape(lambda x, y: max(a(x, y), -b(x, y)), self.bounds)


def box_intersection(a, b):
    return (max(a[0], b[0]), max(a[1], b[1]), min(a[2], b[2]), min(a[3], b[3]))


def box_distance(bounds, x, y):
    dx = max(bounds[0] - x, 0.0, x - bounds[2])
    dy = max(bounds[1] - y, 0.0, y - bounds[3])
    return math.hypot(dx, dy)


def union(shapes):
    """Skips every part whose box is farther away than the nearest part found so far."""
    parts = [(s.distance, s.bounds) for s in shapes]

    def distance(x, y):
        best = math.inf
        for part_distance, bounds in parts:
            if box_distance(bounds, x, y) < best:
                best = min(best, part_distance(x, y))
        return best

    boxes = [s.bounds for s in shapes]
    return Shape(distance, (min(b[0] for b in boxes), min(b[1] for b in boxes),
                            max(b[2] for b in boxes), max(b[3] for b in boxes)))


def rounded_rect(x0, y0, x1, y1, radius=0.0):
    radius = min(radius, (x1 - x0) / 2.0, (y1 - y0) / 2.0)
    cx, cy = (x0 + x1) / 2.0, (y0 + y1) / 2.0
    hx, hy = (x1 - x0) / 2.0 - radius, (y1 - y0) / 2.0 - radius

    def distance(x, y):
        qx = abs(x - cx) - hx
        qy = abs(y - cy) - hy
        return math.hypot(max(qx, 0.0), max(qy, 0.0)) + min(max(qx, qy), 0.0) - radius

    return Shape(distance, (x0, y0, x1, y1))


def circle(cx, cy, radius):
    bounds = (cx - radius, cy - radius, cx + radius, cy + radius)
    return Shape(lambda x, y: math.hypot(x - cx, y - cy) - radius, bounds)


def polygon(points):
    edges = [(points[i - 1], points[i]) for i in range(len(points))]

    def distance(x, y):
        nearest = math.inf
        inside = False
        for (ax, ay), (bx, by) in edges:
            ex, ey = bx - ax, by - ay
            wx, wy = x - ax, y - ay
            t = max(0.0, min(1.0, (wx * ex + wy * ey) / (ex * ex + ey * ey)))
            nearest = min(nearest, (wx - ex * t) ** 2 + (wy - ey * t) ** 2)
            if (ay > y) != (by > y) and x < ax + ex * (y - ay) / ey:
                inside = not inside
        return -math.sqrt(nearest) if inside else math.sqrt(nearest)

    xs, ys = [p[0] for p in points], [p[1] for p in points]
    return Shape(distance, (min(xs), min(ys), max(xs), max(ys)))


def segment(ax, ay, bx, by, radius):
    ex, ey = bx - ax, by - ay
    length2 = ex * ex + ey * ey

    def distance(x, y):
        wx, wy = x - ax, y - ay
        t = 0.0 if length2 == 0.0 else max(0.0, min(1.0, (wx * ex + wy * ey) / length2))
        return math.hypot(wx - ex * t, wy - ey * t) - radius

    bounds = (min(ax, bx) - radius, min(ay, by) - radius, max(ax, bx) + radius, max(ay, by) + radius)
    return Shape(distance, bounds)


def strokes(polylines, width):
    """Round-capped strokes, the way a pen would draw them."""
    radius = width / 2.0
    pieces = []
    for line in polylines:
        if len(line) == 1:
            line = line * 2
        for (ax, ay), (bx, by) in zip(line, line[1:]):
            pieces.append(segment(ax, ay, bx, by, radius))
    return union(pieces)


# ---------------------------------------------------------------------------------------------------------
# Paints: a colour (r, g, b, a in 0..1) or a function of the pixel position returning one.


def linear_gradient(x0, y0, x1, y1, stops):
    """stops: (position 0..1, colour) in increasing position."""
    dx, dy = x1 - x0, y1 - y0
    length2 = dx * dx + dy * dy

    def paint(x, y):
        t = max(0.0, min(1.0, ((x - x0) * dx + (y - y0) * dy) / length2))
        for (p0, c0), (p1, c1) in zip(stops, stops[1:]):
            if t <= p1:
                f = 0.0 if p1 == p0 else (t - p0) / (p1 - p0)
                return tuple(a + (b - a) * f for a, b in zip(c0, c1))
        return stops[-1][1]

    return paint


def vertical(y0, y1, top, bottom):
    return linear_gradient(0.0, y0, 0.0, y1, [(0.0, hex_colour(top)), (1.0, hex_colour(bottom))])


# ---------------------------------------------------------------------------------------------------------
# Canvas

SUPERSAMPLE = 4
SAMPLE_OFFSETS = [(i + 0.5) / SUPERSAMPLE - 0.5 for i in range(SUPERSAMPLE)]
SAMPLE_WEIGHT = 1.0 / (SUPERSAMPLE * SUPERSAMPLE)
EDGE_REACH = 0.75  # farther than this from an edge, a pixel is wholly in or out (half its diagonal is 0.707)


def coverage(distance, x, y, blur):
    d = distance(x, y)
    if blur > 0.0:
        t = max(0.0, min(1.0, 0.5 - d / (2.0 * blur)))
        return t * t * (3.0 - 2.0 * t)
    if d >= EDGE_REACH:
        return 0.0
    if d <= -EDGE_REACH:
        return 1.0
    inside = 0
    for oy in SAMPLE_OFFSETS:
        for ox in SAMPLE_OFFSETS:
            if distance(x + ox, y + oy) < 0.0:
                inside += 1
    return inside * SAMPLE_WEIGHT


class Canvas:
    """Premultiplied RGBA floats, row by row from the top."""

    def __init__(self, width, height, background=(0.0, 0.0, 0.0, 0.0)):
        self.width = width
        self.height = height
        r, g, b, a = background
        self.pixels = [r * a, g * a, b * a, a] * (width * height)

    def fill(self, shape, paint, opacity=1.0, blur=0.0, clip=None, hard=False):
        """hard: every pixel is either painted fully or left alone (for the 16-colour images)."""
        x0, y0, x1, y1 = shape.bounds
        if clip is not None:
            x0, y0, x1, y1 = box_intersection((x0, y0, x1, y1), clip.bounds)
        reach = blur + 1.0
        cols = range(max(0, int(math.floor(x0 - reach))), min(self.width, int(math.ceil(x1 + reach))))
        rows = range(max(0, int(math.floor(y0 - reach))), min(self.height, int(math.ceil(y1 + reach))))
        px = self.pixels
        for row in rows:
            cy = row + 0.5
            for col in cols:
                cx = col + 0.5
                cover = coverage(shape.distance, cx, cy, blur)
                if cover > 0.0 and clip is not None:
                    cover *= coverage(clip.distance, cx, cy, 0.0)
                if hard:
                    cover = 1.0 if cover >= 0.5 else 0.0
                if cover <= 0.0:
                    continue
                r, g, b, a = paint(cx, cy) if callable(paint) else paint
                a *= cover * opacity
                keep = 1.0 - a
                i = (row * self.width + col) * 4
                px[i] = r * a + px[i] * keep
                px[i + 1] = g * a + px[i + 1] * keep
                px[i + 2] = b * a + px[i + 2] * keep
                px[i + 3] = a + px[i + 3] * keep

    def straight_rgba(self):
        """Rows from the top of (r, g, b, a) byte tuples, alpha no longer premultiplied."""
        rows = []
        for row in range(self.height):
            line = []
            for col in range(self.width):
                i = (row * self.width + col) * 4
                a = self.pixels[i + 3]
                if a <= 0.0:
                    line.append((0, 0, 0, 0))
                    continue
                line.append(tuple(to_byte(self.pixels[i + k] / a) for k in range(3)) + (to_byte(a),))
            rows.append(line)
        return rows


def to_byte(value):
    return max(0, min(255, int(value * 255.0 + 0.5)))


class Layer:
    """One filled shape of a picture.

    vga: the 16-colour palette index this layer takes in the 4-bpp images, or None to leave it out there.
    soft: a shadow or glow, which only the images with an alpha channel can show.
    """

    def __init__(self, shape, paint, vga=None, opacity=1.0, blur=0.0, clip=None, soft=False):
        self.shape = shape
        self.paint = paint
        self.vga = vga
        self.opacity = opacity
        self.blur = blur
        self.clip = clip
        self.soft = soft


def render(layers, canvas, style="alpha"):
    """style: "alpha" draws everything; "opaque" leaves out soft layers; "vga" also paints in 16 colours."""
    for layer in layers:
        if layer.soft and style != "alpha":
            continue
        if style == "vga":
            if layer.vga is None:
                continue
            colour = tuple(c / 255.0 for c in VGA_PALETTE[layer.vga]) + (1.0,)
            canvas.fill(layer.shape, colour, clip=layer.clip, hard=True)
        else:
            canvas.fill(layer.shape, layer.paint, layer.opacity, layer.blur, layer.clip)


# ---------------------------------------------------------------------------------------------------------
# Lettering: a small monoline sans drawn with a round pen. Glyph coordinates are in cap heights, y down,
# cap line at 0, baseline at 1, x-height line at X. A stroke is a list of points and arcs.

X = 0.3


def arc(cx, cy, rx, ry, start, end):
    return ("arc", cx, cy, rx, ry, start, end)


GLYPHS = {
    "B": [[(0, 0), (0, 1)],
          [(0, 0), (0.34, 0), arc(0.34, 0.235, 0.235, 0.235, -90, 90), (0, 0.47)],
          [(0, 0.47), (0.38, 0.47), arc(0.38, 0.735, 0.265, 0.265, -90, 90), (0, 1)]],
    "P": [[(0, 0), (0, 1)],
          [(0, 0), (0.36, 0), arc(0.36, 0.26, 0.26, 0.26, -90, 90), (0, 0.52)]],
    "I": [[(0, 0), (0, 1)]],
    "a": [[arc(0.33, 0.65, 0.33, 0.35, 0, 360)], [(0.66, X), (0.66, 1)]],
    "e": [[(0.02, 0.66), (0.68, 0.66), arc(0.35, 0.65, 0.35, 0.35, 0, -310)]],
    "i": [[(0, X), (0, 1)], [(0, 0.06)]],
    "l": [[(0, -0.02), (0, 1)]],
    "n": [[(0, X), (0, 1)], [(0, 0.64), arc(0.3, 0.64, 0.3, 0.34, 180, 360), (0.6, 1)]],
    "o": [[arc(0.35, 0.65, 0.35, 0.35, 0, 360)]],
    "r": [[(0, X), (0, 1)], [arc(0.36, 0.68, 0.36, 0.38, 180, 270), (0.42, X)]],
    "s": [[arc(0.28, 0.475, 0.26, 0.175, -25, -270), arc(0.28, 0.825, 0.28, 0.175, -90, 155)]],
    "t": [[(0.14, 0.04), (0.14, 0.78), arc(0.36, 0.78, 0.22, 0.22, 180, 90), (0.42, 1)], [(0, X), (0.4, X)]],
    "v": [[(0, X), (0.31, 1), (0.62, X)]],
}
WORD_SPACE = 0.3


def glyph_polylines(char, scale, x, top):
    """The glyph's strokes as pixel polylines, and its ink width in pixels."""
    lines = []
    for stroke in GLYPHS[char]:
        points = []
        for item in stroke:
            if item[0] == "arc":
                _, cx, cy, rx, ry, start, end = item
                steps = max(6, int(abs(end - start) / 360.0 * 2 * math.pi * max(rx, ry) * scale))
                for k in range(steps + 1):
                    angle = math.radians(start + (end - start) * k / steps)
                    px = x + (cx + rx * math.cos(angle)) * scale
                    py = top + (cy + ry * math.sin(angle)) * scale
                    points.append((px, py))
            else:
                points.append((x + item[0] * scale, top + item[1] * scale))
        lines.append(points)
    xs = [p[0] for line in lines for p in line]
    return lines, max(xs) - x


def text_polylines(text, x, baseline, cap_height, pen, tracking):
    """Lays out one line of text from x; returns its polylines and its width in pixels."""
    top = baseline - cap_height
    lines = []
    cursor = x
    for char in text:
        if char == " ":
            cursor += WORD_SPACE * cap_height
            continue
        glyph, ink = glyph_polylines(char, cap_height, cursor, top)
        lines.extend(glyph)
        cursor += ink + pen + tracking * cap_height
    return lines, cursor - x - tracking * cap_height - pen


def text_shape(text, x, baseline, cap_height, pen, tracking=0.16):
    lines, _ = text_polylines(text, x, baseline, cap_height, pen, tracking)
    return strokes(lines, pen)


def text_width(text, cap_height, pen, tracking=0.16):
    return text_polylines(text, 0.0, cap_height, cap_height, pen, tracking)[1]


# ---------------------------------------------------------------------------------------------------------
# The printer: a thermal receipt printer seen from the front, a receipt standing out of its paper slot.
# Geometry is laid out on a 256-unit square and mapped onto the target; edges snap to whole pixels so
# that the small icons stay crisp.

OUTLINE = "#2F3B4A"
INK = "#7D8A99"
INK_DARK = "#34404E"
BARCODE = (  # widths of bars and gaps, alternating, in modules
    3, 1, 2, 1, 1, 3, 1, 2, 2, 1, 3, 1, 1, 2, 1, 1, 3, 2, 1, 1, 2, 3, 1, 2, 1, 1)


class Frame:
    """Maps design units (a 256 square) onto pixels at a given size and offset."""

    def __init__(self, size, left=0.0, top=0.0):
        self.unit = size / 256.0
        self.left = left
        self.top = top
        self.size = size

    def x(self, v):
        return math.floor(self.left + v * self.unit + 0.5)

    def y(self, v):
        return math.floor(self.top + v * self.unit + 0.5)

    def length(self, v, least=0.0):
        return max(least, v * self.unit)

    def rect(self, x0, y0, x1, y1, radius=0.0, least_radius=0.0):
        left, top, right, bottom = self.x(x0), self.y(y0), self.x(x1), self.y(y1)
        right = max(right, left + 1)
        bottom = max(bottom, top + 1)
        return rounded_rect(left, top, right, bottom, self.length(radius, least_radius))


def torn_edge(left, right, top, depth, teeth):
    """The zigzag top of a torn-off receipt, from left to right."""
    if teeth == 0:
        return [(left, top), (right, top)]
    step = (right - left) / (2 * teeth)
    return [(left + k * step, top + (depth if k % 2 else 0.0)) for k in range(2 * teeth + 1)]


def receipt_lines(size, paper_top):
    """Printed rows as (x0, y0, x1, y1, dark) in design units; small icons get a few fixed, bolder rows."""
    if size < 20:
        return [(94, 52, 160, 68, True), (94, 84, 140, 100, False)]
    if size < 28:
        return [(96, 50, 160, 61, True), (96, 72, 150, 82, False), (96, 94, 136, 104, False)]
    if size < 40:
        return [(100, 48, 156, 56, True), (94, 66, 146, 74, False), (94, 82, 160, 90, False),
                (94, 98, 132, 106, False)]
    rows = [(104, paper_top + 18, 152, paper_top + 26, True)]
    last_row_end = 92 if size >= 64 else 108  # big images keep room for the barcode
    lengths = (44, 34, 50, 28, 40, 46, 30)
    y = paper_top + 36
    while y + 5 <= last_row_end or len(rows) < 7:
        rows.append((88, y, 88 + lengths[len(rows) // 2 % len(lengths)], y + 5, False))
        rows.append((156, y, 168, y + 5, False))
        y += 11
    return rows


def printer_layers(frame, paper_top=26.0):
    """The printer drawn into frame; paper_top is where the receipt's torn edge starts (design units)."""
    outline = frame.length(3.0, 1.0)
    return body_layers(frame, outline) + lamp_layers(frame) + receipt_layers(frame, outline, paper_top)


def body_layers(f, outline):
    """Contact shadow, outlined body, light lid with its parting line, and the brand-coloured front band."""
    size = f.size
    detailed = size >= 64
    layers = []
    if size >= 28:
        layers.append(Layer(f.rect(30, 204, 226, 236, 16), hex_colour("#000000", 0.45),
                            blur=f.length(7.0, 1.0), soft=True))
    body = f.rect(20, 102, 236, 222, 30, 2.0)
    lid_line = 158
    band_top = 180
    layers.append(Layer(body.grown(outline), hex_colour(OUTLINE), vga=BLACK))
    layers.append(Layer(body, vertical(f.y(102), f.y(222), "#E9EDF2", "#C2CAD4"), vga=SILVER))
    lid = body & f.rect(0, 0, 256, lid_line)
    layers.append(Layer(lid, vertical(f.y(102), f.y(lid_line), "#FFFFFF", "#EEF2F6"), vga=WHITE))
    if detailed:
        layers.append(Layer(body.ring(f.length(3.0)) & f.rect(0, 0, 256, 140), hex_colour("#FFFFFF", 0.9)))
        layers.append(Layer(body & f.rect(0, lid_line, 256, lid_line + 3), hex_colour("#9AA6B4")))
        layers.append(Layer(body & f.rect(0, lid_line + 3, 256, lid_line + 6), hex_colour("#FFFFFF", 0.7)))
    elif size >= 28:
        layers.append(Layer(body & f.rect(0, lid_line, 256, lid_line + 1), hex_colour("#A3AEBB"), vga=GRAY))
    band = body & f.rect(0, band_top, 256, 256)
    brand = linear_gradient(f.x(20), 0, f.x(236), 0,
                            [(0.0, hex_colour("#0F4C81")), (1.0, hex_colour("#0E8F92"))])
    layers.append(Layer(band, brand, vga=TEAL))
    if detailed:
        layers.append(Layer(band & f.rect(0, band_top, 256, band_top + 3), hex_colour("#FFFFFF", 0.35)))
        feed_button = circle(f.x(172), f.y(201), f.length(10.0))
        layers.append(Layer(feed_button.grown(f.length(2.0)), hex_colour("#0A2F52", 0.6)))
        layers.append(Layer(feed_button, vertical(f.y(191), f.y(211), "#F4F7FA", "#B9C4D0")))
    return layers


def lamp_layers(f):
    """The green status light: a round lamp on big images, a block of whole pixels on small ones."""
    size = f.size
    if size >= 64:
        lamp = circle(f.x(204), f.y(201), f.length(9.0))
        glow = circle(f.x(204), f.y(201), f.length(20.0))
    else:
        side = 1 if size < 20 else 2
        left, top = f.x(204) - 1 - side // 2, f.y(201) - side // 2
        lamp = rounded_rect(left, top, left + side, top + side)
        glow = lamp.grown(1.0)
    layers = []
    if size >= 28:
        layers.append(Layer(glow, hex_colour("#5CFFA0", 0.5), blur=f.length(8.0, 0.6), soft=True))
    layers.append(Layer(lamp, hex_colour("#3BE07A"), vga=LIME))
    if size >= 64:
        sparkle = circle(f.x(204) - f.length(3.0), f.y(201) - f.length(3.0), f.length(3.0))
        layers.append(Layer(sparkle, hex_colour("#FFFFFF", 0.8)))
    return layers


def receipt_layers(f, outline, paper_top):
    """The paper slot and the printed receipt standing out of it, its foot hidden in the slot."""
    size = f.size
    layers = []
    slot = f.rect(52, 118, 204, 136, 9, 0.5)
    layers.append(Layer(slot, vertical(f.y(118), f.y(136), "#11171F", "#3A4554"), vga=BLACK))
    paper_left, paper_right = f.x(72), f.x(184)
    paper_bottom = f.y(127)
    teeth = 0 if size < 20 else 3 if size < 28 else 5 if size < 40 else 7 if size < 64 else 9
    edge = torn_edge(paper_left, paper_right, f.y(paper_top), f.length(8.0, 1.0), teeth)
    paper = polygon([(paper_left, paper_bottom)] + edge + [(paper_right, paper_bottom)])
    layers.append(Layer(paper.grown(outline), hex_colour(OUTLINE), vga=BLACK))
    layers.append(Layer(paper, vertical(f.y(paper_top), paper_bottom, "#FFFFFF", "#E3E9EF"), vga=WHITE))
    for x0, y0, x1, y1, dark in receipt_lines(size, paper_top):
        layers.append(Layer(f.rect(x0, y0, x1, y1, 2.5), hex_colour(INK_DARK if dark else INK),
                            vga=BLACK if dark else GRAY))
    if size >= 64:
        module = 80.0 / sum(BARCODE)
        x = 88.0
        bars = []
        for k, width in enumerate(BARCODE):
            if k % 2 == 0:
                bars.append(rounded_rect(f.left + x * f.unit, f.y(96), f.left + (x + width * module) * f.unit,
                                         f.y(110)))
            x += width * module
        layers.append(Layer(union(bars), hex_colour(INK_DARK), vga=BLACK))
    return layers


# ---------------------------------------------------------------------------------------------------------
# The icon images


def icon_pixels(size, depth):
    """Rows from the top of straight RGBA byte tuples; palette images have only alpha 0 or 255."""
    canvas = Canvas(size, size)
    style = {32: "alpha", 8: "opaque", 4: "vga"}[depth]
    render(printer_layers(Frame(size)), canvas, style)
    rows = canvas.straight_rgba()
    if depth == 32:
        return rows
    return [[(r, g, b, 255) if a >= 128 else (0, 0, 0, 0) for r, g, b, a in line] for line in rows]


def median_cut(colours, count):
    """A palette of at most count colours for a {colour: pixels} histogram, by splitting the fullest box."""
    boxes = [sorted(colours.items())]
    while len(boxes) < count:
        best, best_score, best_axis = None, 0, 0
        for index, box in enumerate(boxes):
            if len(box) < 2:
                continue
            for axis in range(3):
                values = [c[axis] for c, _ in box]
                score = (max(values) - min(values)) * sum(n for _, n in box)
                if score > best_score:
                    best, best_score, best_axis = index, score, axis
        if best is None:
            break
        box = sorted(boxes.pop(best), key=lambda item: (item[0][best_axis], item[0]))
        half = sum(n for _, n in box) / 2.0
        running = 0
        for cut, (_, n) in enumerate(box):
            running += n
            if running >= half:
                break
        cut = max(1, min(len(box) - 1, cut + 1))
        boxes[best:best] = [box[:cut], box[cut:]]
    palette = []
    for box in boxes:
        total = sum(n for _, n in box)
        palette.append(tuple(int(sum(c[k] * n for c, n in box) / total + 0.5) for k in range(3)))
    return palette


def nearest_index(palette, colour, cache):
    if colour not in cache:
        r, g, b = colour
        cache[colour] = min(range(len(palette)), key=lambda i: (
            2 * (palette[i][0] - r) ** 2 + 4 * (palette[i][1] - g) ** 2 + 3 * (palette[i][2] - b) ** 2, i))
    return cache[colour]


def palette_image(rows, palette):
    """Index rows for an opaque-or-clear image; clear pixels take index 0, which must be black."""
    assert palette[0] == (0, 0, 0)
    cache = {}
    return [[nearest_index(palette, (r, g, b), cache) if a else 0 for r, g, b, a in line] for line in rows]


def adaptive_palette(rows):
    """Black first (clear pixels need it), then up to 255 colours fitted to the image."""
    histogram = {}
    for line in rows:
        for r, g, b, a in line:
            if a:
                histogram[(r, g, b)] = histogram.get((r, g, b), 0) + 1
    histogram.pop((0, 0, 0), None)
    colours = sorted(set(median_cut(histogram, 255)), key=lambda c: (c[0] * 3 + c[1] * 6 + c[2], c))
    return [(0, 0, 0)] + colours + [(0, 0, 0)] * (255 - len(colours))


# ---------------------------------------------------------------------------------------------------------
# File formats


def bottom_up_rows(rows, pack):
    """Packs each row with pack(row) and pads it to 4 bytes, bottom row first, as DIBs store them."""
    out = bytearray()
    for line in reversed(rows):
        data = pack(line)
        out += data + bytes(-len(data) % 4)
    return bytes(out)


def pack_bits(values, bits):
    out = bytearray()
    per_byte = 8 // bits
    for start in range(0, len(values), per_byte):
        chunk = values[start:start + per_byte]
        byte = 0
        for k, value in enumerate(chunk):
            byte |= value << (8 - bits * (k + 1))
        out.append(byte)
    return bytes(out)


def icon_dib(rows, depth):
    """An icon image as a DIB: header with doubled height, palette, colour (XOR) rows, then the AND mask."""
    size = len(rows)
    if depth == 32:
        palette = []
        colour = bottom_up_rows(rows, lambda line: bytes(v for r, g, b, a in line for v in (b, g, r, a)))
    else:
        palette = list(VGA_PALETTE) if depth == 4 else adaptive_palette(rows)
        indices = palette_image(rows, palette)
        colour = bottom_up_rows(indices, lambda line: pack_bits(line, depth))
    mask = bottom_up_rows(rows, lambda line: pack_bits([1 if a == 0 else 0 for _, _, _, a in line], 1))
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, depth, 0, len(colour) + len(mask), 0, 0,
                         len(palette), 0)
    quads = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in palette)
    return header + quads + colour + mask


def png_chunk(kind, data):
    crc = zlib.crc32(kind + data) & 0xFFFFFFFF
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", crc)


def paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def png_filtered_row(line, previous, bpp):
    """Picks the filter with the smallest sum of signed residues, the usual heuristic."""
    candidates = []
    for kind in range(5):
        out = bytearray([kind])
        for i, value in enumerate(line):
            left = line[i - bpp] if i >= bpp else 0
            up = previous[i]
            corner = previous[i - bpp] if i >= bpp else 0
            predictor = (0, left, up, (left + up) // 2, paeth(left, up, corner))[kind]
            out.append((value - predictor) & 0xFF)
        candidates.append((sum(v if v < 128 else 256 - v for v in out[1:]), kind, out))
    return min(candidates)[2]


def encode_png(rows, best_filters=True):
    """RGBA rows from the top as an 8-bit RGBA PNG."""
    width, height = len(rows[0]), len(rows)
    raw = bytearray()
    previous = bytes(width * 4)
    for line in rows:
        data = bytes(v for pixel in line for v in pixel)
        raw += png_filtered_row(data, previous, 4) if best_filters else b"\0" + data
        previous = data
    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    compressed = zlib.compress(bytes(raw), 9)
    return (b"\x89PNG\r\n\x1a\n" + png_chunk(b"IHDR", header) + png_chunk(b"IDAT", compressed)
            + png_chunk(b"IEND", b""))


def encode_icon(images):
    """images: (size, depth, data) in directory order."""
    directory = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    body = b""
    for size, depth, data in images:
        directory += struct.pack("<BBBBHHII", size % 256, size % 256, 16 if depth == 4 else 0, 0, 1, depth,
                                 len(data), offset)
        offset += len(data)
        body += data
    return directory + body


def encode_bmp(rows):
    """RGB rows from the top as a 24-bit BI_RGB bitmap file."""
    pixels = bottom_up_rows(rows, lambda line: bytes(v for r, g, b in line for v in (b, g, r)))
    info = struct.pack("<IiiHHIIiiII", 40, len(rows[0]), len(rows), 1, 24, 0, len(pixels), PIXELS_PER_METRE,
                       PIXELS_PER_METRE, 0, 0)
    header = struct.pack("<2sIHHI", b"BM", 14 + len(info) + len(pixels), 0, 0, 14 + len(info))
    return header + info + pixels


def build_icon():
    images = [(256, 32, encode_png(icon_pixels(256, 32)))]
    for size in ICON_SIZES:
        for depth in ICON_DEPTHS:
            images.append((size, depth, icon_dib(icon_pixels(size, depth), depth)))
    return encode_icon(images)


# ---------------------------------------------------------------------------------------------------------
# The banner


def banner_layers(width, height):
    layers = [Layer(rounded_rect(0, 0, width, height),
                    linear_gradient(0, 0, width * 0.6, height,
                                    [(0.0, hex_colour("#0A2547")), (0.55, hex_colour("#0D4A78")),
                                     (1.0, hex_colour("#0C8388"))]))]
    # Faint rings from the lower right corner, and a glow where the printer stands.
    for radius in (70, 110, 150, 190, 230):
        ring = circle(width + 30, height + 10, radius).ring(1.2)
        layers.append(Layer(ring, hex_colour("#FFFFFF", 0.07)))
    layers.append(Layer(circle(width / 2, 196, 46), hex_colour("#7FE6FF", 0.22), blur=40, soft=True))

    left = 14
    layers.append(Layer(text_shape("Brovalin", left, 46, 19, 3.0, 0.15), hex_colour("#FFFFFF")))
    layers.append(Layer(text_shape("Printer Installer", left, 66, 9.5, 1.45, 0.2), hex_colour("#A9E7E4")))
    layers.append(Layer(rounded_rect(left, 78, left + 26, 81, 1.5), hex_colour("#3BE07A")))

    layers.extend(printer_layers(Frame(132, (width - 132) / 2.0, 150), paper_top=-40.0))
    return layers


def build_banner():
    width, height = BANNER_SIZE
    canvas = Canvas(width, height, background=(1.0, 1.0, 1.0, 1.0))
    render(banner_layers(width, height), canvas)
    return encode_bmp([[pixel[:3] for pixel in line] for line in canvas.straight_rgba()])


def main():
    os.makedirs(os.path.dirname(ICON_PATH), exist_ok=True)
    for path, data in ((ICON_PATH, build_icon()), (BANNER_PATH, build_banner())):
        with open(path, "wb") as out:
            out.write(data)
        print("wrote %s (%d bytes)" % (os.path.relpath(path, REPO), len(data)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
