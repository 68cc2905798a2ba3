#!/usr/bin/env python3
"""Draws the JPEG pictures of Velmora (the top-bar banner and the product pictures)
with ImageMagick's `convert`: each picture is a background plus a list of vector
drawing primitives (MVG), written to a baseline JPEG of quality 90.

Usage: photos.py <repository root>
"""
import math
import subprocess
import sys
from pathlib import Path

FONTS = "/usr/share/fonts/truetype/dejavu/"
SANS = FONTS + "DejaVuSans.ttf"
BOLD = FONTS + "DejaVuSans-Bold.ttf"


def pts(points):
    return " ".join(f"{x:.1f},{y:.1f}" for x, y in points)


def gear_points(cx, cy, body, tip, teeth, phase=0.0):
    """Outline of a gear: flat-topped teeth, a little narrower at the tip."""
    out = []
    step = 2 * math.pi / teeth
    for k in range(teeth):
        a = phase + k * step
        for frac, r in ((-0.30, body), (-0.17, tip), (0.17, tip), (0.30, body), (0.5, body)):
            out.append((cx + r * math.cos(a + frac * step), cy + r * math.sin(a + frac * step)))
    return out


def text(x, y, words, font, size, colour, shadow=None):
    words = words.replace("'", "\\'")
    out = []
    if shadow:
        out += [f"font '{font}'", f"font-size {size}", "stroke none",
                f"fill {shadow}", f"text {x + 1.5},{y + 1.5} '{words}'"]
    out += [f"font '{font}'", f"font-size {size}", "stroke none",
            f"fill {colour}", f"text {x},{y} '{words}'"]
    return out


def render(path, width, height, background, primitives):
    path.parent.mkdir(parents=True, exist_ok=True)
    subprocess.run(["convert", "-size", f"{width}x{height}", *background,
                    "-draw", "\n".join(primitives), "-strip", "-interlace", "none",
                    "-sampling-factor", "2x2", "-quality", "90", f"jpeg:{path}"], check=True)


def vertical(top, bottom):
    return [f"gradient:{top}-{bottom}"]


def horizontal(left, right, width, height):
    return ["-size", f"{height}x{width}", f"gradient:{left}-{right}", "-rotate", "-90",
            "-size", f"{width}x{height}"]


# ---- the main window's top bar ----

