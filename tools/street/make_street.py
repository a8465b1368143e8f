#!/usr/bin/env python3
"""Writes the street's models and materials (assets/models/street, assets/materials/street).

The street is low-poly primitives: this script places them so that windows, dashes and paving
stay on their grids. Run it from anywhere; it prints each model's vertex count.
"""
import json
import os

ROOT = os.path.normpath(os.path.join(os.path.dirname(__file__), "..", ".."))
ASSETS = os.path.join(ROOT, "assets")

# Vertices of each primitive as the engine builds it (engine/render/Mesh.cpp).
VERTS = {"box": 24, "plane": 4, "cylinder": 68, "sphere": 221, "cone": 50, "wedge": 18,
         "capsule": 238}

# ------------------------------------------------------------------ materials

MATERIALS = {
    # road and ground
    "Asphalt": {"color": [0.33, 0.34, 0.37]},
    "LaneWhite": {"color": [0.96, 0.96, 0.92]},
    "Kerb": {"color": [0.74, 0.74, 0.72]},
    "Paving": {"pattern": {"type": "checker", "cells": 2, "colorA": [0.88, 0.85, 0.79],
                           "colorB": [0.8, 0.77, 0.72]}, "textureScale": [1.5, 5]},
    "Grass": {"color": [0.46, 0.7, 0.33]},
    "Soil": {"color": [0.42, 0.32, 0.24]},
    "Hedge": {"color": [0.3, 0.55, 0.28]},
    # street furniture
    "Bark": {"color": [0.46, 0.33, 0.23]},
    "Leaves": {"color": [0.38, 0.66, 0.3]},
    "LeavesLight": {"color": [0.56, 0.76, 0.32]},
    "PostMetal": {"color": [0.22, 0.27, 0.3]},
    "LampGlow": {"color": [1, 0.96, 0.82], "emissive": [0.55, 0.5, 0.32]},
    "HydrantRed": {"color": [0.86, 0.2, 0.16]},
    "BenchWood": {"color": [0.66, 0.46, 0.27]},
    "SignalOff": {"color": [0.3, 0.24, 0.2]},
    "SignalGreen": {"color": [0.45, 1, 0.55], "emissive": [0.25, 0.75, 0.35]},
    # building trim
    "Glass": {"color": [0.46, 0.62, 0.78], "emissive": [0.04, 0.06, 0.09]},
    "GlassDark": {"color": [0.26, 0.38, 0.52], "emissive": [0.03, 0.05, 0.08]},
    "Trim": {"color": [0.95, 0.94, 0.9]},
    "DoorWood": {"color": [0.45, 0.27, 0.17]},
    "DoorGreen": {"color": [0.18, 0.42, 0.34]},
    "RoofGrey": {"color": [0.42, 0.43, 0.46]},
    "RoofSlate": {"color": [0.3, 0.33, 0.4]},
    "RoofTerracotta": {"color": [0.74, 0.36, 0.25]},
    "Gold": {"color": [0.92, 0.74, 0.3], "emissive": [0.08, 0.06, 0.02]},
    "SignRed": {"color": [0.86, 0.24, 0.22]},
    "SignBlue": {"color": [0.22, 0.45, 0.8]},
    "SignYellow": {"color": [0.98, 0.8, 0.26]},
    "Awning": {"pattern": {"type": "stripes", "cells": 8, "colorA": [0.88, 0.22, 0.2],
                           "colorB": [0.97, 0.95, 0.9], "direction": "u"}},
    "AwningGreen": {"pattern": {"type": "stripes", "cells": 8, "colorA": [0.2, 0.58, 0.38],
                                "colorB": [0.97, 0.95, 0.9], "direction": "u"}},
    "AwningBlue": {"pattern": {"type": "stripes", "cells": 6, "colorA": [0.22, 0.42, 0.75],
                               "colorB": [0.97, 0.95, 0.9], "direction": "u"}},
    # walls, one a building kind
    "WallMint": {"color": [0.56, 0.8, 0.72]},
    "WallCream": {"color": [0.96, 0.87, 0.66]},
    "WallConcrete": {"color": [0.78, 0.8, 0.83]},
    "WallTerracotta": {"color": [0.9, 0.56, 0.38]},
    "Brick": {"pattern": {"type": "stripes", "cells": 16, "colorA": [0.72, 0.31, 0.23],
                          "colorB": [0.64, 0.27, 0.21], "direction": "v"}},
    "Corrugated": {"pattern": {"type": "stripes", "cells": 32, "colorA": [0.5, 0.64, 0.7],
                               "colorB": [0.42, 0.55, 0.61], "direction": "u"}},
    "ShutterGrey": {"pattern": {"type": "stripes", "cells": 16, "colorA": [0.7, 0.72, 0.74],
                                "colorB": [0.58, 0.6, 0.63], "direction": "v"}},
    "WallPowderBlue": {"color": [0.62, 0.74, 0.9]},
    "WallSand": {"color": [0.9, 0.8, 0.62]},
    "Plinth": {"color": [0.55, 0.54, 0.55]},
    "Railing": {"pattern": {"type": "stripes", "cells": 8, "colorA": [0.2, 0.22, 0.25],
                            "colorB": [0.86, 0.77, 0.6], "direction": "u"}},
    "Manhole": {"color": [0.34, 0.35, 0.37]},
}


