#!/usr/bin/env python3
"""Draws the built-in start-up picture, assets/images/pc_build_splash.png.

The main screen's start-up cover scales it to cover the window, and writes
"正在同步观看记录" in white near its bottom edge, so the picture is dark
throughout: a deep blue ground with a soft glow of the brand colours and the
brand mark (the rounded tile with the play sign) in its middle, away from
every edge that the cover crops. Plain Python, no packages beyond the standard
library; run it from anywhere:

    tools/startup-picture/make-startup-picture.py [OUTPUT]
"""
import math
import os
import struct
import sys
import zlib

WIDTH, HEIGHT = 1920, 1080
TOP, BOTTOM = (0x17, 0x1C, 0x2E), (0x0B, 0x0D, 0x14)
ACCENT, VIOLET = (0x5B, 0x8D, 0xEF), (0x7C, 0x4D, 0xFF)
MARK_SIDE, MARK_RADIUS = 176, 44
MARK_CENTRE = (WIDTH / 2, HEIGHT / 2 - 24)


def mix(a, b, t):
    return tuple(x + (y - x) * t for x, y in zip(a, b))


def ground(x, y):
    colour = mix(TOP, BOTTOM, y / (HEIGHT - 1))
    # Two soft glows: the accent above the mark, the violet below right of it.
    for centre, tint, reach, strength in (((WIDTH * 0.46, HEIGHT * 0.40), ACCENT, 640.0, 0.34),
                                          ((WIDTH * 0.60, HEIGHT * 0.58), VIOLET, 560.0, 0.22)):
        d = math.hypot(x - centre[0], (y - centre[1]) * 1.25) / reach
        colour = mix(colour, tint, strength * math.exp(-d * d * 2.2))
    return colour


def rounded_box_distance(x, y, centre, half, radius):
    qx = abs(x - centre[0]) - half + radius
    qy = abs(y - centre[1]) - half + radius
    outside = math.hypot(max(qx, 0.0), max(qy, 0.0))
    return outside + min(max(qx, qy), 0.0) - radius


def triangle_distance(x, y, points):
    # Signed distance to a convex triangle given clockwise (negative inside).
    inside = True
    best = float("inf")
    for i in range(3):
        ax, ay = points[i]
        bx, by = points[(i + 1) % 3]
        ex, ey = bx - ax, by - ay
        wx, wy = x - ax, y - ay
        t = max(0.0, min(1.0, (wx * ex + wy * ey) / (ex * ex + ey * ey)))
        best = min(best, math.hypot(wx - ex * t, wy - ey * t))
        if ex * wy - ey * wx < 0:
            inside = False
    return -best if inside else best


def coverage(distance):
    return max(0.0, min(1.0, 0.5 - distance))


def mark(x, y, colour):
    cx, cy = MARK_CENTRE
    half = MARK_SIDE / 2
    # A faint shadow under the tile.
    shadow = rounded_box_distance(x, y - 14, (cx, cy), half, MARK_RADIUS)
    colour = mix(colour, (0, 0, 0), 0.35 * math.exp(-max(shadow, 0.0) / 22.0) * (shadow > -half))
    tile = coverage(rounded_box_distance(x, y, (cx, cy), half, MARK_RADIUS))
    if tile > 0:
        t = ((x - (cx - half)) + (y - (cy - half))) / (2 * MARK_SIDE)
        colour = mix(colour, mix(ACCENT, VIOLET, max(0.0, min(1.0, t))), tile)
    size = MARK_SIDE * 0.42
    play = [(cx - size * 0.38, cy - size * 0.5), (cx + size * 0.52, cy), (cx - size * 0.38, cy + size * 0.5)]
    sign = coverage(triangle_distance(x, y, play) - 3.0)
    return mix(colour, (255, 255, 255), sign) if sign > 0 else colour


def rows():
    cx, cy = MARK_CENTRE
    reach = MARK_SIDE / 2 + 60
    for y in range(HEIGHT):
        row = bytearray([1])  # the Sub filter
        previous = (0, 0, 0)
        for x in range(WIDTH):
            colour = ground(x, y)
            if abs(x - cx) < reach and abs(y - cy) < reach:
                colour = mark(x + 0.5, y + 0.5, colour)
            pixel = tuple(int(round(max(0.0, min(255.0, c)))) for c in colour)
            row += bytes((p - q) & 0xFF for p, q in zip(pixel, previous))
            previous = pixel
        yield bytes(row)


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    default = os.path.join(here, "..", "..", "assets", "images", "pc_build_splash.png")
    output = sys.argv[1] if len(sys.argv) > 1 else os.path.normpath(default)
    raw = b"".join(rows())
    png = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", WIDTH, HEIGHT, 8, 2, 0, 0, 0))
           + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))
    with open(output, "wb") as file:
        file.write(png)
    print(f"{output}: {WIDTH} x {HEIGHT}, {len(png)} bytes")


if __name__ == "__main__":
    main()
