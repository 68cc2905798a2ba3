#!/usr/bin/env python3
"""Draws the small PNG pictures of Velmora (page icons, help tool bar, program and tray icons).

Every picture is described as filled shapes on a canvas sampled 8 x 8 times per
pixel; the samples are averaged into RGBA pixels, so edges are smooth while
edges that sit on pixel boundaries stay sharp. A shape painted with `shape`
gets a darker rim of about one pixel on the inside of its outline, which gives
all icons the same flat, outlined look.

Usage: icons.py <repository root>
"""
import math
import struct
import sys
import zlib
from pathlib import Path

S = 8  # samples per pixel along each axis

# Palette shared by every icon.
OUT = (38, 52, 74)
BLUE = (61, 126, 219)
BLUE_L = (150, 196, 242)
BLUE_D = (33, 82, 160)
GREEN = (72, 176, 88)
GREEN_D = (30, 112, 50)
YELLOW = (255, 210, 60)
ORANGE_D = (176, 108, 14)
GOLD = (236, 180, 52)
GOLD_D = (150, 98, 18)
GREY = (150, 164, 182)
GREY_L = (218, 225, 234)
GREY_D = (96, 110, 130)
STEEL = (128, 146, 170)
WHITE = (252, 253, 255)
RED = (214, 72, 60)


# ---- shapes: predicates on a point (x, y) in pixel units, y pointing down ----

def rect(x0, y0, x1, y1, r=0.0):
    def inside(x, y):
        if not (x0 <= x <= x1 and y0 <= y <= y1):
            return False
        if r <= 0:
            return True
        cx = min(max(x, x0 + r), x1 - r)
        cy = min(max(y, y0 + r), y1 - r)
        return (x - cx) ** 2 + (y - cy) ** 2 <= r * r
    return inside


def circle(cx, cy, r):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def ellipse(cx, cy, rx, ry):
    return lambda x, y: ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2 <= 1.0


def polygon(points):
    def inside(x, y):
        result = False
        n = len(points)
        for i in range(n):
            (ax, ay), (bx, by) = points[i], points[(i + 1) % n]
            if (ay > y) != (by > y):
                if x < ax + (y - ay) * (bx - ax) / (by - ay):
                    result = not result
        return result
    return inside


def segment(a, b, width):
    (ax, ay), (bx, by) = a, b
    dx, dy = bx - ax, by - ay
    length2 = dx * dx + dy * dy
    half = width / 2.0

    def inside(x, y):
        t = ((x - ax) * dx + (y - ay) * dy) / length2 if length2 else 0.0
        t = min(max(t, 0.0), 1.0)
        px, py = ax + t * dx, ay + t * dy
        return (x - px) ** 2 + (y - py) ** 2 <= half * half
    return inside


def polyline(points, width):
    return union(*[segment(points[i], points[i + 1], width) for i in range(len(points) - 1)])


def arc(cx, cy, r, width, start, end):
    """Ring of the given width; angles in degrees, clockwise on screen, start < end."""
    def inside(x, y):
        d = math.hypot(x - cx, y - cy)
        if abs(d - r) > width / 2.0:
            return False
        a = math.degrees(math.atan2(y - cy, x - cx))
        while a < start:
            a += 360.0
        return a <= end
    return inside


def gear(cx, cy, body, tip, teeth, half_width):
    step = 2 * math.pi / teeth

    def inside(x, y):
        d = math.hypot(x - cx, y - cy)
        if d <= body:
            return True
        if d > tip:
            return False
        a = math.atan2(y - cy, x - cx)
        off = (a + step / 2) % step - step / 2
        return d * abs(math.sin(off)) <= half_width
    return inside


def union(*shapes):
    return lambda x, y: any(s(x, y) for s in shapes)


def minus(shape, *holes):
    return lambda x, y: shape(x, y) and not any(h(x, y) for h in holes)


def both(a, b):
    return lambda x, y: a(x, y) and b(x, y)


def mirrored(shape, size):
    return lambda x, y: shape(size - x, y)


# ---- canvas ----