def mat(name):
    return "materials/street/" + name + ".mat.json"


# ------------------------------------------------------------------ parts


class Model:
    def __init__(self):
        self.parts = []

    def add(self, mesh, material, pos, scale, rot=None, name=None):
        p = {}
        if name:
            p["name"] = name
        p["mesh"] = mesh
        p["material"] = mat(material)
        p["position"] = [round(v, 4) for v in pos]
        if rot:
            p["rotation"] = rot
        p["scale"] = [round(v, 4) for v in scale]
        assert all(abs(s) > 1e-6 for s in scale), (name, scale)
        self.parts.append(p)

    def box(self, material, x0, x1, y0, y1, z0, z1, name=None):
        self.add("box", material, [(x0 + x1) / 2, (y0 + y1) / 2, (z0 + z1) / 2],
                 [x1 - x0, y1 - y0, z1 - z0], name=name)

    def plane(self, material, x0, x1, y, z0, z1, name=None):
        self.add("plane", material, [(x0 + x1) / 2, y, (z0 + z1) / 2], [x1 - x0, 1, z1 - z0],
                 name=name)

    def cyl(self, material, x, z, y0, y1, d, name=None):
        self.add("cylinder", material, [x, (y0 + y1) / 2, z], [d, y1 - y0, d], name=name)

    def sphere(self, material, x, y, z, d, dy=None, name=None):
        self.add("sphere", material, [x, y, z], [d, dy or d, d], name=name)

    def cone(self, material, x, z, y0, y1, d, name=None):
        self.add("cone", material, [x, (y0 + y1) / 2, z], [d, y1 - y0, d], name=name)

    def wedge_x(self, material, x0, x1, y0, y1, z0, z1, rising=+1, name=None):
        # A slope across x: rising +1 is low at x0 and high at x1.
        self.add("wedge", material, [(x0 + x1) / 2, (y0 + y1) / 2, (z0 + z1) / 2],
                 [z1 - z0, y1 - y0, x1 - x0], rot=[0, 90 if rising > 0 else -90, 0], name=name)

    def wedge_z(self, material, x0, x1, y0, y1, z0, z1, rising=+1, name=None):
        # A slope along z: rising +1 is low at z0 and high at z1.
        self.add("wedge", material, [(x0 + x1) / 2, (y0 + y1) / 2, (z0 + z1) / 2],
                 [x1 - x0, y1 - y0, z1 - z0], rot=[0, 0 if rising > 0 else 180, 0], name=name)

    def vertices(self):
        return sum(VERTS[p["mesh"]] for p in self.parts)

    def write(self, rel):
        path = os.path.join(ASSETS, rel)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w") as f:
            f.write('{\n  "parts": [\n')
            f.write(",\n".join("    " + json.dumps(p) for p in self.parts))
            f.write("\n  ]\n}\n")
        return self.vertices()


# ------------------------------------------------------------------ the road

ROAD = 2.6         # asphalt half-width
KERB = 2.8         # kerb's outer edge
VERGE = 3.25       # a grass verge for the trees and lamps, then the paving
WALK = 4.4         # sidewalk's outer edge
GRASS = 40         # grass reaches out to here; fog does the rest
DASH = 2.0         # lane dash length, one every 4
LANE_LINE = 0.9    # between the lanes at -1.8, 0 and 1.8
EDGE_LINE = 2.45