def banner(path):
    w, h = 1200, 33
    p = ["stroke-linecap round"]
    # Soft waves that grow stronger towards the right, where no text sits.
    for n, (amp, base, alpha) in enumerate(((5, 13, 0.16), (4, 21, 0.12), (3, 27, 0.10))):
        wave = [(x, base + amp * math.sin(x / (70 + 20 * n) + n)) for x in range(300, w + 1, 6)]
        p += ["fill none", f"stroke rgba(255,255,255,{alpha})", "stroke-width 2",
              f"polyline {pts(wave)}"]
    # A faint dot grid as texture.
    p += ["stroke none", "fill rgba(255,255,255,0.45)"]
    for x in range(6, w, 12):
        for y in range(5, h, 8):
            if (x // 12 + y // 8) % 2 == 0:
                p.append(f"circle {x},{y} {x + 0.8},{y}")
    p += ["fill #ffffff", f"rectangle 0,0 {w},0",
          "fill #8fb0d4", f"rectangle 0,{h - 1} {w},{h - 1}"]
    render(path, w, h, horizontal("#f5f9fd", "#b3cdea", w, h), p)


# ---- product pictures ----

def about(path):
    w, h = 300, 187
    p = ["stroke-linejoin round"]
    # Glow behind the gears.
    p += ["stroke none", "fill rgba(255,255,255,0.08)", "circle 66,78 66,144",
          "circle 112,133 112,177"]
    # Two meshing gears.
    for cx, cy, body, tip, teeth, phase, hub in ((66, 78, 40, 50, 12, 0.0, 15),
                                                  (112, 133, 22, 31, 8, 0.2, 8)):
        p += ["fill #e3ebf5", "stroke #8ea7c6", "stroke-width 2",
              f"polygon {pts(gear_points(cx, cy, body, tip, teeth, phase))}",
              "fill none", "stroke #b8c9de", "stroke-width 2",
              f"circle {cx},{cy} {cx + body - 8},{cy}",
              "fill #2d63ad", "stroke #8ea7c6", "stroke-width 2",
              f"circle {cx},{cy} {cx + hub},{cy}"]
    # A registry tree in a small window.
    p += ["fill rgba(255,255,255,0.94)", "stroke #9ab4d8", "stroke-width 1",
          "roundrectangle 160,14 292,114 5,5",
          "fill #d5e3f4", "stroke none", "roundrectangle 161,15 291,25 4,4",
          "rectangle 161,21 291,25"]
    for i, colour in enumerate(("#e86a5c", "#f2bf4a", "#67b96b")):
        p.append(f"fill {colour}")
        p.append(f"circle {268 + i * 8},20 {270.5 + i * 8},20")
    rows = (("HKEY_LOCAL_MACHINE", 0), ("SOFTWARE", 1), ("SYSTEM", 1),
            ("CurrentControlSet", 2), ("Control", 3))
    top, step = 40, 16
    p += ["stroke #9aaac0", "stroke-width 1", "stroke-dasharray 1 1", "fill none"]
    for i, (_, level) in enumerate(rows):
        if level == 0:
            continue
        parent = max(j for j in range(i) if rows[j][1] == level - 1)
        x = 171 + 11 * (level - 1)
        p.append(f"line {x},{top + parent * step + 3} {x},{top + i * step - 3}")
        p.append(f"line {x},{top + i * step - 3} {x + 5},{top + i * step - 3}")
    p.append("stroke-dasharray none")
    for i, (name, level) in enumerate(rows):
        x, y = 166 + 11 * level, top + i * step
        selected = i == len(rows) - 1
        if selected:
            p += ["stroke none", "fill #2f6fd0",
                  f"rectangle {x + 12},{y - 9} {x + 14 + 6 * len(name)},{y + 3}"]
        p += ["fill #f2c04a", "stroke #b8862a", "stroke-width 1",
              f"rectangle {x},{y - 7} {x + 10},{y + 1}",
              f"rectangle {x},{y - 8} {x + 4},{y - 7}"]
        p += text(x + 14, y, name, SANS, 9, "#ffffff" if selected else "#1c2f4a")
    p += text(160, 152, "Velmora", BOLD, 27, "#ffffff", shadow="#0b2552")
    p += text(162, 169, "Windows tuning utility", SANS, 10, "#d8e7fa")
    render(path, w, h, vertical("#2f6cbf", "#0f2e63"), p)


def bubble(x0, y0, x1, y1, tail, fill):
    tx, ty, dx = tail
    return [f"fill {fill}", "stroke #0c4f52", "stroke-width 1.5",
            f"roundrectangle {x0},{y0} {x1},{y1} 12,12",
            f"polygon {tx - 8},{ty} {tx + 8},{ty} {tx + dx},{ty + 14}",
            "stroke none", f"rectangle {tx - 7},{ty - 2} {tx + 7},{ty + 0.5}"]


def zoltforum(path):
    w, h = 500, 152
    p = ["stroke none", "fill rgba(255,255,255,0.07)",
         "circle 430,10 430,120", "circle 330,170 330,230"]
    p += bubble(22, 20, 138, 74, (60, 74, -14), "#ffffff")
    for i, length in enumerate((84, 70, 50)):
        p += ["fill #b7c9cc", f"roundrectangle 36,{32 + i * 12} {36 + length},{38 + i * 12} 3,3"]
    p += bubble(78, 62, 180, 112, (150, 112, 12), "#ffd36b")
    for i, length in enumerate((72, 56)):
        p += ["fill #b88a22", f"roundrectangle 92,{75 + i * 12} {92 + length},{81 + i * 12} 3,3"]
    p += bubble(18, 98, 72, 128, (34, 128, -8), "#c7f1e6")
    p += ["fill #1f7f78"] + [f"circle {32 + i * 13},113 {35 + i * 13},113" for i in range(3)]
    p += text(200, 80, "ZoltForum", BOLD, 46, "#ffffff", shadow="#0a4a4c")
    p += text(203, 110, "Your community on your own web site", SANS, 14, "#e4fbf4")
    render(path, w, h, horizontal("#0f6a70", "#43b89c", w, h), p)


def shield_path(cx, top, width, height):
    half = width / 2
    return (f"path 'M {cx - half},{top + 10} Q {cx - half / 2},{top + 6} {cx},{top} "
            f"Q {cx + half / 2},{top + 6} {cx + half},{top + 10} "
            f"L {cx + half},{top + height * 0.45} "
            f"C {cx + half},{top + height * 0.78} {cx + half * 0.35},{top + height * 0.92} "
            f"{cx},{top + height} "
            f"C {cx - half * 0.35},{top + height * 0.92} {cx - half},{top + height * 0.78} "
            f"{cx - half},{top + height * 0.45} Z'")


def zoltsecurity(path):
    w, h = 454, 217
    p = ["stroke-linejoin round"]
    # A web page in a browser window.
    p += ["stroke none", "fill rgba(0,0,0,0.25)", "roundrectangle 255,33 441,205 6,6",
          "fill #f4f7fb", "roundrectangle 250,28 436,200 6,6",
          "fill #d2dce8", "roundrectangle 250,28 436,48 6,6", "rectangle 250,42 436,48",
          "fill #ffffff", "stroke #b6c4d6", "stroke-width 1", "roundrectangle 290,33 428,43 4,4",
          "stroke none"]
    for i, colour in enumerate(("#e86a5c", "#f2bf4a", "#67b96b")):
        p += [f"fill {colour}", f"circle {260 + i * 9},38 {263 + i * 9},38"]
    p += ["fill #9fc2ea", "rectangle 300,58 424,96", "fill #6c9fd8",
          "polygon 300,96 330,72 352,90 372,78 424,96"]
    for i, length in enumerate((124, 110, 118, 90, 120, 70)):
        p += ["fill #c4cfdc", f"rectangle 300,{106 + i * 14} {300 + length},{111 + i * 14}"]
    # The shield that guards it, with a padlock.
    p += ["fill rgba(0,0,0,0.3)", shield_path(244, 76, 96, 116),
          "fill #2f9e5a", "stroke #e9fff1", "stroke-width 3", shield_path(240, 72, 96, 116),
          "fill none", "stroke #e9fff1", "stroke-width 6",
          "path 'M 226,126 L 226,114 A 14,14 0 0 1 254,114 L 254,126'",
          "stroke none", "fill #f7d255", "roundrectangle 215,124 265,162 5,5",
          "fill #7a5a10", "circle 240,139 240,145", "rectangle 237,140 243,153"]
    p += text(18, 50, "ZoltSecurity", BOLD, 26, "#ffffff", shadow="#05101f")
    p += text(20, 72, "Protection for your web pages", SANS, 12, "#b9d3f0")
    for i, feature in enumerate(("Hides the page source", "Stops copying of text",
                                 "Guards your pictures")):
        y = 112 + i * 24
        p += ["fill none", "stroke #5fd38a", "stroke-width 3", "stroke-linecap round",
              f"polyline 22,{y - 5} 27,{y} 35,{y - 10}"]
        p += text(44, y, feature, SANS, 12, "#e6eef8")
    render(path, w, h, vertical("#1b3a66", "#0d1a30"), p)


def zolteye(path):
    w, h = 350, 211
    p = ["stroke-linejoin round", "stroke none",
         "fill rgba(255,255,255,0.7)",
         "ellipse 250,36 34,10 0,360", "ellipse 275,30 22,10 0,360",
         "ellipse 60,28 26,8 0,360",
         "fill #86c873", "ellipse 90,230 230,60 0,360",
         "fill #6db45c", "ellipse 320,240 150,62 0,360",
         "fill #2b4a7a", "rectangle 0,195 350,211",
         "fill #4f9a4c", "roundrectangle 4,198 40,208 3,3",
         "fill #5f7ba3", "rectangle 300,198 346,208"]
    cx, cy = 106, 108
    # Shadow, feet and arms of the creature.
    p += ["fill rgba(0,0,0,0.18)", f"ellipse {cx},{cy + 72} 52,8 0,360",
          "fill #e2892a", "stroke #9c5512", "stroke-width 2",
          f"ellipse {cx - 26},{cy + 66} 16,8 0,360", f"ellipse {cx + 26},{cy + 66} 16,8 0,360",
          f"path 'M {cx - 56},{cy + 8} Q {cx - 86},{cy - 6} {cx - 84},{cy - 34}'",
          f"path 'M {cx + 56},{cy + 10} Q {cx + 80},{cy + 22} {cx + 90},{cy + 8}'"]
    p += ["fill none", "stroke #9c5512", "stroke-width 7", "stroke-linecap round",
          f"path 'M {cx - 56},{cy + 8} Q {cx - 80},{cy - 4} {cx - 82},{cy - 30}'",
          f"path 'M {cx + 56},{cy + 10} Q {cx + 76},{cy + 22} {cx + 88},{cy + 8}'",
          "stroke #ffb24e", "stroke-width 4",
          f"path 'M {cx - 56},{cy + 8} Q {cx - 80},{cy - 4} {cx - 82},{cy - 30}'",
          f"path 'M {cx + 56},{cy + 10} Q {cx + 76},{cy + 22} {cx + 88},{cy + 8}'"]
    # Body, tuft, eye, cheeks and smile.
    p += ["fill none", "stroke #9c5512", "stroke-width 3",
          f"path 'M {cx - 4},{cy - 58} Q {cx - 10},{cy - 78} {cx - 22},{cy - 80}'",
          f"path 'M {cx + 4},{cy - 58} Q {cx + 8},{cy - 80} {cx + 20},{cy - 84}'",
          "fill #ffb24e", "stroke #9c5512", "stroke-width 2.5",
          f"ellipse {cx},{cy} 60,62 0,360",
          "stroke none", "fill #ffc877", f"ellipse {cx - 18},{cy - 30} 26,16 0,360",
          "fill #ffffff", "stroke #3a2a1a", "stroke-width 2.5", f"circle {cx},{cy - 6} {cx + 34},{cy - 6}",
          "stroke none", "fill #3b7be0", f"circle {cx + 5},{cy - 2} {cx + 23},{cy - 2}",
          "fill #2456a8", f"circle {cx + 5},{cy - 2} {cx + 14},{cy - 2}",
          "fill #10182a", f"circle {cx + 5},{cy - 2} {cx + 9},{cy - 2}",
          "fill #ffffff", f"circle {cx + 12},{cy - 10} {cx + 17},{cy - 10}",
          f"circle {cx},{cy + 5} {cx + 2},{cy + 5}",
          "fill rgba(243,135,122,0.7)", f"ellipse {cx - 40},{cy + 26} 9,5 0,360",
          f"ellipse {cx + 40},{cy + 26} 9,5 0,360",
          "fill none", "stroke #6b3a10", "stroke-width 3", "stroke-linecap round",
          f"path 'M {cx - 16},{cy + 38} Q {cx},{cy + 50} {cx + 16},{cy + 38}'"]
    p += text(206, 80, "ZoltEye", BOLD, 31, "#1d3b6e")
    p += text(208, 102, "A friendly eye", SANS, 13, "#1d3b6e")
    p += text(208, 119, "on your desktop", SANS, 13, "#1d3b6e")
    render(path, w, h, vertical("#73b9ec", "#dcf1ff"), p)


def main():
    root = Path(sys.argv[1] if len(sys.argv) > 1 else ".") / "app/pictures"
    only = set(sys.argv[2:])
    for name, draw in (("banner", banner), ("about", about), ("zoltforum", zoltforum),
                       ("zoltsecurity", zoltsecurity), ("zolteye", zolteye)):
        if not only or name in only:
            draw(root / f"{name}.jpg")


if __name__ == "__main__":
    main()
