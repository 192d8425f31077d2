#!/usr/bin/env python3
"""Draws the cards' shared resting-shadow image (a nine-patch source) beside this script.

The shadow of an opaque shape blurred as the cards' former drop shadow was: a Gaussian of
deviation 2.7 over 17 taps, black at 12 %. The offset (3 px down) is left to the item that draws
it. Each image is the shape grown by the blur's reach; the item stretches its middle.
  card_shadow.png  the card's rounded superellipse of radius 22 (AppTheme.borderRadius)
"""
import math
import os
import struct
import zlib

DEVIATION = 2.7
TAPS = 8  # each side of the centre
ALPHA = 0.12
SUPERSAMPLE = 8


def superellipse_inside(px, py, left, top, right, bottom, radius):
    # |x|^4 + |y|^4 <= r^4 within each corner, as the squircle shape draws it.
    cx = min(max(px, left + radius), right - radius)
    cy = min(max(py, top + radius), bottom - radius)
    dx, dy = px - cx, py - cy
    if radius == 0:
        return left <= px <= right and top <= py <= bottom
    return (abs(dx) / radius) ** 4 + (abs(dy) / radius) ** 4 <= 1.0


def coverage(size, inset, radius):
    left, top, right, bottom = inset, inset, size - inset, size - inset
    grid = []
    for y in range(size):
        row = []
        for x in range(size):
            hits = 0
            for sy in range(SUPERSAMPLE):
                for sx in range(SUPERSAMPLE):
                    px = x + (sx + 0.5) / SUPERSAMPLE
                    py = y + (sy + 0.5) / SUPERSAMPLE
                    if superellipse_inside(px, py, left, top, right, bottom, radius):
                        hits += 1
            row.append(hits / SUPERSAMPLE ** 2)
        grid.append(row)
    return grid


def blur(grid):
    weights = [math.exp(-(i * i) / (2 * DEVIATION * DEVIATION)) for i in range(-TAPS, TAPS + 1)]
    total = sum(weights)
    weights = [w / total for w in weights]
    size = len(grid)

    def at(g, x, y):
        return g[y][x] if 0 <= x < size and 0 <= y < size else 0.0

    across = [[sum(w * at(grid, x + i - TAPS, y) for i, w in enumerate(weights)) for x in range(size)]
              for y in range(size)]
    return [[sum(w * at(across, x, y + i - TAPS) for i, w in enumerate(weights)) for x in range(size)]
            for y in range(size)]


def write_png(path, grid):
    size = len(grid)
    raw = bytearray()
    for row in grid:
        raw.append(0)
        for value in row:
            raw += bytes((0, 0, 0, round(255 * ALPHA * value)))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n")
        out.write(chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)))
        out.write(chunk(b"IDAT", zlib.compress(bytes(raw), 9)))
        out.write(chunk(b"IEND", b""))


def make(name, radius):
    # The blur reaches TAPS past the shape; the corner's influence ends radius + TAPS inside it.
    border = TAPS + radius + TAPS
    size = 2 * border + 4
    write_png(os.path.join(os.path.dirname(os.path.abspath(__file__)), name), blur(coverage(size, TAPS, radius)))
    print(name, size, "border", border)


make("card_shadow.png", 22)
