#!/usr/bin/env python3
"""Draws the launcher's icon and writes it as app/resources/launcher.ico.

One 48x48 image, 32 bits per pixel with alpha, stored as a bitmap (BITMAPINFOHEADER, pixels
bottom-up in BGRA, then the 1-bit AND mask), which every Windows version reads at this size.
The drawing: a blue rounded square holding a white triangle pointing right ("start").
The output is the same byte for byte on every run.

Usage: make_icon.py [OUTPUT]   (default: app/resources/launcher.ico of this repository)
"""

import os
import struct
import sys

SIZE = 48
SAMPLES = 4  # per axis, for smooth edges

TOP = (0x3D, 0x8B, 0xF2)     # RGB at the top of the square
BOTTOM = (0x1A, 0x4F, 0xB8)  # and at its bottom
GLYPH = (0xFF, 0xFF, 0xFF)


def in_rounded_square(x, y, left=2.0, right=46.0, radius=10.0):
    cx = min(max(x, left + radius), right - radius)
    cy = min(max(y, left + radius), right - radius)
    return (x - cx) ** 2 + (y - cy) ** 2 <= radius ** 2


def in_triangle(x, y):
    # Corners (18, 13), (18, 35), (36, 24): a right-pointing triangle, centred by area.
    a, b, c = (18.0, 13.0), (18.0, 35.0), (36.0, 24.0)

    def side(p, q):
        return (q[0] - p[0]) * (y - p[1]) - (q[1] - p[1]) * (x - p[0])

    s1, s2, s3 = side(a, b), side(b, c), side(c, a)
    return (s1 <= 0 and s2 <= 0 and s3 <= 0) or (s1 >= 0 and s2 >= 0 and s3 >= 0)


def coverage(px, py, inside):
    hits = 0
    for sy in range(SAMPLES):
        for sx in range(SAMPLES):
            if inside(px + (sx + 0.5) / SAMPLES, py + (sy + 0.5) / SAMPLES):
                hits += 1
    return hits / (SAMPLES * SAMPLES)


def pixel(px, py):
    """(r, g, b, a) of the pixel whose top-left corner is (px, py), rows from the top."""
    square = coverage(px, py, in_rounded_square)
    if square == 0:
        return (0, 0, 0, 0)
    t = (py + 0.5) / SIZE
    base = [TOP[i] + (BOTTOM[i] - TOP[i]) * t for i in range(3)]
    glyph = coverage(px, py, in_triangle)
    rgb = [base[i] + (GLYPH[i] - base[i]) * glyph for i in range(3)]
    return tuple(int(round(v)) for v in rgb) + (int(round(255 * square)),)


def icon_bytes():
    rows = [[pixel(x, y) for x in range(SIZE)] for y in range(SIZE)]
    colour = bytearray()
    mask = bytearray()
    mask_stride = ((SIZE + 31) // 32) * 4
    for row in reversed(rows):  # bitmaps run bottom-up
        bits = bytearray(mask_stride)
        for x, (r, g, b, a) in enumerate(row):
            colour += bytes((b, g, r, a))
            if a == 0:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bits
    header = struct.pack("<IiiHHIIiiII", 40, SIZE, 2 * SIZE, 1, 32, 0,
                         len(colour) + len(mask), 0, 0, 0, 0)
    image = header + colour + mask
    directory = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", SIZE, SIZE, 0, 0, 1, 32, len(image),
                        len(directory) + 16)
    return directory + entry + image


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    default = os.path.join(here, "..", "..", "app", "resources", "launcher.ico")
    output = sys.argv[1] if len(sys.argv) > 1 else default
    with open(output, "wb") as out:
        out.write(icon_bytes())


if __name__ == "__main__":
    main()
