#!/usr/bin/env python3
"""Writes the street's models, materials and textures (assets/models/street,
assets/materials/street, assets/textures/street).

The street is drawn by a software rasteriser as well as by GPUs, so it is kept light: a building
is a few boxes and a painted facade, the road one textured slab. Windows, doors, shutters, lane
markings, paving and signs live in two generated pictures: Atlas.png (facades, signs and solid
colour swatches shared by buildings and street furniture) and Road.png (the road surfaces). Run it
from anywhere; it prints each model's vertex and material counts and the pictures' sizes.
"""
import json
import os
import random
import struct
import zlib

ROOT = os.path.normpath(os.path.join(os.path.dirname(__file__), "..", ".."))
ASSETS = os.path.join(ROOT, "assets")


# Vertices of a primitive as the engine builds it (engine/render/Mesh.cpp); n segments, r rings.
def verts(mesh, n=16, r=12):
    return {"box": 24, "plane": 4, "wedge": 18, "cylinder": 4 * n + 4, "cone": 3 * n + 2,
            "sphere": (r + 1) * (n + 1), "capsule": (2 * r + 2) * (n + 1)}[mesh]


# ------------------------------------------------------------------ pictures


class Picture:
    """RGBA pixels, row 0 at the top (the engine puts it at v = 1); colours are sRGB 0..1."""

    def __init__(self, w, h, colour=(0, 0, 0)):
        self.w, self.h = w, h
        self.px = bytearray(bytes(self.rgba(colour)) * (w * h))

    @staticmethod
    def rgba(c):
        a = c[3] if len(c) > 3 else 1
        return [max(0, min(255, int(round(v * 255)))) for v in (c[0], c[1], c[2], a)]

    def fill(self, x0, y0, x1, y1, colour, jitter=0.0, rnd=None):
        x0, x1 = max(0, int(round(x0))), min(self.w, int(round(x1)))
        y0, y1 = max(0, int(round(y0))), min(self.h, int(round(y1)))
        base = self.rgba(colour)
        for y in range(y0, y1):
            for x in range(x0, x1):
                i = 4 * (y * self.w + x)
                if jitter:
                    d = (rnd.random() - 0.5) * 2 * jitter * 255
                    self.px[i:i + 4] = bytes([max(0, min(255, int(base[k] + d)))
                                              for k in range(3)] + [base[3]])
                else:
                    self.px[i:i + 4] = bytes(base)

    def disc(self, cx, cy, r, colour):
        for y in range(int(cy - r), int(cy + r) + 2):
            for x in range(int(cx - r), int(cx + r) + 2):
                if 0 <= x < self.w and 0 <= y < self.h and \
                        (x + 0.5 - cx) ** 2 + (y + 0.5 - cy) ** 2 <= r * r:
                    i = 4 * (y * self.w + x)
                    self.px[i:i + 4] = bytes(self.rgba(colour))

    def uv(self, x0, y0, x1, y1, inset=0.5):
        # A pixel rectangle as a part's uvRect [u0, v0, u1, v1] (v up).
        return [round((x0 + inset) / self.w, 6), round(1 - (y1 - inset) / self.h, 6),
                round((x1 - inset) / self.w, 6), round(1 - (y0 + inset) / self.h, 6)]

    def write(self, rel):
        path = os.path.join(ASSETS, rel)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        raw = b"".join(b"\0" + bytes(self.px[4 * self.w * y:4 * self.w * (y + 1)])
                       for y in range(self.h))

        def chunk(kind, data):
            return struct.pack(">I", len(data)) + kind + data + \
                struct.pack(">I", zlib.crc32(kind + data) & 0xffffffff)

        with open(path, "wb") as f:
            f.write(b"\x89PNG\r\n\x1a\n")
            f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", self.w, self.h, 8, 6, 0, 0, 0)))
            f.write(chunk(b"IDAT", zlib.compress(raw, 9)))
            f.write(chunk(b"IEND", b""))


# 3 x 5 capitals for the signs.
GLYPHS = {
    "A": ["010", "101", "111", "101", "101"], "C": ["011", "100", "100", "100", "011"],
    "D": ["110", "101", "101", "101", "110"], "E": ["111", "100", "110", "100", "111"],
    "F": ["111", "100", "110", "100", "100"], "H": ["101", "101", "111", "101", "101"],
    "L": ["100", "100", "100", "100", "111"], "O": ["010", "101", "101", "101", "010"],
    "P": ["110", "101", "110", "100", "100"], "S": ["011", "100", "010", "001", "110"],
    "T": ["111", "010", "010", "010", "010"], "Z": ["111", "001", "010", "100", "111"],
    "R": ["110", "101", "110", "101", "101"], "K": ["101", "101", "110", "101", "101"],
    "M": ["101", "111", "111", "101", "101"], "I": ["111", "010", "010", "010", "111"],
    "N": ["101", "111", "111", "111", "101"], "B": ["110", "101", "110", "101", "110"],
}


def text(pic, x, y, s, colour, k, vertical=False):
    """Letters k pixels a dot from (x, y) top left, along a row or down a column."""
    for n, ch in enumerate(s):
        ox, oy = (x, y + n * 6 * k) if vertical else (x + n * 4 * k, y)
        for r, row in enumerate(GLYPHS[ch]):
            for c, bit in enumerate(row):
                if bit == "1":
                    pic.fill(ox + c * k, oy + r * k, ox + (c + 1) * k, oy + (r + 1) * k, colour)


def text_width(s, k):
    return (4 * len(s) - 1) * k


# ------------------------------------------------------------------ colours

GLASS = [0.46, 0.62, 0.78]
GLASS_HI = [0.66, 0.78, 0.9]
GLASS_DARK = [0.26, 0.38, 0.52]
GLASS_DARK_HI = [0.4, 0.52, 0.66]
TRIM = [0.95, 0.94, 0.9]
DOOR_WOOD = [0.45, 0.27, 0.17]
DOOR_GREEN = [0.18, 0.42, 0.34]
PLINTH = [0.55, 0.54, 0.55]
POST_METAL = [0.22, 0.27, 0.3]
ROOF_GREY = [0.42, 0.43, 0.46]
ROOF_SLATE = [0.3, 0.33, 0.4]
ROOF_TERRACOTTA = [0.74, 0.36, 0.25]
GOLD = [0.92, 0.74, 0.3]
SIGN_RED = [0.86, 0.24, 0.22]
SIGN_BLUE = [0.22, 0.45, 0.8]
SIGN_YELLOW = [0.98, 0.8, 0.26]
WHITE = [0.97, 0.95, 0.9]
WALL = {
    "Shop": [0.56, 0.8, 0.72], "ApartmentBlock": [0.96, 0.87, 0.66],
    "OfficeTower": [0.78, 0.8, 0.83], "CornerCafe": [0.9, 0.56, 0.38],
    "BrickHouse": [0.72, 0.31, 0.23], "Warehouse": [0.5, 0.64, 0.7],
    "Townhouse": [0.62, 0.74, 0.9], "Hotel": [0.9, 0.8, 0.62],
}