class Canvas:
    """A square of `size` pixels on which shapes are given in units of a
    `units`-pixel square (the size itself unless the picture is drawn at
    several sizes)."""

    def __init__(self, size, units=None):
        self.size = size
        self.scale = (units or size) / size
        self.n = size * S
        self.samples = [None] * (self.n * self.n)

    def mask(self, shape):
        n, k = self.n, self.scale
        return bytearray(1 if shape((i % n + 0.5) / S * k, (i // n + 0.5) / S * k) else 0
                         for i in range(n * n))

    def fill(self, shape, colour):
        m = shape if isinstance(shape, bytearray) else self.mask(shape)
        for i, inside in enumerate(m):
            if inside:
                self.samples[i] = colour
        return m

    def shape(self, shape, fill, edge, width=1.0):
        """Fills the shape and paints a rim of `width` pixels inside its outline.
        Returns the mask of the inner part, for painting details on it."""
        m = self.mask(shape)
        n = self.n
        rim = bytearray(n * n)
        radius = width * S
        reach = int(radius)
        disk = [(dx, dy) for dy in range(-reach, reach + 1) for dx in range(-reach, reach + 1)
                if dx * dx + dy * dy <= radius * radius]
        for i, inside in enumerate(m):
            if not inside:
                continue
            x, y = i % n, i // n
            border = (x == 0 or y == 0 or x == n - 1 or y == n - 1 or
                      not m[i - 1] or not m[i + 1] or not m[i - n] or not m[i + n])
            if not border:
                continue
            for dx, dy in disk:
                px, py = x + dx, y + dy
                if 0 <= px < n and 0 <= py < n and m[py * n + px]:
                    rim[py * n + px] = 1
        core = bytearray(a and not b for a, b in zip(m, rim))
        self.fill(rim, edge)
        self.fill(core, fill)
        return core

    def clear(self, shape):
        for i, inside in enumerate(self.mask(shape)):
            if inside:
                self.samples[i] = None

    def pixels(self):
        n, size = self.n, self.size
        out = []
        for py in range(size):
            row = []
            for px in range(size):
                r = g = b = count = 0
                for sy in range(S):
                    base = (py * S + sy) * n + px * S
                    for c in self.samples[base:base + S]:
                        if c is not None:
                            r += c[0]; g += c[1]; b += c[2]; count += 1
                if count:
                    row.append((round(r / count), round(g / count), round(b / count),
                                round(255 * count / (S * S))))
                else:
                    row.append((0, 0, 0, 0))
            out.append(row)
        return out

    def save(self, path):
        rows = self.pixels()
        raw = b"".join(b"\x00" + bytes(v for p in row for v in p) for row in rows)

        def chunk(kind, data):
            return (struct.pack(">I", len(data)) + kind + data +
                    struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))

        png = (b"\x89PNG\r\n\x1a\n" +
               chunk(b"IHDR", struct.pack(">IIBBBBB", self.size, self.size, 8, 6, 0, 0, 0)) +
               chunk(b"IDAT", zlib.compress(raw, 9)) +
               chunk(b"IEND", b""))
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_bytes(png)


# ---- the 16 x 16 page icons ----

def system(c):
    c.shape(rect(1, 1, 15, 11.5, 1), GREY_L, OUT)
    c.fill(rect(3, 3, 13, 9.5), BLUE)
    c.fill(both(rect(3, 3, 13, 9.5), polygon([(3, 3), (11, 3), (3, 8)])), BLUE_L)
    c.fill(rect(7, 11.5, 9, 13), GREY_D)
    c.fill(rect(4, 13, 12, 15, 0.8), OUT)


def network(c):
    face = c.shape(circle(8, 8, 7.2), BLUE, BLUE_D)
    lines = union(minus(ellipse(8, 8, 3.2, 6.6), ellipse(8, 8, 2.2, 5.6)),
                  rect(7.5, 0, 8.5, 16), rect(0, 7.5, 16, 8.5),
                  rect(0, 4.1, 16, 4.9), rect(0, 11.1, 16, 11.9))
    c.fill(bytearray(a and b for a, b in zip(face, c.mask(lines))), BLUE_L)


def spare(c):
    c.shape(minus(gear(8, 8, 5.2, 7.6, 8, 1.45), circle(8, 8, 2.3)), GREY, OUT)


def settings(c):
    for track_y, knob_x in ((2, 9), (7, 3), (12, 7)):
        c.fill(rect(1, track_y, knob_x, track_y + 2, 0.5), BLUE)
        c.fill(rect(knob_x, track_y, 15, track_y + 2, 0.5), GREY)
        c.shape(rect(knob_x, track_y - 1, knob_x + 4, track_y + 3, 0.6), WHITE, OUT)


def speed(c):
    c.shape(polygon([(7, 0.5), (12.5, 0.5), (9.5, 5.8), (13.5, 5.8), (5, 15.6),
                     (6.8, 8.6), (3, 8.6)]), YELLOW, ORANGE_D)


def utilities(c):
    head = (10.6, 5.4)
    u = (1 / math.sqrt(2), -1 / math.sqrt(2))  # towards the top right
    v = (-u[1], u[0])
    jaw = polygon([(head[0] + v[0] * s * 1.7 + u[0] * t, head[1] + v[1] * s * 1.7 + u[1] * t)
                   for s, t in ((-1, -0.4), (1, -0.4), (1, 8), (-1, 8))])
    body = union(circle(head[0], head[1], 4.6), segment((3.2, 12.8), head, 3.6))
    c.shape(minus(body, jaw), GREY, OUT)


def safety(c):
    def shield(x, y):
        if y < 1 or y > 15.4:
            return False
        half = 6.2 if y < 7 else 6.2 * (1 - ((y - 7) / 8.6) ** 2)
        top_corner = y < 2.2 and abs(x - 8) > half - (2.2 - y)
        return abs(x - 8) <= half and not top_corner
    core = c.shape(shield, BLUE, BLUE_D)
    c.fill(bytearray(a and b for a, b in zip(core, c.mask(rect(0, 0, 8, 16)))), BLUE_L)


def clock(c, cx, cy, r, hand, edge_width=1.0, ticks=True):
    c.shape(circle(cx, cy, r), WHITE, BLUE_D, edge_width)
    if ticks:
        for dx, dy in ((0, -1), (1, 0), (0, 1), (-1, 0)):
            px, py = cx + dx * (r - 2.1), cy + dy * (r - 2.1)
            c.fill(circle(px, py, 0.6), GREY)
    c.fill(segment((cx, cy), (cx, cy - r + 2.2), hand), OUT)
    c.fill(segment((cx, cy), (cx + r - 2.8, cy), hand), OUT)
    c.fill(circle(cx, cy, hand * 0.75), RED)


def history(c):
    clock(c, 8, 8, 7.3, 1.3)


def history_list(c):
    c.shape(rect(1, 1, 12, 15, 0.6), WHITE, GREY_D)
    for y, x1 in ((3, 10), (5, 10), (7, 8), (9, 6), (11, 6)):
        c.fill(rect(3, y, x1, y + 1), BLUE_L if y % 4 == 1 else GREY)
    clock(c, 11.3, 11.3, 4.7, 1.0, 0.9, ticks=False)


def context_help(c):
    c.shape(polygon([(1, 1), (1, 12.5), (3.8, 10), (5.6, 14), (7.4, 13.2), (5.6, 9.3),
                     (9, 9.3)]), WHITE, OUT, 0.9)
    c.fill(arc(12, 4.6, 2.3, 1.9, 180, 415), BLUE_D)
    c.fill(segment((12.4, 6.8), (12.1, 9.3), 1.9), BLUE_D)
    c.fill(circle(12.1, 12.6, 1.15), BLUE_D)


def apply(c):
    c.shape(polyline([(2.4, 8.4), (6.2, 12.2), (13.6, 3.8)], 3.8), GREEN, GREEN_D, 0.9)


def reset(c):
    cx, cy, r, w = 8, 8.6, 5, 3.2
    end = 245.0
    a = math.radians(end)
    ex, ey = cx + r * math.cos(a), cy + r * math.sin(a)
    tx, ty = -math.sin(a), math.cos(a)          # clockwise tangent
    nx, ny = math.cos(a), math.sin(a)           # outwards
    head = polygon([(ex + nx * 3.3, ey + ny * 3.3), (ex - nx * 3.3, ey - ny * 3.3),
                    (ex + tx * 4.2, ey + ty * 4.2)])
    arrow = union(arc(cx, cy, r, w, -25, end), head)
    c.shape(mirrored(arrow, 16), BLUE, BLUE_D, 0.85)


def book(c, x0, y0, x1, y1, label):
    c.shape(rect(x0, y0, x1, y1, 0.8), BLUE, OUT)
    c.fill(rect(x0 + 1, y0 + 1, x0 + 2.5, y1 - 1), BLUE_D)
    c.fill(rect(x0 + 2.5, y1 - 3, x1 - 1, y1 - 1), WHITE)
    c.fill(rect(x0 + 2.5, y1 - 2, x1 - 1, y1 - 1.7), GREY_L)
    c.fill(rect(label[0], label[1], label[2], label[3]), GOLD)


def help_book(c):
    book(c, 2, 1, 14, 15, (6.5, 4, 11.5, 6))


def security(c):
    c.shape(union(arc(8, 6.4, 3.5, 2.1, 180, 360), rect(3.45, 6.4, 5.55, 9),
                  rect(10.45, 6.4, 12.55, 9)), GREY_L, GREY_D, 0.8)
    c.shape(rect(2.5, 7.5, 13.5, 15.2, 1.2), GOLD, GOLD_D)
    c.fill(union(circle(8, 10.6, 1.35), rect(7.35, 10.6, 8.65, 13.3)), OUT)


def eye(c):
    lens = both(circle(8, 12, 8.5), circle(8, 4, 8.5))
    white = c.shape(lens, WHITE, OUT)
    iris = c.mask(circle(8, 8, 3.7))
    c.fill(bytearray(a and b for a, b in zip(white, iris)), BLUE_D)
    c.fill(bytearray(a and b for a, b in zip(white, c.mask(circle(8, 8, 2.9)))), BLUE)
    c.fill(circle(8, 8, 1.5), OUT)
    c.fill(circle(9.3, 6.7, 0.9), WHITE)


# ---- the help viewer's 24 x 24 tool bar ----

ARROW = polygon([(1.8, 12), (11, 2.8), (11, 7.6), (21.5, 7.6), (21.5, 16.4), (11, 16.4),
                 (11, 21.2)])
# The lit upper half of the arrow.
ARROW_LIGHT = both(polygon([(3.6, 12), (10, 5.6), (10, 8.6), (20.5, 8.6), (20.5, 11)]),
                   rect(0, 0, 24, 11.2))
GREEN_L = (128, 204, 136)


def back(c):
    c.shape(ARROW, GREEN, GREEN_D, 1.1)
    c.fill(ARROW_LIGHT, GREEN_L)


def next_(c):
    c.shape(mirrored(ARROW, 24), GREEN, GREEN_D, 1.1)
    c.fill(mirrored(ARROW_LIGHT, 24), GREEN_L)


def content(c):
    c.shape(rect(1, 5, 23, 21, 1.2), BLUE, OUT)
    c.shape(polygon([(2.5, 3.5), (11.6, 5), (11.6, 19.4), (2.5, 18)]), WHITE, GREY_D, 0.9)
    c.shape(polygon([(21.5, 3.5), (12.4, 5), (12.4, 19.4), (21.5, 18)]), WHITE, GREY_D, 0.9)
    slope = 1.5 / 9.1  # the pages rise towards their outer edges
    for i in range(4):
        y = 7.4 + i * 2.6
        for x_out, x_in in ((4.4, 10), (19.6, 14)):
            y_out = y - slope * abs(x_in - x_out)
            c.fill(polygon([(x_out, y_out), (x_in, y), (x_in, y + 1), (x_out, y_out + 1)]),
                   BLUE_L if i == 0 else GREY)


# ---- the program's window icon, drawn on a 16-unit grid at each size ----

def program(c):
    pixel = c.scale  # one pixel in units
    face = rect(0.5, 0.5, 15.5, 15.5, 3.2)
    c.shape(face, GREEN, GREEN_D, 1.0)
    c.fill(both(face, polygon([(0.5 + pixel, 0.5 + pixel), (15.5 - pixel, 0.5 + pixel),
                               (0.5 + pixel, 9)])), GREEN_L)
    c.fill(polyline([(3.2, 3.6), (7, 11.6), (10.8, 3.6)], 2.5), WHITE)
    # At 16 pixels a full-pixel rim would swallow the gear's small teeth.
    c.shape(minus(gear(11.8, 11.8, 2.6, 3.9, 7, 0.8), circle(11.8, 11.8, 1.1)), GOLD, GOLD_D,
            0.8 if c.size > 16 else 0.45)


PROGRAM_ICON_SIZES = (16, 32, 48)


# ---- the launcher's notification icon ----

def tray(c):
    c.shape(rect(0.5, 0.5, 15.5, 15.5, 3.2), BLUE, BLUE_D)
    c.fill(both(rect(0.5, 0.5, 15.5, 15.5, 3.2), polygon([(1.4, 1.4), (14.6, 1.4), (1.4, 9)])),
           (88, 148, 230))
    c.fill(polyline([(4.1, 4.2), (8, 12), (11.9, 4.2)], 2.5), WHITE)


PAGE_ICONS = [system, network, spare, settings, speed, utilities, safety, history,
              history_list, context_help, apply, reset, help_book, security, eye]


def main():
    root = Path(sys.argv[1] if len(sys.argv) > 1 else ".")
    jobs = [(root / f"app/pictures/images16/{i:02d}.png", 16, f) for i, f in enumerate(PAGE_ICONS)]
    jobs += [(root / "app/pictures/help/back.png", 24, back),
             (root / "app/pictures/help/next.png", 24, next_),
             (root / "app/pictures/help/content.png", 24, content),
             (root / "tray/pictures/tray.png", 16, tray)]
    jobs += [(root / f"app/pictures/program/{size}.png", size, program) for size in PROGRAM_ICON_SIZES]
    only = set(sys.argv[2:])
    for path, size, draw in jobs:
        if only and path.stem not in only:
            continue
        canvas = Canvas(size, 16 if draw is program else None)
        draw(canvas)
        canvas.save(path)


if __name__ == "__main__":
    main()
