#!/usr/bin/env python3
"""Writes the power-up pictures of the run's head-up display (assets/textures/ui/Icon*.png):
a shoe (double jump), a bolt (sprint), a magnet and "x2" (score multiplier), white shapes with
a soft dark edge on a clear ground, drawn over the indicator's coloured tile.

Each picture is drawn from a few shapes (polygons, thick strokes, rings) sampled 4 x 4 times a
pixel, so the edges come out smooth at 96 x 96. Run it from anywhere.
"""
import math
import os
import struct
import zlib

ROOT = os.path.normpath(os.path.join(os.path.dirname(__file__), "..", ".."))
OUT = os.path.join(ROOT, "assets", "textures", "ui")
SIZE = 96
SAMPLES = 4
WHITE = (1.0, 1.0, 1.0)
INK = (0.12, 0.12, 0.16)


def inside_polygon(x, y, pts):
    hit = False
    j = len(pts) - 1
    for i in range(len(pts)):
        xi, yi = pts[i]
        xj, yj = pts[j]
        if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
            hit = not hit
        j = i
    return hit


def near_stroke(x, y, pts, width):
    r2 = (width / 2) ** 2
    for (ax, ay), (bx, by) in zip(pts, pts[1:]):
        dx, dy = bx - ax, by - ay
        t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy)))
        px, py = ax + t * dx - x, ay + t * dy - y
        if px * px + py * py <= r2:
            return True
    return False


def arc(cx, cy, r, a0, a1, steps=24):
    """Points along a circle, angles in degrees, y down."""
    return [(cx + r * math.cos(math.radians(a0 + (a1 - a0) * i / steps)),
             cy + r * math.sin(math.radians(a0 + (a1 - a0) * i / steps))) for i in range(steps + 1)]


# Shapes in a unit box, y down: (test(x, y) -> bool, colour). Later shapes lie on top.
def shoe():
    upper = [(0.14, 0.64), (0.16, 0.34), (0.34, 0.30), (0.42, 0.44), (0.60, 0.50), (0.80, 0.56),
             (0.88, 0.64)]
    sole = [(0.10, 0.64), (0.92, 0.64), (0.92, 0.74), (0.86, 0.78), (0.12, 0.78), (0.10, 0.74)]
    return [
        (lambda x, y: inside_polygon(x, y, upper), WHITE),
        (lambda x, y: inside_polygon(x, y, sole), WHITE),
        (lambda x, y: near_stroke(x, y, [(0.12, 0.69), (0.90, 0.69)], 0.035), INK),
        (lambda x, y: near_stroke(x, y, [(0.44, 0.47), (0.52, 0.40)], 0.03), INK),
        (lambda x, y: near_stroke(x, y, [(0.54, 0.51), (0.62, 0.44)], 0.03), INK),
        # a wing on the heel: the second jump
        (lambda x, y: inside_polygon(x, y, [(0.16, 0.40), (0.02, 0.22), (0.10, 0.22),
                                            (0.04, 0.12), (0.24, 0.30)]), WHITE),
    ]


def bolt():
    pts = [(0.60, 0.06), (0.20, 0.56), (0.45, 0.56), (0.36, 0.94), (0.80, 0.40), (0.55, 0.40),
           (0.68, 0.06)]
    return [(lambda x, y: inside_polygon(x, y, pts), WHITE)]


def magnet():
    body = arc(0.5, 0.46, 0.25, 180, 360, 32)
    left = [(0.25, 0.46), (0.25, 0.84)]
    right = [(0.75, 0.46), (0.75, 0.84)]
    return [
        (lambda x, y: near_stroke(x, y, body, 0.2), WHITE),
        (lambda x, y: near_stroke(x, y, left, 0.2) and y < 0.70, WHITE),
        (lambda x, y: near_stroke(x, y, right, 0.2) and y < 0.70, WHITE),
        # the poles
        (lambda x, y: near_stroke(x, y, left, 0.2) and y >= 0.70, INK),
        (lambda x, y: near_stroke(x, y, right, 0.2) and y >= 0.70, INK),
    ]


def times_two():
    two = arc(0.68, 0.36, 0.16, 200, 390, 24) + [(0.52, 0.80), (0.86, 0.80)]
    return [
        (lambda x, y: near_stroke(x, y, [(0.10, 0.46), (0.38, 0.80)], 0.11), WHITE),
        (lambda x, y: near_stroke(x, y, [(0.38, 0.46), (0.10, 0.80)], 0.11), WHITE),
        (lambda x, y: near_stroke(x, y, two, 0.12), WHITE),
    ]


def render(shapes):
    px = bytearray()
    n = SAMPLES * SAMPLES
    cover = [[0.0] * SIZE for _ in range(SIZE)]
    colour = [[(0.0, 0.0, 0.0)] * SIZE for _ in range(SIZE)]
    for py in range(SIZE):
        for pxl in range(SIZE):
            acc = [0.0, 0.0, 0.0]
            hits = 0
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    x = (pxl + (sx + 0.5) / SAMPLES) / SIZE
                    y = (py + (sy + 0.5) / SAMPLES) / SIZE
                    c = None
                    for test, col in shapes:
                        if test(x, y):
                            c = col
                    if c:
                        hits += 1
                        acc = [a + v for a, v in zip(acc, c)]
            cover[py][pxl] = hits / n
            colour[py][pxl] = tuple(a / hits for a in acc) if hits else (0, 0, 0)
    # A soft dark edge: the cover spread by two pixels, under the shape.
    for py in range(SIZE):
        row = bytearray([0])
        for pxl in range(SIZE):
            a = cover[py][pxl]
            halo = 0.0
            for dy in range(-2, 3):
                for dx in range(-2, 3):
                    yy, xx = py + dy, pxl + dx
                    if 0 <= yy < SIZE and 0 <= xx < SIZE:
                        halo = max(halo, cover[yy][xx] * (1 - 0.25 * max(abs(dx), abs(dy))))
            halo *= 0.45
            out_a = a + halo * (1 - a)
            if out_a > 0:
                c = [v * a / out_a + INK[i] * halo * (1 - a) / out_a
                     for i, v in enumerate(colour[py][pxl])]
            else:
                c = [0, 0, 0]
            row += bytes(max(0, min(255, int(round(v * 255)))) for v in (*c, out_a))
        px += row
    return bytes(px)


def write_png(path, raw):
    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data +
                struct.pack(">I", zlib.crc32(kind + data) & 0xffffffff))
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(raw, 9)))
        f.write(chunk(b"IEND", b""))


def main():
    os.makedirs(OUT, exist_ok=True)
    for name, shapes in (("IconShoe", shoe()), ("IconBolt", bolt()), ("IconMagnet", magnet()),
                         ("IconTimesTwo", times_two())):
        path = os.path.join(OUT, name + ".png")
        write_png(path, render(shapes))
        print(os.path.relpath(path, ROOT), SIZE, "x", SIZE)


if __name__ == "__main__":
    main()