def shade(c, f):
    return [min(1, v * f) for v in c]


# ------------------------------------------------------------------ the atlas
#
# 1024 x 512: eight columns of 128 x 224 cells, one a building kind, the end walls in the top row
# and the road-side fronts under them; under those a strip of awnings, signs and 16 x 16 swatches
# of solid colour (sampled in their middle, so even the smallest mip level stays clean).

ATLAS_W, ATLAS_H = 1024, 512
CELL_W, CELL_H = 128, 224
STRIP_Y = 2 * CELL_H
KINDS = ["Shop", "ApartmentBlock", "OfficeTower", "CornerCafe", "BrickHouse", "Warehouse",
         "Townhouse", "Hotel"]


class Atlas(Picture):
    def __init__(self):
        super().__init__(ATLAS_W, ATLAS_H, (0.5, 0.5, 0.5))
        self.swatches = {}
        self.next_swatch = 0
        self.next_tile = 0  # tiles of 64 x 64 in the strip, left to right
        self.rnd = random.Random(7)

    def swatch(self, name, colour):
        if name not in self.swatches:
            # 16 x 16 blocks in four rows from x = 768 on.
            i = self.next_swatch
            self.next_swatch += 1
            x, y = 768 + (i // 4) * 16, STRIP_Y + (i % 4) * 16
            assert x + 16 <= ATLAS_W
            self.fill(x, y, x + 16, y + 16, colour)
            self.swatches[name] = self.uv(x + 4, y + 4, x + 12, y + 12, inset=0)
        return self.swatches[name]

    def tile(self, w=64, h=64):
        """A free w x h block of the strip (x, y in pixels)."""
        x = self.next_tile
        self.next_tile += w
        assert self.next_tile <= 768 and h <= 64
        return x, STRIP_Y


class Face:
    """A wall painted in metres: u across from its left edge as seen from outside, y up from the
    part's foot (y0)."""

    def __init__(self, pic, px, py, pw, ph, width, y0, y1):
        self.pic, self.px, self.py, self.pw, self.ph = pic, px, py, pw, ph
        self.width, self.y0, self.y1 = width, y0, y1
        self.sx = pw / width
        self.sy = ph / (y1 - y0)

    def rect(self, u0, y0, u1, y1, colour, jitter=0.0):
        self.pic.fill(self.px + u0 * self.sx, self.py + (self.y1 - y1) * self.sy,
                      self.px + u1 * self.sx, self.py + (self.y1 - y0) * self.sy, colour,
                      jitter, self.pic.rnd)

    def wall(self, colour, jitter=0.012):
        self.rect(0, self.y0, self.width, self.y1, colour, jitter)

    def band(self, y0, y1, colour):
        self.rect(0, y0, self.width, y1, colour)

    def window(self, u, y, w, h, glass=GLASS, hi=GLASS_HI, frame=TRIM, sill=True, lintel=True,
               mullion=True):
        # u is the window's centre.
        if lintel:
            self.rect(u - w / 2 - 0.06, y + h, u + w / 2 + 0.06, y + h + 0.08, frame)
        if sill:
            self.rect(u - w / 2 - 0.08, y - 0.08, u + w / 2 + 0.08, y, frame)
        self.rect(u - w / 2 - 0.04, y - 0.02, u + w / 2 + 0.04, y + h + 0.02, frame)
        self.rect(u - w / 2, y, u + w / 2, y + h, glass)
        # A pale reflection across the upper panes.
        self.rect(u - w / 2, y + h * 0.62, u + w / 2, y + h * 0.8, hi)
        if mullion:
            self.rect(u - 0.025, y, u + 0.025, y + h, frame)
            self.rect(u - w / 2, y + h * 0.55 - 0.025, u + w / 2, y + h * 0.55 + 0.025, frame)

    def door(self, u, w, h, colour, frame=TRIM, y=0.13):
        self.rect(u - w / 2 - 0.1, y, u + w / 2 + 0.1, h + 0.15, frame)
        self.rect(u - w / 2, y, u + w / 2, h, colour)
        self.rect(u - w / 2 + 0.1, y + h * 0.55, u + w / 2 - 0.1, h - 0.12, shade(colour, 1.25))
        self.rect(u + w / 2 - 0.17, y + h * 0.45, u + w / 2 - 0.1, y + h * 0.5, GOLD)

    def shutter(self, u, y, w, h, colour):
        self.rect(u - w / 2, y, u + w / 2, y + h, colour)
        n = 8
        for i in range(n):
            yy = y + h * (i + 0.5) / n
            self.rect(u - w / 2 + 0.03, yy - 0.02, u + w / 2 - 0.03, yy + 0.015,
                      shade(colour, 0.75))

    def label(self, u, y, s, colour, k=1):
        # Centred on (u, y) in pixels of the picture, k pixels a dot.
        cx = self.px + u * self.sx
        cy = self.py + (self.y1 - y) * self.sy
        text(self.pic, cx - text_width(s, k) / 2, cy - 2.5 * k, s, colour, k)


# ------------------------------------------------------------------ models


def mat(name):
    return "materials/street/" + name + ".mat.json"


FACING_ROAD = [-90, 90, 0]  # turns a plane (facing +y, u along x) to face -x with v up


class Model:
    def __init__(self):
        self.parts = []

    def add(self, mesh, material, pos, scale, rot=None, name=None, uv=None, segments=None,
            rings=None):
        p = {}
        if name:
            p["name"] = name
        p["mesh"] = mesh
        p["material"] = mat(material)
        p["position"] = [round(v, 4) for v in pos]
        if rot:
            p["rotation"] = rot
        p["scale"] = [round(v, 4) for v in scale]
        if segments:
            p["segments"] = segments
        if rings:
            p["rings"] = rings
        if uv:
            p["uvRect"] = uv
        assert all(abs(s) > 1e-6 for s in scale), (name, scale)
        self.parts.append(p)

    def box(self, uv, x0, x1, y0, y1, z0, z1, name=None, material="Atlas"):
        self.add("box", material, [(x0 + x1) / 2, (y0 + y1) / 2, (z0 + z1) / 2],
                 [x1 - x0, y1 - y0, z1 - z0], name=name, uv=uv)

    def cyl(self, uv, x, z, y0, y1, d, n, name=None, material="Atlas"):
        self.add("cylinder", material, [x, (y0 + y1) / 2, z], [d, y1 - y0, d], name=name, uv=uv,
                 segments=n)

    def sphere(self, uv, x, y, z, d, n, r, dy=None, name=None, material="Atlas"):
        self.add("sphere", material, [x, y, z], [d, dy or d, d], name=name, uv=uv, segments=n,
                 rings=r)

    def cone(self, uv, x, z, y0, y1, d, n, name=None, material="Atlas"):
        self.add("cone", material, [x, (y0 + y1) / 2, z], [d, y1 - y0, d], name=name, uv=uv,
                 segments=n)

    def wedge_x(self, uv, x0, x1, y0, y1, z0, z1, rising=+1, name=None):
        # A slope across x: rising +1 is low at x0 and high at x1.
        self.add("wedge", "Atlas", [(x0 + x1) / 2, (y0 + y1) / 2, (z0 + z1) / 2],
                 [z1 - z0, y1 - y0, x1 - x0], rot=[0, 90 if rising > 0 else -90, 0], name=name,
                 uv=uv)

    def wedge_z(self, uv, x0, x1, y0, y1, z0, z1, rising=+1, name=None):
        # A slope along z: rising +1 is low at z0 and high at z1.
        self.add("wedge", "Atlas", [(x0 + x1) / 2, (y0 + y1) / 2, (z0 + z1) / 2],
                 [x1 - x0, y1 - y0, z1 - z0], rot=[0, 0 if rising > 0 else 180, 0], name=name,
                 uv=uv)

    def vertices(self):
        return sum(verts(p["mesh"], p.get("segments", 16),
                         p.get("rings", 6 if p["mesh"] == "capsule" else 12)) for p in self.parts)

    def materials(self):
        return len({p["material"] for p in self.parts})

    def write(self, rel):
        path = os.path.join(ASSETS, rel)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w") as f:
            f.write('{\n  "parts": [\n')
            f.write(",\n".join("    " + json.dumps(p) for p in self.parts))
            f.write("\n  ]\n}\n")
        return self.vertices(), self.materials()


# ------------------------------------------------------------------ the road

ROAD = 2.6         # asphalt half-width
KERB = 2.8         # kerb's outer edge
VERGE = 3.25       # a grass verge for the trees and lamps, then the paving
WALK = 4.4         # sidewalk's outer edge
GRASS = 40         # grass reaches out to here; fog does the rest
DASH = 2.0         # lane dash length, one every 4
LANE_LINE = 0.9    # between the lanes at -1.8, 0 and 1.8
EDGE_LINE = 2.45

ASPHALT = [0.33, 0.34, 0.37]
LANE_WHITE = [0.96, 0.96, 0.92]
MANHOLE = [0.3, 0.31, 0.33]
PAVING_A = [0.88, 0.85, 0.79]
PAVING_B = [0.8, 0.77, 0.72]
KERB_GREY = [0.74, 0.74, 0.72]
GRASS_GREEN = [0.46, 0.7, 0.33]
HEDGE_GREEN = [0.3, 0.55, 0.28]

# Road.png, 512 x 1024: the floor's asphalt (32 long) and the start ground's (28 long) side by
# side, each the full height; then a column of paving and one of swatches.
ROAD_W, ROAD_H = 512, 1024
ASPHALT_W = 224
FLOOR_COL, START_COL, PAVING_COL, SWATCH_COL = 0, 224, 448, 496
PAVING_W = 48


def paint_asphalt(pic, col, z0, z1, crossing, manholes, rnd):
    sx = ASPHALT_W / (2 * ROAD)
    sz = ROAD_H / (z1 - z0)

    def at(x, z):
        return col + (x + ROAD) * sx, (z1 - z) * sz

    def strip(xa, xb, za, zb, colour):
        (pa, qa), (pb, qb) = at(xa, zb), at(xb, za)
        pic.fill(pa, qa, pb, qb, colour)

    pic.fill(col, 0, col + ASPHALT_W, ROAD_H, ASPHALT, 0.025, rnd)
    # Worn, darker tracks along the lane centres.
    for x in (-1.8, 0, 1.8):
        for dx in (-0.5, 0.5):
            strip(x + dx - 0.2, x + dx + 0.2, z0, z1, shade(ASPHALT, 0.94))
    # Dashes sit on world z = 2 (mod 4) both on floors (origin at 32 k) and on the start
    # ground (origin at 2): callers pass z0 that keeps that phase.
    z = z0 + 2 - DASH / 2
    while z + DASH <= z1 + 1e-6:
        # The dashes next to the crossing give way to it.
        if not (crossing and abs(z + DASH / 2) < 3):
            for x in (-LANE_LINE, LANE_LINE):
                strip(x - 0.07, x + 0.07, z, z + DASH, LANE_WHITE)
        z += 4
    if crossing:
        for i in range(5):
            x = -2.0 + i * 1.0
            strip(x - 0.25, x + 0.25, -1.5, 1.5, LANE_WHITE)
    for x in (-EDGE_LINE, EDGE_LINE):
        strip(x - 0.06, x + 0.06, z0, z1, LANE_WHITE)
    for x, z in manholes:
        cx, cy = at(x, z)
        # Drawn round on the ground: the picture squeezes z, so draw it as rows of a circle.
        r = 0.35
        for k in range(-int(r * sz) - 1, int(r * sz) + 2):
            dz = k / sz
            if abs(dz) > r:
                continue
            half = (r * r - dz * dz) ** 0.5
            for radius, colour in ((1.0, shade(MANHOLE, 0.8)), (0.85, MANHOLE)):
                h = half * radius if abs(dz) <= r * radius else -1
                if h > 0:
                    pic.fill(cx - h * sx, cy + k, cx + h * sx, cy + k + 1, colour)
        for k in (-0.15, 0, 0.15):
            strip(x + k - 0.015, x + k + 0.015, z - 0.25, z + 0.25, shade(MANHOLE, 0.8))


def road_picture():
    pic = Picture(ROAD_W, ROAD_H, ASPHALT)
    rnd = random.Random(11)
    paint_asphalt(pic, FLOOR_COL, -16, 16, True, [(-1.8, -7.5), (1.8, 8.5)], rnd)
    paint_asphalt(pic, START_COL, -14, 14, False, [(0, 5)], rnd)
    # Paving slabs: three across the walk, 64 along.
    cell = 16
    for j in range(ROAD_H // cell):
        for i in range(PAVING_W // cell):
            colour = PAVING_A if (i + j) % 2 == 0 else PAVING_B
            x, y = PAVING_COL + i * cell, j * cell
            pic.fill(x, y, x + cell, y + cell, colour, 0.015, rnd)
            pic.fill(x, y, x + cell, y + 1, shade(colour, 0.9))
    swatches = {}
    for i, (name, colour) in enumerate((("Kerb", KERB_GREY), ("Grass", GRASS_GREEN),
                                        ("Hedge", HEDGE_GREEN))):
        y = i * 32
        pic.fill(SWATCH_COL, y, SWATCH_COL + 16, y + 16, colour)
        swatches[name] = pic.uv(SWATCH_COL + 4, y + 4, SWATCH_COL + 12, y + 12, inset=0)
    return pic, swatches


def road(pic, swatches, col, z0, z1):
    """The surface from z0 to z1 (floor-local): asphalt, kerbs, verges, paving, grass, hedges."""
    m = Model()
    m.box(pic.uv(col, 0, col + ASPHALT_W, ROAD_H), -ROAD, ROAD, -0.3, 0, z0, z1, name="Asphalt",
          material="Road")
    paving = pic.uv(PAVING_COL, 0, PAVING_COL + PAVING_W, ROAD_H)
    for s in (-1, 1):
        lo, hi = sorted((s * ROAD, s * KERB))
        m.box(swatches["Kerb"], lo, hi, -0.3, 0.15, z0, z1, name="Kerb", material="Road")
        lo, hi = sorted((s * KERB, s * VERGE))
        m.box(swatches["Grass"], lo, hi, -0.3, 0.11, z0, z1, name="Verge", material="Road")
        lo, hi = sorted((s * VERGE, s * WALK))
        m.box(paving, lo, hi, -0.3, 0.13, z0, z1, name="Sidewalk", material="Road")
        lo, hi = sorted((s * WALK, s * GRASS))
        m.box(swatches["Grass"], lo, hi, -0.3, 0.1, z0, z1, name="Grass", material="Road")
        # A low hedge behind the deepest buildings closes the gaps between them.
        lo, hi = sorted((s * 10.5, s * 11.3))
        m.box(swatches["Hedge"], lo, hi, 0.1, 0.9, z0, z1, name="Hedge", material="Road")
    return m


# ------------------------------------------------------------------ street furniture
#
# Faceted and lean: poles are three-sided, crowns a handful of facets. Everything but the lamps'
# and the signal's light takes its colour from an atlas swatch, so a floor's furniture is three
# draws.

BARK = [0.46, 0.33, 0.23]
LEAVES = [0.38, 0.66, 0.3]
LEAVES_LIGHT = [0.56, 0.76, 0.32]
HYDRANT_RED = [0.86, 0.2, 0.16]
BENCH_WOOD = [0.66, 0.46, 0.27]
SOIL = [0.42, 0.32, 0.24]


def lamp(m, a, s, z):
    x = s * 2.98
    metal = a.swatch("PostMetal", POST_METAL)
    m.cyl(metal, x, z, 0.13, 3.1, 0.1, 3, name="LampPole")
    # The arm is a three-sided bar lying flat side down, its end the hood over the light.
    xh = x - s * 0.6
    x0, x1 = sorted((x, xh - s * 0.14))
    m.add("cylinder", "Atlas", [(x0 + x1) / 2, 3.05, z], [0.2, x1 - x0, 0.2], rot=[0, 0, 90],
          name="LampArm", uv=metal, segments=3)
    # A low glowing pyramid under the hood, seen from the side as well as from below.
    m.add("cone", "LampGlow", [xh, 2.95, z], [0.24, 0.1, 0.24], rot=[180, 45, 0],
          name="LampLight", segments=4)


def tree(m, a, s, z, big):
    x = s * 3.05
    m.cyl(a.swatch("Bark", BARK), x, z, 0.1, 1.9 if big else 1.6, 0.14, 3, name="Trunk")
    if big:
        m.sphere(a.swatch("Leaves", LEAVES), x, 2.45, z, 1.2, 6, 3, dy=1.3, name="Crown")
    else:
        m.cone(a.swatch("Leaves", LEAVES), x, z, 1.1, 2.7, 0.95, 5, name="Crown")
        m.cone(a.swatch("LeavesLight", LEAVES_LIGHT), x, z, 2.0, 3.2, 0.62, 5, name="CrownTop")


def hydrant(m, a, s, z):
    x = s * 2.95
    m.cyl(a.swatch("HydrantRed", HYDRANT_RED), x, z, 0.13, 0.62, 0.2, 5, name="HydrantBody")
    m.sphere(a.swatch("HydrantRed", HYDRANT_RED), x, 0.62, z, 0.24, 5, 2, dy=0.2,
             name="HydrantCap")


def bench(m, a, s, z):
    # Seat along the road, its back toward the buildings; the legs are one panel under the seat.
    x = s * 3.5
    wood = a.swatch("BenchWood", BENCH_WOOD)
    m.box(wood, x - 0.17, x + 0.17, 0.5, 0.56, z - 0.6, z + 0.6, name="BenchSeat")
    xb = x + s * 0.16
    m.box(wood, xb - 0.03, xb + 0.03, 0.62, 0.92, z - 0.6, z + 0.6, name="BenchBack")
    m.box(a.swatch("PostMetal", POST_METAL), x - 0.12, x + 0.12, 0.13, 0.5, z - 0.5, z + 0.5,
          name="BenchLegs")


def signal_head(a):
    # Three lamps on a dark head; the lit one is a glowing plate of its own.
    if "SignalHead" not in a.swatches:
        x, y = a.tile(32, 64)
        a.fill(x, y, x + 32, y + 64, POST_METAL)
        for i, colour in enumerate(([0.3, 0.24, 0.2], [0.3, 0.24, 0.2], [0.3, 0.34, 0.3])):
            a.disc(x + 16, y + 11 + i * 20, 7, colour)
        a.swatches["SignalHead"] = a.uv(x, y, x + 32, y + 64)
    return a.swatches["SignalHead"]


def traffic_light(m, a, s, z):
    # Faces the runner: its lamps look down -z.
    x = s * 2.95
    m.cyl(a.swatch("PostMetal", POST_METAL), x, z, 0.11, 3.0, 0.1, 3, name="SignalPole")
    m.box(signal_head(a), x - 0.14, x + 0.14, 2.2, 3.04, z - 0.1, z + 0.1, name="SignalHead")
    m.add("plane", "SignalGreen", [x, 2.37, z - 0.105], [0.16, 1, 0.16],
          rot=[-90, 0, 0], name="SignalLamp")


def furniture(a):
    """A floor's lamps, trees, hydrants, benches and signals. Lamps and trees stand at the gaps
    between building slots (floor-local z = -14, -10 ... 14) so they never stand in a building."""
    m = Model()
    gaps = list(range(-14, 15, 4))
    for i, z in enumerate(gaps):
        if i % 2 == 0:
            lamp(m, a, 1, z)
            tree(m, a, -1, z, big=(i % 4 == 0))
        else:
            lamp(m, a, -1, z)
            tree(m, a, 1, z, big=(i % 4 == 1))
    hydrant(m, a, 1, gaps[0] + 1.2)
    hydrant(m, a, -1, gaps[len(gaps) // 2] + 1.3)
    bench(m, a, 1, gaps[2] + 2)
    bench(m, a, -1, gaps[-2] - 2)
    # At the zebra crossing in the middle of the block.
    traffic_light(m, a, 1, -1.0)
    traffic_light(m, a, -1, 1.0)
    return m


def furniture_start(a):
    m = Model()
    # World gaps at z = 2 (mod 4) are local z = 0 (mod 4) on the start ground (origin z = 2).
    for i, z in enumerate(range(-12, 13, 4)):
        if i % 2 == 0:
            lamp(m, a, -1, z)
            tree(m, a, 1, z, big=(i % 4 == 0))
        else:
            lamp(m, a, 1, z)
            tree(m, a, -1, z, big=(i % 4 == 1))
    hydrant(m, a, -1, -4 + 1.2)
    bench(m, a, 1, 6)
    return m


# ------------------------------------------------------------------ buildings
#
# Building-local frame: the collider's road-side face is x = 0, the building reaches along +x;
# z is along the road, centred. Left buildings are turned round, so both end walls (z = +-L/2)
# face the camera on one side or the other: one box carries the end-wall picture on all its
# faces, and a plane just in front of its road side carries the front's. The visible wall stands
# a little back from the collider so the sidewalk shows in front of it. Anything that stands out
# of the wall (awnings, balconies, canopies, signs, roofs) stays a part of its own.

FRONT = 0.9


class Building(Model):
    def __init__(self, atlas, kind, depth, length, top):
        super().__init__()
        self.a = atlas
        self.kind = kind
        self.d = depth
        self.l = length
        self.top = top
        self.zl = length / 2 - 0.05  # the walls' half length, inside the slot
        col = KINDS.index(kind)
        x = col * CELL_W
        # End wall: u runs from the road side (x = FRONT) back; front: u runs along -z.
        self.end = Face(atlas, x, 0, CELL_W, CELL_H, depth - FRONT, 0.1, top)
        self.front = Face(atlas, x, CELL_H, CELL_W, CELL_H, 2 * self.zl, 0.1, top)
        self.end_uv = atlas.uv(x, 0, x + CELL_W, CELL_H)
        self.front_uv = atlas.uv(x, CELL_H, x + CELL_W, 2 * CELL_H)
        self.wall = WALL[kind]
        self.end.wall(self.wall)
        self.front.wall(self.wall)

    def fz(self, z):
        # A z along the front as u on its picture.
        return self.zl - z

    def ex(self, x):
        return x - FRONT

    def shell(self):
        self.box(self.end_uv, FRONT, self.d, 0.1, self.top, -self.zl, self.zl, name="Walls")
        self.add("plane", "Atlas", [FRONT - 0.01, (0.1 + self.top) / 2, 0],
                 [2 * self.zl, 1, self.top - 0.1], rot=FACING_ROAD, name="Front",
                 uv=self.front_uv)

    def swatch(self, name, colour):
        return self.a.swatch(name, colour)

    def cornice(self, y, colour=TRIM, out=0.15, h=0.25, name="Cornice"):
        self.box(self.swatch(name + str(colour), colour), FRONT - out, self.d, y - h, y,
                 -self.zl - out, self.zl + out, name=name)

    def awning(self, y, zc, w, uv, depth=0.7, drop=0.45):
        self.wedge_x(uv, FRONT - depth, FRONT, y - drop, y, zc - w / 2, zc + w / 2, rising=-1,
                     name="Awning")
        self.box(uv, FRONT - depth, FRONT - depth + 0.04, y - drop - 0.16, y - drop,
                 zc - w / 2, zc + w / 2, name="AwningValance")

    def sign(self, w, h, back, word, ink, k, vertical=False, border=None):
        """A sign board's picture (w x h pixels): word in ink on back; returns its uvRect."""
        x, y = self.a.tile(w, h)
        self.a.fill(x, y, x + w, y + h, border or back)
        if border:
            self.a.fill(x + 2, y + 2, x + w - 2, y + h - 2, back)
        if vertical:
            tw, th = 3 * k, (6 * len(word) - 1) * k
            text(self.a, x + (w - tw) // 2, y + (h - th) // 2, word, ink, k, vertical=True)
        else:
            tw, th = text_width(word, k), 5 * k
            text(self.a, x + (w - tw) // 2, y + (h - th) // 2, word, ink, k)
        return self.a.uv(x, y, x + w, y + h)


def stripes(atlas, a, b, n):
    x, y = atlas.tile(64, 64)
    for i in range(n):
        atlas.fill(x + i * 64 / n, y, x + (i + 1) * 64 / n, y + 64, a if i % 2 == 0 else b)
    return atlas.uv(x, y, x + 64, y + 64)


def plinth(face, h, colour=PLINTH):
    face.band(0.1, h, colour)
    face.band(h - 0.03, h, shade(colour, 1.15))


def shop(a):
    b = Building(a, "Shop", 3.5, 3.6, 3.2)
    f, e = b.front, b.end
    plinth(f, 0.3)
    plinth(e, 0.3)
    f.rect(b.fz(0.3), 0.3, b.fz(-1.55), 0.45, TRIM)
    f.rect(b.fz(0.3), 0.45, b.fz(-1.45), 2.1, GLASS)
    f.rect(b.fz(0.3), 1.6, b.fz(-1.45), 1.85, GLASS_HI)
    for z in (-0.9, -0.3):
        f.rect(b.fz(z + 0.03), 0.45, b.fz(z - 0.03), 2.1, TRIM)
    f.door(b.fz(0.95), 0.8, 2.1, DOOR_GREEN)
    f.rect(b.fz(1.5), 2.8, b.fz(-1.5), 3.1, SIGN_RED)
    f.label(b.fz(0), 2.95, "MARKET", SIGN_YELLOW, 2)
    e.window(b.ex(2.3), 0.9, 1.0, 1.2)
    e.rect(b.ex(1.05), 0.9, b.ex(1.65), 1.9, SIGN_YELLOW)  # a poster
    e.rect(b.ex(1.1), 1.55, b.ex(1.6), 1.8, SIGN_RED)
    e.band(2.8, 3.1, SIGN_RED)
    b.shell()
    b.awning(2.75, -0.2, 3.3, stripes(a, [0.88, 0.22, 0.2], WHITE, 8))
    b.cornice(3.45, TRIM, out=0.12, h=0.25)
    # Roof clutter for the skyline: an air conditioner and a sign on a frame.
    b.box(b.swatch("RoofGrey", ROOF_GREY), 2.2, 3.1, 3.45, 3.9, 0.4, 1.3, name="AirCon")
    for z in (-1.3, -0.3):
        b.box(b.swatch("PostMetal", POST_METAL), 1.3, 1.36, 3.45, 3.9, z - 0.03, z + 0.03,
              name="SignLeg")
    b.box(b.sign(64, 24, SIGN_YELLOW, "SHOP", SIGN_RED, 3), 1.2, 1.3, 3.85, 4.35, -1.45, -0.15,
          name="RoofSign")
    return b


def apartment(a):
    b = Building(a, "ApartmentBlock", 5, 3.8, 8.6)
    f, e = b.front, b.end
    plinth(f, 0.5)
    plinth(e, 0.5)
    f.door(b.fz(0), 1.0, 2.1, DOOR_WOOD)
    for z in (-1.2, 1.2):
        f.window(b.fz(z), 0.9, 0.8, 1.2)
    for xc in (1.6, 3.4):
        e.window(b.ex(xc), 0.9, 0.8, 1.2)
    for g in (f, e):
        g.band(2.39, 2.51, TRIM)
    for fl in range(1, 4):
        y = 0.6 + fl * 2.1
        for z in (-1.2, 0, 1.2):
            f.window(b.fz(z), y, 0.75, 1.25)
        for xc in (1.6, 3.4):
            e.window(b.ex(xc), y, 0.8, 1.25)
    b.shell()
    # Balconies on the middle column: slab and railing in one box.
    rail = rail_picture(a, b.wall, TRIM, [0.35, 0.36, 0.38])
    for fl in range(1, 4):
        y = 0.6 + fl * 2.1
        b.box(rail, FRONT - 0.5, FRONT, y - 0.2, y + 0.4, -0.6, 0.6, name="Balcony")
    b.box(b.swatch("Trim", TRIM), FRONT - 0.6, FRONT, 2.35, 2.45, -0.75, 0.75, name="DoorCanopy")
    b.cornice(8.9, TRIM, out=0.18, h=0.35)
    b.box(b.swatch("RoofGrey", ROOF_GREY), 3.0, 4.2, 8.9, 9.6, -0.8, 0.8, name="RoofHut")
    b.cyl(b.swatch("RoofGrey", ROOF_GREY), 1.6, 0.9, 8.9, 9.8, 0.8, 8, name="WaterTank")
    b.cone(b.swatch("RoofSlate", ROOF_SLATE), 1.6, 0.9, 9.8, 10.2, 0.85, 8, name="TankLid")
    return b


def rail_picture(a, wall, frame, bars):
    # The wall shows between the bars, so the box reads as an open railing.
    key = "Rail" + str(frame)
    if key not in a.swatches:
        x, y = a.tile(64, 32)
        a.fill(x, y, x + 64, y + 32, shade(wall, 0.9))
        a.fill(x, y, x + 64, y + 4, frame)
        a.fill(x, y + 26, x + 64, y + 32, frame)
        for i in range(0, 64, 6):
            a.fill(x + i, y + 4, x + i + 2, y + 26, bars)
        a.swatches[key] = a.uv(x, y, x + 64, y + 32)
    return a.swatches[key]


def office(a):
    b = Building(a, "OfficeTower", 5.5, 3.8, 14.8)
    f, e = b.front, b.end
    f.rect(b.fz(1.6), 0.13, b.fz(-1.6), 2.6, GLASS_DARK)
    f.rect(b.fz(1.6), 1.8, b.fz(-1.6), 2.1, GLASS_DARK_HI)
    for z in (-0.8, 0, 0.8):
        f.rect(b.fz(z + 0.03), 0.13, b.fz(z - 0.03), 2.6, POST_METAL)
    e.rect(b.ex(1.6), 0.13, b.ex(4.4), 2.6, GLASS_DARK)
    e.rect(b.ex(1.6), 1.8, b.ex(4.4), 2.1, GLASS_DARK_HI)
    for x in (2.5, 3.5):
        e.rect(b.ex(x - 0.03), 0.13, b.ex(x + 0.03), 2.6, POST_METAL)
    # Ribbon windows, one a storey, on the front and both ends; pilasters split the front.
    for fl in range(5):
        y = 3.5 + fl * 2.2
        f.rect(b.fz(b.zl - 0.2), y, b.fz(-b.zl + 0.2), y + 1.5, GLASS_DARK)
        f.rect(b.fz(b.zl - 0.2), y + 1.0, b.fz(-b.zl + 0.2), y + 1.25, GLASS_DARK_HI)
        e.rect(b.ex(FRONT + 0.3), y, b.ex(b.d - 0.3), y + 1.5, GLASS_DARK)
        e.rect(b.ex(FRONT + 0.3), y + 1.0, b.ex(b.d - 0.3), y + 1.25, GLASS_DARK_HI)
        for x in (2.4, 3.95):
            e.rect(b.ex(x - 0.04), y, b.ex(x + 0.04), y + 1.5, shade(b.wall, 0.85))
    for z in (-1.2, 0, 1.2):
        f.rect(b.fz(z + 0.1), 3.2, b.fz(z - 0.1), 14.6, b.wall)
        f.rect(b.fz(z - 0.07), 3.2, b.fz(z - 0.1), 14.6, shade(b.wall, 0.85))
    b.shell()
    b.box(b.swatch("PostMetal", POST_METAL), FRONT - 1.0, FRONT, 2.7, 2.9, -1.8, 1.8,
          name="Canopy")
    b.box(b.sign(96, 16, SIGN_BLUE, "OFFICE", WHITE, 2), FRONT - 1.02, FRONT - 0.9, 2.9, 3.2,
          -1.4, 1.4, name="CanopySign")
    b.cornice(3.3, shade(b.wall, 0.92), out=0.1, h=0.2, name="Ledge")
    b.cornice(15.0, POST_METAL, out=0.12, h=0.35)
    # Stepped crown and a mast.
    x, y = a.tile(32, 32)
    a.fill(x, y, x + 32, y + 32, b.wall)
    a.fill(x, y + 8, x + 32, y + 20, GLASS_DARK)
    b.box(a.uv(x, y, x + 32, y + 32), 1.4, 4.6, 14.8, 16.0, -1.4, 1.4, name="Crown")
    b.cyl(b.swatch("PostMetal", POST_METAL), 3.0, 0, 16.0, 18.0, 0.08, 3, name="Mast")
    b.sphere(b.swatch("SignRed", SIGN_RED), 3.0, 18.0, 0, 0.16, 4, 2, name="MastLight")
    return b


def cafe(a):
    b = Building(a, "CornerCafe", 3.2, 3.4, 2.8)
    f, e = b.front, b.end
    plinth(f, 0.3)
    plinth(e, 0.3)
    for z0, z1 in ((-1.4, -0.1), (0.9, 1.45)):
        f.rect(b.fz(z1) - 0.04, 0.36, b.fz(z0) + 0.04, 2.04, TRIM)
        f.rect(b.fz(z1), 0.4, b.fz(z0), 2.0, GLASS)
        f.rect(b.fz(z1), 1.5, b.fz(z0), 1.7, GLASS_HI)
    f.label(b.fz(-0.75), 1.1, "CAFE", WHITE, 2)
    f.door(b.fz(0.4), 0.7, 2.0, DOOR_WOOD)
    e.window(b.ex(1.8), 0.8, 0.9, 1.1)
    # A chalk menu board by the window.
    e.rect(b.ex(1.0), 0.5, b.ex(1.25), 1.4, [0.2, 0.22, 0.2])
    e.rect(b.ex(1.03), 1.2, b.ex(1.22), 1.25, WHITE)
    b.shell()
    b.awning(2.55, 0, 3.2, stripes(a, [0.2, 0.58, 0.38], WHITE, 8), depth=0.8, drop=0.4)
    b.cornice(3.0, TRIM, out=0.12, h=0.22)
    # A blade sign out from the wall, so the camera sees it face on.
    z = -b.zl + 0.25
    b.box(b.sign(48, 32, SIGN_YELLOW, "CAFE", [0.5, 0.22, 0.12], 2), FRONT - 0.6, FRONT - 0.05,
          1.9, 2.4, z - 0.05, z + 0.05, name="BladeSign")
    # A potted shrub each side of the door.
    for z in (-0.05, 0.85):
        b.box(b.swatch("Pot", [0.62, 0.36, 0.26]), FRONT - 0.32, FRONT - 0.08, 0.13, 0.45,
              z - 0.12, z + 0.12, name="Pot")
        b.sphere(b.swatch("Leaves", LEAVES), FRONT - 0.2, 0.62, z, 0.4, 5, 3, name="Shrub")
    return b


def bricks(face, y0, y1, colour):
    # Courses of brick with staggered joints, drawn before the windows.
    mortar = shade(colour, 0.86)
    h = 0.25
    y, row = y0, 0
    while y < y1:
        face.rect(0, y, face.width, y + 0.03, mortar)
        off = 0.2 if row % 2 else 0
        u = off
        while u < face.width:
            face.rect(u, y, u + 0.03, y + h, mortar)
            u += 0.4
        y += h
        row += 1


def brick_house(a):
    b = Building(a, "BrickHouse", 4, 3.6, 4.0)
    f, e = b.front, b.end
    for g in (f, e):
        bricks(g, 0.1, 4.0, b.wall)
        plinth(g, 0.4)
        g.band(2.15, 2.25, TRIM)
    f.door(b.fz(-0.9), 0.9, 2.0, DOOR_GREEN)
    f.window(b.fz(0.7), 0.9, 1.1, 1.2)
    for z in (-0.9, 0.7):
        f.window(b.fz(z), 2.45, 0.9, 1.1)
    e.window(b.ex(2.0), 1.0, 0.8, 1.1)
    e.window(b.ex(2.0), 2.5, 0.8, 1.0)
    b.shell()
    b.box(b.swatch("Plinth", PLINTH), FRONT - 0.35, FRONT, 0.1, 0.28, -1.5, -0.3, name="Step")
    b.cornice(4.1, TRIM, out=0.14, h=0.18)
    # Pitched roof: ridge along the road, gables on the ends.
    slate = tiles(a, ROOF_SLATE)
    ridge = (FRONT + b.d) / 2
    b.wedge_x(slate, FRONT - 0.2, ridge, 4.1, 5.0, -b.zl - 0.15, b.zl + 0.15, rising=+1,
              name="RoofFront")
    b.wedge_x(slate, ridge, b.d, 4.1, 5.0, -b.zl - 0.15, b.zl + 0.15, rising=-1,
              name="RoofBack")
    b.box(b.swatch("Brick", b.wall), 3.0, 3.4, 4.0, 5.6, 0.6, 1.0, name="Chimney")
    b.box(b.swatch("Trim", TRIM), 2.95, 3.45, 5.6, 5.7, 0.55, 1.05, name="ChimneyCap")
    return b


def tiles(a, colour):
    key = "Tiles" + str(colour)
    if key not in a.swatches:
        x, y = a.tile(32, 32)
        a.fill(x, y, x + 32, y + 32, colour)
        for r in range(0, 32, 6):
            a.fill(x, y + r, x + 32, y + r + 1, shade(colour, 0.8))
        a.swatches[key] = a.uv(x, y, x + 32, y + 32)
    return a.swatches[key]


def warehouse(a):
    b = Building(a, "Warehouse", 6, 3.9, 3.6)
    f, e = b.front, b.end
    for g in (f, e):
        n = int(g.width / 0.12)
        for i in range(n):
            if i % 2:
                g.rect(i * g.width / n, 0.1, (i + 1) * g.width / n, 3.6, shade(b.wall, 0.86))
        plinth(g, 0.5)
    # Roller door in a frame, a side door, a strip of high windows and a name board.
    f.rect(b.fz(0.6), 0.13, b.fz(-1.8), 2.85, SIGN_YELLOW)
    f.rect(b.fz(0.45), 0.13, b.fz(-1.65), 2.7, [0.7, 0.72, 0.74])
    y = 0.13
    while y < 2.7:
        f.rect(b.fz(0.45), y, b.fz(-1.65), y + 0.04, [0.58, 0.6, 0.63])
        y += 0.16
    f.door(b.fz(1.2), 0.75, 2.0, SIGN_BLUE)
    f.window(b.fz(1.2), 3.0, 0.9, 0.4, sill=False, lintel=False, mullion=False)
    f.rect(b.fz(0.4), 3.05, b.fz(-1.6), 3.45, SIGN_BLUE)
    f.label(b.fz(-0.6), 3.25, "DEPOT", WHITE, 1)
    for xc in (1.6, 3.1, 4.6):
        e.window(b.ex(xc), 2.7, 1.0, 0.55, sill=False, lintel=False)
    b.shell()
    # Saw-tooth roof: three teeth, glazing on their steep faces.
    x = FRONT
    w = (b.d - FRONT) / 3
    for i in range(3):
        b.wedge_x(b.swatch("RoofGrey", ROOF_GREY), x, x + w, 3.6, 4.5, -b.zl - 0.05,
                  b.zl + 0.05, rising=+1, name="RoofTooth")
        b.box(b.swatch("Glass", GLASS), x + w - 0.04, x + w + 0.01, 3.65, 4.45, -b.zl + 0.2,
              b.zl - 0.2, name="RoofLight")
        x += w
    return b


def townhouse(a):
    b = Building(a, "Townhouse", 3.8, 3.4, 5.4)
    f, e = b.front, b.end
    plinth(f, 0.45)
    plinth(e, 0.45)
    f.door(b.fz(0.8), 0.85, 2.2, DOOR_WOOD)
    f.rect(b.fz(1.2), 2.2, b.fz(0.4), 2.4, GLASS)
    for fl in range(1, 3):
        y = 0.7 + fl * 1.8
        for z in (-0.75, 0.8):
            f.window(b.fz(z), y, 0.7, 1.3)
            for dz in (-0.48, 0.48):
                f.shutter(b.fz(z + dz), y, 0.26, 1.3, DOOR_GREEN)
        e.window(b.ex(2.1), y, 0.7, 1.2)
        for dx in (-0.48, 0.48):
            e.shutter(b.ex(2.1 + dx), y, 0.26, 1.2, DOOR_GREEN)
    e.window(b.ex(2.1), 0.9, 0.7, 1.2)
    b.shell()
    b.box(b.swatch("Plinth", PLINTH), FRONT - 0.45, FRONT, 0.1, 0.33, 0.25, 1.35, name="Stoop")
    # Bay window on the ground floor.
    x, y = a.tile(48, 48)
    a.fill(x, y, x + 48, y + 48, b.wall)
    a.fill(x + 4, y + 12, x + 44, y + 40, TRIM)
    a.fill(x + 6, y + 14, x + 42, y + 38, GLASS)
    a.fill(x + 6, y + 18, x + 42, y + 23, GLASS_HI)
    a.fill(x + 23, y + 14, x + 25, y + 38, TRIM)
    b.box(a.uv(x, y, x + 48, y + 48), FRONT - 0.4, FRONT, 0.1, 2.1, -1.4, -0.05, name="Bay")
    b.box(b.swatch("Trim", TRIM), FRONT - 0.5, FRONT, 2.1, 2.25, -1.5, 0.05, name="BayTop")
    b.cornice(5.55, TRIM, out=0.15, h=0.2)
    # Mansard roof with a dormer.
    tile = tiles(a, ROOF_TERRACOTTA)
    b.wedge_x(tile, FRONT - 0.1, FRONT + 1.1, 5.55, 6.5, -b.zl - 0.1, b.zl + 0.1, rising=+1,
              name="Mansard")
    b.box(tile, FRONT + 1.1, b.d, 5.55, 6.5, -b.zl - 0.1, b.zl + 0.1, name="RoofBlock")
    x, y = a.tile(32, 32)
    a.fill(x, y, x + 32, y + 32, b.wall)
    a.fill(x + 6, y + 6, x + 26, y + 30, TRIM)
    a.fill(x + 8, y + 8, x + 24, y + 28, GLASS)
    b.box(a.uv(x, y, x + 32, y + 32), FRONT + 0.4, FRONT + 1.2, 5.5, 6.3, -0.45, 0.45,
          name="Dormer")
    for z0, z1, rising in ((-0.5, 0, +1), (0, 0.5, -1)):
        b.wedge_z(tile, FRONT + 0.35, FRONT + 1.25, 6.3, 6.6, z0, z1, rising=rising,
                  name="DormerRoof")
    return b


def hotel(a):
    b = Building(a, "Hotel", 5, 3.8, 11.2)
    f, e = b.front, b.end
    stone = shade(b.wall, 0.85)
    for g in (f, e):
        g.band(0.1, 0.8, stone)
        g.band(2.95, 3.25, shade(b.wall, 0.92))
    # Entrance: glass doors between small windows.
    f.rect(b.fz(0.95), 0.13, b.fz(-0.95), 2.55, GOLD)
    f.rect(b.fz(0.9), 0.13, b.fz(-0.9), 2.5, GLASS_DARK)
    f.rect(b.fz(0.9), 1.9, b.fz(-0.9), 2.15, GLASS_DARK_HI)
    f.rect(b.fz(0.03), 0.13, b.fz(-0.03), 2.5, GOLD)
    for z in (-1.5, 1.5):
        f.window(b.fz(z), 1.0, 0.4, 1.2, lintel=False, mullion=False)
    for xc in (1.5, 3.3):
        e.window(b.ex(xc), 1.0, 0.7, 1.2)
    # Juliet balconies: a railing over the foot of each upper window.
    rail = [0.2, 0.22, 0.25]

    def juliet(g, u, y):
        g.rect(u - 0.4, y - 0.1, u + 0.4, y - 0.04, TRIM)
        g.rect(u - 0.42, y + 0.4, u + 0.42, y + 0.45, rail)
        k = u - 0.38
        while k < u + 0.4:
            g.rect(k, y - 0.04, k + 0.025, y + 0.4, rail)
            k += 0.1

    for fl in range(4):
        y = 3.6 + fl * 1.9
        for z in (-1.2, 0, 1.2):
            f.window(b.fz(z), y, 0.65, 1.2)
            juliet(f, b.fz(z), y)
        for xc in (1.5, 3.3):
            e.window(b.ex(xc), y, 0.7, 1.2)
            juliet(e, b.ex(xc), y)
    b.shell()
    x, y = a.tile(32, 16)
    a.fill(x, y, x + 32, y + 16, GOLD)
    a.fill(x + 2, y + 3, x + 30, y + 13, SIGN_RED)
    b.box(a.uv(x, y, x + 32, y + 16), FRONT - 1.03, FRONT, 2.5, 2.8, -1.12, 1.12, name="Canopy")
    for z in (-1.0, 1.0):
        b.cyl(b.swatch("PostMetal", POST_METAL), FRONT - 0.92, z, 0.13, 2.5, 0.06, 4,
              name="CanopyPost")
    # A tall blade sign, its name reading down.
    z = b.zl - 0.2
    b.box(b.sign(24, 64, SIGN_RED, "HOTEL", GOLD, 2, vertical=True, border=GOLD), FRONT - 0.5,
          FRONT - 0.1, 4.6, 8.4, z - 0.06, z + 0.06, name="BladeSign")
    b.box(b.swatch("PostMetal", POST_METAL), FRONT - 0.12, FRONT, 8.25, 8.32, z - 0.03,
          z + 0.03, name="SignBracket")
    b.cornice(11.5, TRIM, out=0.2, h=0.35)
    x, y = a.tile(48, 16)
    a.fill(x, y, x + 48, y + 16, b.wall)
    for i in range(4):
        a.fill(x + 3 + i * 11, y + 4, x + 11 + i * 11, y + 13, GLASS)
    b.box(a.uv(x, y, x + 48, y + 16), FRONT + 0.3, 4.4, 11.5, 12.0, -1.2, 1.2, name="Penthouse")
    b.box(b.swatch("Gold", GOLD), FRONT + 0.25, 4.45, 11.95, 12.08, -1.25, 1.25,
          name="PenthouseTrim")
    return b


BUILDINGS = {
    "Shop": shop, "ApartmentBlock": apartment, "OfficeTower": office, "CornerCafe": cafe,
    "BrickHouse": brick_house, "Warehouse": warehouse, "Townhouse": townhouse, "Hotel": hotel,
}

# ------------------------------------------------------------------ materials

MATERIALS = {
    "Atlas": {"texture": "textures/street/Atlas.png"},
    "Road": {"texture": "textures/street/Road.png"},
    "LampGlow": {"color": [1, 0.96, 0.82], "emissive": [0.55, 0.5, 0.32]},
    "SignalGreen": {"color": [0.45, 1, 0.55], "emissive": [0.25, 0.75, 0.35]},
}


def main():
    mdir = os.path.join(ASSETS, "materials", "street")
    os.makedirs(mdir, exist_ok=True)
    # The street's materials are only these: older ones go.
    for old in os.listdir(mdir):
        if old.endswith(".mat.json") and old[:-len(".mat.json")] not in MATERIALS:
            os.remove(os.path.join(mdir, old))
    for name, desc in MATERIALS.items():
        desc = dict(desc)
        desc.setdefault("shading", "flat")
        with open(os.path.join(mdir, name + ".mat.json"), "w") as f:
            f.write(json.dumps(desc) + "\n")
    atlas = Atlas()
    road_pic, road_swatches = road_picture()
    counts = {}
    # A floor is 32 long; the start ground runs from z = -12 to 16 around its origin at 2.
    counts["Road"] = road(road_pic, road_swatches, FLOOR_COL, -16, 16).write(
        "models/street/Road.model.json")
    counts["StartRoad"] = road(road_pic, road_swatches, START_COL, -14, 14).write(
        "models/street/StartRoad.model.json")
    counts["Furniture"] = furniture(atlas).write("models/street/Furniture.model.json")
    counts["StartFurniture"] = furniture_start(atlas).write(
        "models/street/StartFurniture.model.json")
    for name, make in BUILDINGS.items():
        counts[name] = make(atlas).write("models/street/buildings/" + name + ".model.json")
    atlas.write("textures/street/Atlas.png")
    road_pic.write("textures/street/Road.png")
    print(f"{'model':16s} {'vertices':>8s} {'materials':>9s}")
    for k, (v, n) in counts.items():
        print(f"{k:16s} {v:8d} {n:9d}")
    for pic, name in ((atlas, "Atlas"), (road_pic, "Road")):
        print(f"textures/street/{name}.png {pic.w} x {pic.h}")


if __name__ == "__main__":
    main()