def road(z0, z1, crossing, manholes):
    """The surface from z0 to z1 (floor-local): asphalt, markings, kerbs, paving, grass."""
    m = Model()
    m.box("Asphalt", -ROAD, ROAD, -0.3, 0, z0, z1, name="Asphalt")
    # Dashes sit on world z = 2 (mod 4) both on floors (origin at 32 k) and on the start
    # ground (origin at 2): callers pass z0 that keeps that phase.
    z = z0 + 2 - DASH / 2
    while z + DASH <= z1 + 1e-6:
        # The dashes next to the crossing give way to it.
        if not (crossing and abs(z + DASH / 2) < 3):
            for x in (-LANE_LINE, LANE_LINE):
                m.plane("LaneWhite", x - 0.07, x + 0.07, 0.004, z, z + DASH, name="Dash")
        z += 4
    if crossing:
        # A zebra crossing in the middle of each block.
        for i in range(5):
            x = -2.0 + i * 1.0
            m.plane("LaneWhite", x - 0.25, x + 0.25, 0.005, -1.5, 1.5, name="Zebra")
    for x, z in manholes:
        m.add("cylinder", "Manhole", [x, -0.02, z], [0.7, 0.05, 0.7], name="Manhole")
    for x in (-EDGE_LINE, EDGE_LINE):
        m.plane("LaneWhite", x - 0.06, x + 0.06, 0.004, z0, z1, name="EdgeLine")
    for s in (-1, 1):
        lo, hi = sorted((s * ROAD, s * KERB))
        m.box("Kerb", lo, hi, -0.3, 0.15, z0, z1, name="Kerb")
        lo, hi = sorted((s * KERB, s * VERGE))
        m.box("Grass", lo, hi, -0.3, 0.11, z0, z1, name="Verge")
        # Paving in 4-long slabs keeps the tiles square whatever the length.
        z = z0
        while z < z1 - 1e-6:
            lo, hi = sorted((s * VERGE, s * WALK))
            m.box("Paving", lo, hi, -0.3, 0.13, z, min(z + 4, z1), name="Sidewalk")
            z += 4
        lo, hi = sorted((s * WALK, s * GRASS))
        m.box("Grass", lo, hi, -0.3, 0.1, z0, z1, name="Grass")
        # A low hedge behind the deepest buildings closes the gaps between them.
        lo, hi = sorted((s * 10.5, s * 11.3))
        m.box("Hedge", lo, hi, 0.1, 0.9, z0, z1, name="Hedge")
    return m


def lamp(m, s, z):
    x = s * 2.98
    m.cyl("PostMetal", x, z, 0.13, 0.35, 0.2, name="LampBase")
    m.cyl("PostMetal", x, z, 0.35, 3.1, 0.09, name="LampPole")
    m.box("PostMetal", *sorted((x, x - s * 0.6)), 3.02, 3.1, z - 0.04, z + 0.04, name="LampArm")
    xh = x - s * 0.6
    m.box("PostMetal", xh - 0.14, xh + 0.14, 3.0, 3.1, z - 0.1, z + 0.1, name="LampHood")
    m.box("LampGlow", xh - 0.11, xh + 0.11, 2.93, 3.0, z - 0.07, z + 0.07, name="LampLight")


def tree(m, s, z, big):
    x = s * 3.05
    m.plane("Soil", x - 0.22, x + 0.22, 0.115, z - 0.3, z + 0.3, name="TreePit")
    m.cyl("Bark", x, z, 0.1, 1.9 if big else 1.6, 0.14, name="Trunk")
    if big:
        m.sphere("Leaves", x, 2.35, z, 1.1, 1.2, name="Crown")
        m.sphere("LeavesLight", x - s * 0.12, 2.8, z - 0.1, 0.7, name="CrownTop")
    else:
        m.cone("Leaves", x, z, 1.1, 2.7, 0.9, name="Crown")
        m.cone("LeavesLight", x, z, 2.0, 3.2, 0.6, name="CrownTop")


def hydrant(m, s, z):
    x = s * 2.95
    m.cyl("HydrantRed", x, z, 0.13, 0.62, 0.2, name="HydrantBody")
    m.sphere("HydrantRed", x, 0.62, z, 0.2, name="HydrantCap")
    m.cyl("Trim", x, z, 0.5, 0.55, 0.24, name="HydrantRing")
    m.box("HydrantRed", x - 0.03, x + 0.03, 0.38, 0.46, z - 0.16, z + 0.16, name="HydrantNozzles")


def bench(m, s, z):
    # Seat along the road, its back toward the buildings.
    x = s * 3.5
    m.box("BenchWood", x - 0.17, x + 0.17, 0.5, 0.56, z - 0.6, z + 0.6, name="BenchSeat")
    xb = x + s * 0.16
    m.box("BenchWood", xb - 0.03, xb + 0.03, 0.62, 0.92, z - 0.6, z + 0.6, name="BenchBack")
    for dz in (-0.5, 0.5):
        m.box("PostMetal", x - 0.15, x + 0.15, 0.13, 0.5, z + dz - 0.03, z + dz + 0.03,
              name="BenchLeg")


