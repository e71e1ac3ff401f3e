#!/usr/bin/env python3
"""Draws Tarquell's six logo images into resources/images/.

    python3 tools/presets/make_logos.py [--out DIR]

The word mark is set in a small geometric stroke font defined below (round
caps, one stroke width) and rendered with analytic anti-aliasing: every pixel
takes its coverage from its distance to the nearest stroke. PNGs are written
with zlib and struct only, so the output is the same on every machine.
"""

import argparse
import math
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.dirname(os.path.dirname(HERE))

WIDTH, HEIGHT = 360, 80
X_HEIGHT = 1.0
CAP = 1.42
DESCENDER = -0.46
LETTER_GAP = 0.36


def arc(cx, cy, r, start_deg, end_deg, steps=40):
    pts = []
    for i in range(steps + 1):
        a = math.radians(start_deg + (end_deg - start_deg) * i / steps)
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return pts


def bowl():
    return arc(0.5, 0.5, 0.5, 0, 360, 64)


# Glyphs: (advance width, [polylines]) in font units, y up, baseline at 0.
GLYPHS = {
    # The crossbar overhangs the next letter a little, as a kerned T would.
    "T": (0.8, [[(0.0, CAP), (1.0, CAP)], [(0.5, CAP), (0.5, 0.0)]]),
    "a": (1.0, [bowl(), [(1.0, X_HEIGHT), (1.0, 0.0)]]),
    "r": (0.62, [[(0.0, X_HEIGHT), (0.0, 0.0)], arc(0.62, 0.38, 0.62, 180, 90, 24)]),
    "q": (1.0, [bowl(), [(1.0, X_HEIGHT), (1.0, DESCENDER)]]),
    "u": (1.0, [[(0.0, X_HEIGHT), (0.0, 0.5)] + arc(0.5, 0.5, 0.5, 180, 360, 32)[1:],
                [(1.0, X_HEIGHT), (1.0, 0.0)]]),
    "e": (1.0, [[(0.0, 0.5), (1.0, 0.5)] + arc(0.5, 0.5, 0.5, 0, 318, 56)[1:]]),
    "l": (0.0, [[(0.0, CAP), (0.0, 0.0)]]),
}


def layout_word(word, unit, left, baseline, accent_letters=()):
    """Pixel-space segments [(x0, y0, x1, y1, accent)] of a word."""
    segments = []
    x = left
    for ch in word:
        advance, strokes = GLYPHS[ch]
        accent = ch in accent_letters
        for line in strokes:
            pts = [(x + px * unit, baseline - py * unit) for px, py in line]
            for (x0, y0), (x1, y1) in zip(pts, pts[1:]):
                segments.append((x0, y0, x1, y1, accent))
        x += (advance + LETTER_GAP) * unit
    return segments


def word_width(word, unit):
    total = sum(GLYPHS[ch][0] for ch in word) + LETTER_GAP * (len(word) - 1)
    return total * unit


def emblem(cx, cy, radius):
    """A ring holding one cycle of a phase-modulated wave: the product's idea in one mark."""
    segments = []
    ring = arc(cx, cy, radius, 0, 360, 72)
    for (x0, y0), (x1, y1) in zip(ring, ring[1:]):
        segments.append((x0, y0, x1, y1, True))
    wave = []
    steps = 60
    for i in range(steps + 1):
        t = i / steps
        phase = 2 * math.pi * t
        y = math.sin(phase + 0.9 * math.sin(2 * phase))
        wave.append((cx - radius * 0.62 + 1.24 * radius * t, cy - y * radius * 0.42))
    for (x0, y0), (x1, y1) in zip(wave, wave[1:]):
        segments.append((x0, y0, x1, y1, False))
    return segments


def distance_to_segment(px, py, x0, y0, x1, y1):
    dx, dy = x1 - x0, y1 - y0
    length2 = dx * dx + dy * dy
    t = 0.0 if length2 == 0 else max(0.0, min(1.0, ((px - x0) * dx + (py - y0) * dy) / length2))
    ex, ey = x0 + t * dx - px, y0 + t * dy - py
    return math.sqrt(ex * ex + ey * ey)


