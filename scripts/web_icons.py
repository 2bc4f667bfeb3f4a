#!/usr/bin/env python3
"""Draws the browser build's home-screen icons (a flame on the game's night blue), 192 and
512 pixels square, as PNG files in the folder given. Plain Python: no image library needed."""
import math
import struct
import sys
import zlib

BACK = (29, 35, 48)
OUTER = (232, 74, 39)
INNER = (255, 196, 61)


def flame(u, v, scale):
    """True when (u, v), centred coordinates in -1..1 with v down, is inside the flame."""
    u, v = u / scale, (v - 0.12) / scale
    r = 0.52
    if v >= 0.2:
        return u * u + (v - 0.2) ** 2 <= r * r
    # Above the round base the sides narrow to a tip leaning a little to the right.
    t = (v + 0.95) / 1.15
    if t <= 0:
        return False
    lean = 0.12 * (1 - t) ** 2
    return abs(u - lean) <= r * t ** 1.6


def colour(u, v):
    # A rounded square: a maskable icon keeps its middle 80 % safe, so the flame stays inside.
    if max(abs(u), abs(v)) > 1:
        return None
    c = BACK
    if flame(u, v, 0.78):
        c = OUTER
    if flame(u, v - 0.18, 0.42):
        c = INNER
    return c


def png(size):
    rows = []
    n = 3  # samples per axis for smooth edges
    for y in range(size):
        row = bytearray([0])
        for x in range(size):
            acc = [0, 0, 0]
            for sy in range(n):
                for sx in range(n):
                    u = ((x + (sx + 0.5) / n) / size) * 2 - 1
                    v = ((y + (sy + 0.5) / n) / size) * 2 - 1
                    c = colour(u, v)
                    for i in range(3):
                        acc[i] += c[i]
            row += bytes(round(a / (n * n)) for a in acc) + b"\xff"
        rows.append(bytes(row))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(b"".join(rows), 9)) +
            chunk(b"IEND", b""))


def main():
    folder = sys.argv[1]
    for size in (192, 512):
        with open(f"{folder}/icon-{size}.png", "wb") as f:
            f.write(png(size))


if __name__ == "__main__":
    main()