def traffic_light(m, s, z):
    # Faces the runner: its lamps look down -z.
    x = s * 2.95
    m.cyl("PostMetal", x, z, 0.11, 3.0, 0.1, name="SignalPole")
    m.box("PostMetal", x - 0.14, x + 0.14, 2.2, 3.0, z - 0.1, z + 0.1, name="SignalHead")
    m.box("PostMetal", x - 0.17, x + 0.17, 3.0, 3.04, z - 0.25, z + 0.1, name="SignalVisor")
    for i, material in enumerate(("SignalOff", "SignalOff", "SignalGreen")):
        y = 2.85 - i * 0.25
        m.add("cylinder", material, [x, y, z - 0.11], [0.18, 0.04, 0.18], rot=[90, 0, 0],
              name="SignalLamp")


def furniture():
    """A floor's lamps, trees, hydrants, benches and signals. Lamps and trees stand at the gaps
    between building slots (floor-local z = -14, -10 ... 14) so they never stand in a building."""
    m = Model()
    gaps = list(range(-14, 15, 4))
    for i, z in enumerate(gaps):
        if i % 2 == 0:
            lamp(m, 1, z)
            tree(m, -1, z, big=(i % 4 == 0))
        else:
            lamp(m, -1, z)
            tree(m, 1, z, big=(i % 4 == 1))
    hydrant(m, 1, gaps[0] + 1.2)
    hydrant(m, -1, gaps[len(gaps) // 2] + 1.3)
    bench(m, 1, gaps[2] + 2)
    bench(m, -1, gaps[-2] - 2)
    # At the zebra crossing in the middle of the block.
    traffic_light(m, 1, -1.0)
    traffic_light(m, -1, 1.0)
    return m


# ------------------------------------------------------------------ buildings
#
# Building-local frame: the collider's road-side face is x = 0, the building reaches along +x;
# z is along the road, centred. Left buildings are turned round, so both end walls (z = +-L/2)
# face the camera on one side or the other: they are detailed alike. The visible wall stands a
# little back from the collider so the sidewalk shows in front of it.

FRONT = 0.9


class Building(Model):
    def __init__(self, depth, length, wall):
        super().__init__()
        self.d = depth
        self.l = length
        self.wall = wall
        self.zl = length / 2 - 0.05  # the walls' half length, inside the slot

    def body(self, y0, y1, x0=FRONT, x1=None, zl=None, material=None):
        zl = zl or self.zl
        self.box(material or self.wall, x0, x1 or self.d, y0, y1, -zl, zl, name="Wall")

    def plinth(self, h=0.35, x0=FRONT):
        self.box("Plinth", x0 - 0.04, self.d, 0.1, h, -self.zl - 0.04, self.zl + 0.04,
                 name="Plinth")

    def front_window(self, y0, h, zc, w, glass="Glass", sill=True, frame=True, x=FRONT):
        self.box(glass, x - 0.04, x + 0.02, y0, y0 + h, zc - w / 2, zc + w / 2, name="Window")
        if frame:
            self.box("Trim", x - 0.07, x + 0.02, y0 + h, y0 + h + 0.08, zc - w / 2 - 0.06,
                     zc + w / 2 + 0.06, name="Lintel")
        if sill:
            self.box("Trim", x - 0.12, x + 0.02, y0 - 0.08, y0, zc - w / 2 - 0.08,
                     zc + w / 2 + 0.08, name="Sill")

    def end_windows(self, y0, h, xc, w, glass="Glass", sill=True, zl=None):
        zl = zl or self.zl
        for s in (-1, 1):
            z = s * zl
            self.box(glass, xc - w / 2, xc + w / 2, y0, y0 + h,
                     *sorted((z - s * 0.02, z + s * 0.04)), name="EndWindow")
            if sill:
                self.box("Trim", xc - w / 2 - 0.08, xc + w / 2 + 0.08, y0 - 0.08, y0,
                         *sorted((z - s * 0.02, z + s * 0.1)), name="EndSill")

    def door(self, zc, w=0.9, h=2.0, material="DoorWood", x=FRONT):
        self.box("Trim", x - 0.06, x + 0.02, 0.13, h + 0.15, zc - w / 2 - 0.1, zc + w / 2 + 0.1,
                 name="DoorFrame")
        self.box(material, x - 0.09, x + 0.02, 0.13, h, zc - w / 2, zc + w / 2, name="Door")

    def cornice(self, y, material="Trim", out=0.15, h=0.25, zl=None):
        zl = zl or self.zl
        self.box(material, FRONT - out, self.d, y - h, y, -zl - out, zl + out, name="Cornice")

    def band(self, y, material="Trim", out=0.06, h=0.12):
        self.box(material, FRONT - out, self.d, y - h / 2, y + h / 2, -self.zl - out,
                 self.zl + out, name="Band")

    def awning(self, y, zc, w, material="Awning", depth=0.7, drop=0.45):
        self.wedge_x(material, FRONT - depth, FRONT, y - drop, y, zc - w / 2, zc + w / 2,
                     rising=-1, name="Awning")
        self.box(material, FRONT - depth, FRONT - depth + 0.04, y - drop - 0.16, y - drop,
                 zc - w / 2, zc + w / 2, name="AwningValance")

    def blade_sign(self, y0, y1, z, material, out=0.55):
        # Sticks out from the wall, so the camera sees it face on.
        self.box("PostMetal", FRONT - 0.12, FRONT, y1 - 0.1, y1 - 0.04, z - 0.03, z + 0.03,
                 name="SignBracket")
        self.box(material, FRONT - out, FRONT - 0.1, y0, y1 - 0.12, z - 0.05, z + 0.05,
                 name="BladeSign")


def shop():
    b = Building(3.5, 3.6, "WallMint")
    b.body(0.1, 3.2)
    b.plinth(0.3)
    b.box("Glass", FRONT - 0.05, FRONT + 0.02, 0.45, 2.1, -1.45, 0.3, name="ShopWindow")
    b.box("Trim", FRONT - 0.15, FRONT + 0.02, 0.3, 0.45, -1.55, 0.4, name="ShopSill")
    for z in (-0.9, -0.3):
        b.box("Trim", FRONT - 0.07, FRONT, 0.45, 2.1, z - 0.03, z + 0.03, name="Mullion")
    b.door(0.95, w=0.8, h=2.1, material="DoorGreen")
    b.awning(2.75, -0.2, 3.3, "Awning")
    b.box("SignRed", FRONT - 0.06, FRONT + 0.02, 2.8, 3.1, -1.5, 1.5, name="Fascia")
    b.box("SignYellow", FRONT - 0.08, FRONT - 0.05, 2.88, 3.02, -1.0, 1.0, name="Lettering")
    b.cornice(3.45, "Trim", out=0.12, h=0.25)
    b.end_windows(0.9, 1.2, 2.3, 1.0)
    # Roof clutter for the skyline: an air conditioner and a sign on a frame.
    b.box("RoofGrey", 2.2, 3.1, 3.2, 3.75, 0.4, 1.3, name="AirCon")
    b.box("PostMetal", 2.18, 2.22, 3.45, 3.7, 0.5, 1.2, name="AirConGrille")
    for z in (-1.3, -0.3):
        b.box("PostMetal", 1.3, 1.36, 3.2, 3.9, z - 0.03, z + 0.03, name="SignLeg")
    b.box("SignYellow", 1.2, 1.3, 3.85, 4.35, -1.45, -0.15, name="RoofSign")
    b.box("SignRed", 1.17, 1.2, 3.95, 4.25, -1.35, -0.25, name="RoofSignText")
    return b


def apartment():
    b = Building(5, 3.8, "WallCream")
    b.body(0.1, 8.6)
    b.plinth(0.5)
    b.door(0.0, w=1.0, h=2.1, material="DoorWood")
    b.box("Trim", FRONT - 0.6, FRONT, 2.35, 2.45, -0.75, 0.75, name="DoorCanopy")
    b.front_window(0.9, 1.2, -1.2, 0.8)
    b.front_window(0.9, 1.2, 1.2, 0.8)
    for f in range(1, 4):
        y = 0.6 + f * 2.1
        for z in (-1.2, 0, 1.2):
            b.front_window(y, 1.25, z, 0.75)
        # Balconies on the middle column.
        b.box("Trim", FRONT - 0.5, FRONT, y - 0.2, y - 0.1, -0.6, 0.6, name="Balcony")
        b.box("Trim", FRONT - 0.5, FRONT - 0.44, y - 0.1, y + 0.4, -0.6, 0.6,
              name="Parapet")
        for xc in (1.6, 3.4):
            b.end_windows(y, 1.25, xc, 0.8)
    b.band(2.45)
    b.cornice(8.9, "Trim", out=0.18, h=0.35)
    b.box("RoofGrey", 3.0, 4.2, 8.9, 9.6, -0.8, 0.8, name="RoofHut")
    b.cyl("RoofGrey", 1.6, 0.9, 8.9, 9.8, 0.8, name="WaterTank")
    b.cone("RoofSlate", 1.6, 0.9, 9.8, 10.2, 0.85, name="TankLid")
    return b


def office():
    b = Building(5.5, 3.8, "WallConcrete")
    b.body(0.1, 14.8)
    # Entrance lobby: a tall glass front under a deep canopy.
    b.box("GlassDark", FRONT - 0.05, FRONT + 0.02, 0.13, 2.6, -1.6, 1.6, name="Lobby")
    for z in (-0.8, 0, 0.8):
        b.box("PostMetal", FRONT - 0.08, FRONT, 0.13, 2.6, z - 0.03, z + 0.03, name="LobbyMullion")
    b.box("PostMetal", FRONT - 1.0, FRONT, 2.7, 2.9, -1.8, 1.8, name="Canopy")
    b.box("SignBlue", FRONT - 1.02, FRONT - 0.9, 2.9, 3.2, -1.4, 1.4, name="CanopySign")
    # Ribbon windows, one a storey, on the front and both ends; pilasters split them.
    for f in range(5):
        y = 3.5 + f * 2.2
        b.box("GlassDark", FRONT - 0.05, FRONT + 0.02, y, y + 1.5, -b.zl + 0.2, b.zl - 0.2,
              name="Ribbon")
        for s in (-1, 1):
            z = s * b.zl
            b.box("GlassDark", FRONT + 0.3, b.d - 0.3, y, y + 1.5,
                  *sorted((z - s * 0.02, z + s * 0.04)), name="EndRibbon")
    for z in (-1.2, 0, 1.2):
        b.box("WallConcrete", FRONT - 0.14, FRONT, 3.2, 14.6, z - 0.1, z + 0.1, name="Pilaster")
    b.cornice(3.3, "WallConcrete", out=0.1, h=0.2)
    b.cornice(15.0, "PostMetal", out=0.12, h=0.35)
    # Stepped crown and a mast.
    b.box("WallConcrete", 1.4, 4.6, 14.8, 16.0, -1.4, 1.4, name="Crown")
    b.box("GlassDark", 1.35, 4.65, 15.2, 15.7, -1.45, 1.45, name="CrownGlass")
    b.cyl("PostMetal", 3.0, 0, 16.0, 18.0, 0.08, name="Mast")
    b.sphere("SignRed", 3.0, 18.0, 0, 0.16, name="MastLight")
    return b


def cafe():
    b = Building(3.2, 3.4, "WallTerracotta")
    b.body(0.1, 2.8)
    b.plinth(0.3)
    b.box("Glass", FRONT - 0.05, FRONT + 0.02, 0.4, 2.0, -1.4, -0.1, name="CafeWindow")
    b.box("Glass", FRONT - 0.05, FRONT + 0.02, 0.4, 2.0, 0.9, 1.45, name="CafeWindow")
    b.door(0.4, w=0.7, h=2.0, material="DoorWood")
    b.awning(2.55, 0, 3.2, "AwningGreen", depth=0.8, drop=0.4)
    b.cornice(3.0, "Trim", out=0.12, h=0.22)
    b.blade_sign(1.9, 2.5, -b.zl + 0.25, "SignYellow", out=0.6)
    # A potted shrub each side of the door.
    for z in (-0.05, 0.85):
        b.cyl("PostMetal", FRONT - 0.2, z, 0.13, 0.45, 0.24, name="Pot")
        b.sphere("Leaves", FRONT - 0.2, 0.6, z, 0.36, name="Shrub")
    b.end_windows(0.8, 1.1, 1.8, 0.9)
    return b


def brick_house():
    b = Building(4, 3.6, "Brick")
    b.body(0.1, 4.0)
    b.plinth(0.4)
    b.door(-0.9, w=0.9, h=2.0, material="DoorGreen")
    b.box("Plinth", FRONT - 0.35, FRONT, 0.1, 0.28, -1.5, -0.3, name="Step")
    b.front_window(0.9, 1.2, 0.7, 1.1)
    for z in (-0.9, 0.7):
        b.front_window(2.45, 1.1, z, 0.9)
    b.band(2.2, "Trim", out=0.05, h=0.1)
    b.cornice(4.1, "Trim", out=0.14, h=0.18)
    # Pitched roof: ridge along the road, gables on the ends.
    ridge = (FRONT + b.d) / 2
    b.wedge_x("RoofSlate", FRONT - 0.2, ridge, 4.0, 5.0, -b.zl - 0.15, b.zl + 0.15, rising=+1,
              name="RoofFront")
    b.wedge_x("RoofSlate", ridge, b.d, 4.0, 5.0, -b.zl - 0.15, b.zl + 0.15, rising=-1,
              name="RoofBack")
    b.box("Brick", 3.0, 3.4, 4.0, 5.6, 0.6, 1.0, name="Chimney")
    b.box("Trim", 2.95, 3.45, 5.6, 5.7, 0.55, 1.05, name="ChimneyCap")
    b.end_windows(1.0, 1.1, 2.0, 0.8)
    b.end_windows(2.5, 1.0, 2.0, 0.8)
    return b


def warehouse():
    b = Building(6, 3.9, "Corrugated")
    b.body(0.1, 3.6)
    b.box("Plinth", FRONT - 0.04, b.d, 0.1, 0.5, -b.zl - 0.04, b.zl + 0.04, name="Plinth")
    # Roller door in a frame, a side door and a strip of high windows.
    b.box("ShutterGrey", FRONT - 0.06, FRONT + 0.02, 0.13, 2.7, -1.65, 0.45, name="RollerDoor")
    b.box("SignYellow", FRONT - 0.1, FRONT + 0.02, 0.13, 2.85, -1.8, -1.65, name="DoorPost")
    b.box("SignYellow", FRONT - 0.1, FRONT + 0.02, 0.13, 2.85, 0.45, 0.6, name="DoorPost")
    b.box("SignYellow", FRONT - 0.1, FRONT + 0.02, 2.7, 2.85, -1.8, 0.6, name="DoorHead")
    b.door(1.2, w=0.75, h=2.0, material="SignBlue")
    b.front_window(3.0, 0.4, 1.2, 0.9, sill=False, frame=False)
    for xc in (1.6, 3.1, 4.6):
        b.end_windows(2.7, 0.55, xc, 1.0, sill=False)
    b.box("SignBlue", FRONT - 0.05, FRONT + 0.02, 3.05, 3.45, -1.6, 0.4, name="NameBoard")
    # Saw-tooth roof: three teeth, glazing on their steep faces.
    x = FRONT
    for i in range(3):
        w = (b.d - FRONT) / 3
        b.wedge_x("RoofGrey", x, x + w, 3.6, 4.5, -b.zl - 0.05, b.zl + 0.05, rising=+1,
                  name="RoofTooth")
        b.box("Glass", x + w - 0.04, x + w + 0.01, 3.65, 4.45, -b.zl + 0.2, b.zl - 0.2,
              name="RoofLight")
        x += w
    return b


def townhouse():
    b = Building(3.8, 3.4, "WallPowderBlue")
    b.body(0.1, 5.4)
    b.plinth(0.45)
    b.door(0.8, w=0.85, h=2.2, material="DoorWood")
    b.box("Glass", FRONT - 0.05, FRONT + 0.02, 2.2, 2.4, 0.4, 1.2, name="Fanlight")
    b.box("Plinth", FRONT - 0.45, FRONT, 0.1, 0.33, 0.25, 1.35, name="Stoop")
    # Bay window on the ground floor.
    b.box("WallPowderBlue", FRONT - 0.4, FRONT, 0.1, 2.1, -1.4, -0.05, name="Bay")
    b.box("Glass", FRONT - 0.44, FRONT - 0.38, 0.7, 1.8, -1.3, -0.15, name="BayWindow")
    b.box("Trim", FRONT - 0.5, FRONT, 2.1, 2.25, -1.5, 0.05, name="BayTop")
    for f in range(1, 3):
        y = 0.7 + f * 1.8
        for z in (-0.75, 0.8):
            b.front_window(y, 1.3, z, 0.7)
            for dz in (-0.48, 0.48):  # shutters
                b.box("DoorGreen", FRONT - 0.06, FRONT, y, y + 1.3, z + dz - 0.13, z + dz + 0.13,
                      name="Shutter")
        b.end_windows(y, 1.2, 2.1, 0.7)
    b.end_windows(0.9, 1.2, 2.1, 0.7)
    b.cornice(5.55, "Trim", out=0.15, h=0.2)
    # Mansard roof with a dormer.
    b.wedge_x("RoofTerracotta", FRONT - 0.1, FRONT + 1.1, 5.4, 6.5, -b.zl - 0.1, b.zl + 0.1,
              rising=+1, name="Mansard")
    b.box("RoofTerracotta", FRONT + 1.1, b.d, 5.4, 6.5, -b.zl - 0.1, b.zl + 0.1, name="RoofBlock")
    b.box("WallPowderBlue", FRONT + 0.4, FRONT + 1.2, 5.5, 6.3, -0.45, 0.45, name="Dormer")
    b.box("Glass", FRONT + 0.36, FRONT + 0.42, 5.65, 6.15, -0.3, 0.3, name="DormerWindow")
    for z0, z1, rising in ((-0.5, 0, +1), (0, 0.5, -1)):
        b.wedge_z("RoofTerracotta", FRONT + 0.35, FRONT + 1.25, 6.3, 6.6, z0, z1, rising=rising,
                  name="DormerRoof")
    return b


def hotel():
    b = Building(5, 3.8, "WallSand")
    b.body(0.1, 11.2)
    b.plinth(0.8, x0=FRONT - 0.05)
    # Entrance: revolving glass, canopy with gold edge, and a tall blade sign.
    b.box("GlassDark", FRONT - 0.05, FRONT + 0.02, 0.13, 2.5, -0.9, 0.9, name="Entrance")
    b.box("SignRed", FRONT - 1.0, FRONT, 2.55, 2.75, -1.1, 1.1, name="Canopy")
    b.box("Gold", FRONT - 1.03, FRONT - 0.97, 2.5, 2.8, -1.12, 1.12, name="CanopyEdge")
    for z in (-1.0, 1.0):
        b.cyl("PostMetal", FRONT - 0.92, z, 0.13, 2.55, 0.06, name="CanopyPost")
    b.front_window(1.0, 1.2, -1.5, 0.4, frame=False)
    b.front_window(1.0, 1.2, 1.5, 0.4, frame=False)
    b.band(3.1, "WallSand", out=0.1, h=0.3)
    for f in range(4):
        y = 3.6 + f * 1.9
        for z in (-1.2, 0, 1.2):
            b.front_window(y, 1.2, z, 0.65, frame=True)
            b.box("Railing", FRONT - 0.33, FRONT - 0.3, y - 0.04, y + 0.4, z - 0.4, z + 0.4,
                  name="JulietRail")
            b.box("PostMetal", FRONT - 0.35, FRONT - 0.28, y + 0.4, y + 0.45, z - 0.42, z + 0.42,
                  name="JulietRailTop")
            b.box("Trim", FRONT - 0.35, FRONT, y - 0.1, y - 0.04, z - 0.42, z + 0.42,
                  name="JulietFloor")
        for xc in (1.5, 3.3):
            b.end_windows(y, 1.2, xc, 0.7)
    b.blade_sign(4.6, 8.4, b.zl - 0.2, "SignRed", out=0.5)
    b.box("Gold", FRONT - 0.45, FRONT - 0.15, 4.8, 8.1, b.zl - 0.26, b.zl - 0.14, name="SignFace")
    b.cornice(11.5, "Trim", out=0.2, h=0.35)
    b.box("WallSand", FRONT + 0.3, 4.4, 11.2, 12.0, -1.2, 1.2, name="Penthouse")
    b.box("Gold", FRONT + 0.25, 4.45, 11.9, 12.05, -1.25, 1.25, name="PenthouseTrim")
    return b


BUILDINGS = {
    "Shop": shop, "ApartmentBlock": apartment, "OfficeTower": office, "CornerCafe": cafe,
    "BrickHouse": brick_house, "Warehouse": warehouse, "Townhouse": townhouse, "Hotel": hotel,
}


def main():
    mdir = os.path.join(ASSETS, "materials", "street")
    os.makedirs(mdir, exist_ok=True)
    for name, desc in MATERIALS.items():
        desc = dict(desc)
        desc.setdefault("shading", "flat")
        with open(os.path.join(mdir, name + ".mat.json"), "w") as f:
            f.write(json.dumps(desc) + "\n")
    counts = {}
    # A floor is 32 long; the start ground runs from z = -12 to 16 around its origin at 2.
    floor_road = road(-16, 16, True, [(-1.8, -7.5), (1.8, 8.5)])
    counts["Road"] = floor_road.write("models/street/Road.model.json")
    start_road = road(-14, 14, False, [(0, 5)])
    counts["StartRoad"] = start_road.write("models/street/StartRoad.model.json")
    counts["Furniture"] = furniture().write("models/street/Furniture.model.json")
    start = furniture_start()
    counts["StartFurniture"] = start.write("models/street/StartFurniture.model.json")
    for name, make in BUILDINGS.items():
        counts[name] = make().write("models/street/buildings/" + name + ".model.json")
    for k, v in counts.items():
        print(f"{k:16s} {v:6d}")


def furniture_start():
    m = Model()
    # World gaps at z = 2 (mod 4) are local z = 0 (mod 4) on the start ground (origin z = 2).
    for i, z in enumerate(range(-12, 13, 4)):
        if i % 2 == 0:
            lamp(m, -1, z)
            tree(m, 1, z, big=(i % 4 == 0))
        else:
            lamp(m, 1, z)
            tree(m, -1, z, big=(i % 4 == 1))
    hydrant(m, -1, -4 + 1.2)
    bench(m, 1, 6)
    return m


if __name__ == "__main__":
    main()