def render(segments, stroke, ink, accent_ink, background=None):
    half = stroke / 2.0
    pad = half + 1.5
    boxes = [(min(s[0], s[2]) - pad, max(s[0], s[2]) + pad, min(s[1], s[3]) - pad,
              max(s[1], s[3]) + pad) for s in segments]
    rows = []
    for y in range(HEIGHT):
        py = y + 0.5
        row = bytearray()
        for x in range(WIDTH):
            px = x + 0.5
            best, best_accent = 1e9, False
            for seg, (bx0, bx1, by0, by1) in zip(segments, boxes):
                if bx0 <= px <= bx1 and by0 <= py <= by1:
                    d = distance_to_segment(px, py, *seg[:4])
                    if d < best:
                        best, best_accent = d, seg[4]
            coverage = max(0.0, min(1.0, half - best + 0.5))
            colour = accent_ink if best_accent else ink
            if background is None:
                row += bytes((colour[0], colour[1], colour[2], int(round(coverage * 255))))
            else:
                mixed = [int(round(b + (c - b) * coverage)) for b, c in zip(background, colour)]
                row += bytes(mixed + [255])
        rows.append(bytes(row))
    return rows


def png_bytes(rows):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    raw = b"".join(b"\x00" + row for row in rows)
    header = struct.pack(">IIBBBBB", WIDTH, HEIGHT, 8, 6, 0, 0, 0)  # 8-bit RGBA
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9))
            + chunk(b"IEND", b""))


INK_DARK = (0x1E, 0x22, 0x30)
INK_LIGHT = (0xF2, 0xF3, 0xF6)
ACCENT_ON_LIGHT = (0x1F, 0x9E, 0x8F)
ACCENT_ON_DARK = (0x4F, 0xD1, 0xC0)
NEUTRAL_ON_LIGHT = (0x4A, 0x50, 0x5C)
NEUTRAL_ON_DARK = (0xC8, 0xCC, 0xD3)

WORD = "Tarquell"


def word_mark(with_emblem):
    unit = 27.0 if with_emblem else 30.0
    baseline = HEIGHT / 2.0 + (CAP + DESCENDER) / 2.0 * unit
    width = word_width(WORD, unit)
    if not with_emblem:
        return layout_word(WORD, unit, (WIDTH - width) / 2.0, baseline, accent_letters="q")
    radius = 23.0
    gap = 16.0
    left = (WIDTH - (2 * radius + gap + width)) / 2.0
    segments = emblem(left + radius, HEIGHT / 2.0, radius)
    segments += layout_word(WORD, unit, left + 2 * radius + gap, baseline)
    return segments


IMAGES = [
    ("tarquell_logo_light.png", False, INK_DARK, ACCENT_ON_LIGHT),
    ("tarquell_logo_dark.png", False, INK_LIGHT, ACCENT_ON_DARK),
    ("tarquell_logo_neutral.png", False, NEUTRAL_ON_LIGHT, NEUTRAL_ON_LIGHT),
    ("tarquell_logo_neutral_dark.png", False, NEUTRAL_ON_DARK, NEUTRAL_ON_DARK),
    ("tarquell_advanced_light.png", True, INK_DARK, ACCENT_ON_LIGHT),
    ("tarquell_advanced_dark.png", True, INK_LIGHT, ACCENT_ON_DARK),
]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", default=os.path.join(REPO, "resources", "images"))
    parser.add_argument("--preview", action="store_true",
                        help="also write *_preview.png on a matching background, for review only")
    args = parser.parse_args()
    os.makedirs(args.out, exist_ok=True)
    for name, with_emblem, ink, accent in IMAGES:
        segments = word_mark(with_emblem)
        stroke = 5.2 if with_emblem else 5.6
        with open(os.path.join(args.out, name), "wb") as out:
            out.write(png_bytes(render(segments, stroke, ink, accent)))
        if args.preview:
            back = (0x20, 0x23, 0x2B) if ink in (INK_LIGHT, NEUTRAL_ON_DARK) else (0xF4, 0xF5, 0xF7)
            with open(os.path.join(args.out, name.replace(".png", "_preview.png")), "wb") as out:
                out.write(png_bytes(render(segments, stroke, ink, accent, back)))
    print("wrote %d images to %s" % (len(IMAGES), args.out))


if __name__ == "__main__":
    main()
