#!/usr/bin/env python3
"""Writes the arena shooter's touch-control pictures (assets/textures/ui/shooter/*.png):
the stick's ring (StickRing), its knob (StickKnob), the fire button (FireButton, a ring with
a crosshair) and the health bar's heart (Heart). White shapes on a clear ground, tinted by
the Image's colour in the scene; edges sampled 4 x 4 times a pixel. Run it from anywhere.
"""
import math
import os
import struct
import zlib

ROOT = os.path.normpath(os.path.join(os.path.dirname(__file__), "..", ".."))
OUT = os.path.join(ROOT, "assets", "textures", "ui", "shooter")
SAMPLES = 4


def write_png(path, size, pixels):
    raw = bytearray()
    for y in range(size):
        raw.append(0)
        for x in range(size):
            raw.extend(pixels[y * size + x])

    def chunk(tag, data):
        c = struct.pack(">I", len(data)) + tag + data
        return c + struct.pack(">I", zlib.crc32(tag + data) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(raw), 9))
    png += chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def render(size, coverage):
    """coverage(u, v) -> (alpha, brightness) for u, v in [-1, 1], v up."""
    pixels = []
    for py in range(size):
        for px in range(size):
            a_sum = 0.0
            l_sum = 0.0
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    u = ((px + (sx + 0.5) / SAMPLES) / size) * 2 - 1
                    v = 1 - ((py + (sy + 0.5) / SAMPLES) / size) * 2
                    a, l = coverage(u, v)
                    a_sum += a
                    l_sum += a * l
            a = a_sum / (SAMPLES * SAMPLES)
            l = l_sum / a_sum if a_sum > 0 else 1.0
            c = int(round(255 * l))
            pixels.append((c, c, c, int(round(255 * a))))
    return pixels


def ring(u, v):
    r = math.hypot(u, v)
    if 0.80 <= r <= 0.96:
        return 1.0, 1.0
    if r < 0.80:
        return 0.22, 0.55  # a faint dark disc inside
    return 0.0, 1.0


def knob(u, v):
    r = math.hypot(u, v)
    if r > 0.94:
        return 0.0, 1.0
    # lit from above: brighter toward the top
    shade = 0.78 + 0.22 * max(0.0, min(1.0, (v + 1) / 2))
    if r > 0.84:
        return 1.0, 0.62
    return 1.0, shade


def fire(u, v):
    r = math.hypot(u, v)
    if r > 0.95:
        return 0.0, 1.0
    if r > 0.86:
        return 1.0, 1.0
    # the crosshair: a ring and four ticks, white on a darker disc
    if 0.40 <= r <= 0.50:
        return 1.0, 1.0
    if (abs(u) <= 0.05 and 0.18 <= abs(v) <= 0.70) or (abs(v) <= 0.05 and 0.18 <= abs(u) <= 0.70):
        return 1.0, 1.0
    if r <= 0.07:
        return 1.0, 1.0
    return 0.85, 0.62


def heart(u, v):
    # (x^2 + y^2 - 1)^3 - x^2 y^3 <= 0, scaled into the square
    x = u * 1.25
    y = v * 1.25 + 0.15
    f = (x * x + y * y - 1) ** 3 - x * x * y ** 3
    return (1.0, 1.0) if f <= 0 else (0.0, 1.0)


def main():
    os.makedirs(OUT, exist_ok=True)
    for name, size, fn in (("StickRing", 128, ring), ("StickKnob", 96, knob),
                           ("FireButton", 128, fire), ("Heart", 64, heart)):
        write_png(os.path.join(OUT, name + ".png"), size, render(size, fn))
        print(name)


if __name__ == "__main__":
    main()
