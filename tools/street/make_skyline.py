#!/usr/bin/env python3
"""Writes the town beyond the street (assets/models/street/Skyline*.model.json and
assets/materials/street/Skyline*.mat.json): two rows of plain blocks each side of the road, a
nearer row of mid-rise blocks with window bands on the faces that look at the street and a far
row of towers, on the grass behind the street's buildings. Each model is one tile of 48 units
along the road; the run lays its tiles end to end ahead of the camera, the menu shows a few.

Flat colours only, no picture: at that distance the fog softens them into the sky, and a
software rasteriser draws a tile as four batches. Run it from anywhere; it prints each model's
vertex count. The random source is seeded, so the files come out the same every time.
"""
import json
import os
import random

ROOT = os.path.normpath(os.path.join(os.path.dirname(__file__), "..", ".."))
ASSETS = os.path.join(ROOT, "assets")
TILE = 48.0

MATERIALS = {
    "SkylineSand": [0.80, 0.74, 0.64],
    "SkylineSlate": [0.60, 0.66, 0.76],
    "SkylineBrick": [0.74, 0.56, 0.48],
    "SkylineRoof": [0.42, 0.44, 0.50],
    "SkylineGlass": [0.34, 0.44, 0.58],
}
BODIES = ["SkylineSand", "SkylineSlate", "SkylineBrick"]


def mat(name):
    return "materials/street/%s.mat.json" % name


def box(name, material, pos, scale):
    return {"name": name, "mesh": "box", "material": mat(material),
            "position": [round(v, 3) for v in pos], "scale": [round(v, 3) for v in scale]}


def row(rng, side, x_near, x_far, h_min, h_max, bands):
    """Blocks along one tile on one side (side -1 left, +1 right)."""
    parts = []
    z = rng.uniform(0, 3)
    while z < TILE - 3:
        width = rng.uniform(4, 8)  # along the road
        depth = rng.uniform(4, x_far - x_near)
        height = rng.uniform(h_min, h_max)
        near = x_near + rng.uniform(0, 2)
        cx = side * (near + depth / 2)
        cz = z + width / 2
        body = rng.choice(BODIES)
        parts.append(box("Block", body, (cx, height / 2, cz), (depth, height, width)))
        parts.append(box("Roof", "SkylineRoof", (cx, height + 0.2, cz), (depth * 0.8, 0.4, width * 0.8)))
        if bands:
            # Window bands on the face toward the street, every floor but the ground one.
            face = side * near - side * 0.04
            y = 2.2
            while y < height - 1:
                parts.append(box("Windows", "SkylineGlass", (face, y, cz), (0.1, 0.7, width * 0.82)))
                y += 1.8
        z += width + rng.uniform(0.5, 2.5)
    return parts


def tile(seed):
    rng = random.Random(seed)
    parts = []
    for side in (-1, 1):
        parts += row(rng, side, 14, 22, 7, 15, True)
        parts += row(rng, side, 27, 38, 14, 30, False)
    return {"parts": parts}


def main():
    for name, colour in MATERIALS.items():
        path = os.path.join(ASSETS, "materials", "street", name + ".mat.json")
        with open(path, "w") as f:
            json.dump({"color": colour, "shading": "flat"}, f)
            f.write("\n")
    for i, seed in enumerate((11, 23)):
        model = tile(seed)
        path = os.path.join(ASSETS, "models", "street", "Skyline%d.model.json" % (i + 1))
        with open(path, "w") as f:
            f.write('{\n  "parts": [\n')
            f.write(",\n".join("    " + json.dumps(p) for p in model["parts"]))
            f.write("\n  ]\n}\n")
        print("%s: %d parts, %d vertices" % (os.path.relpath(path, ROOT), len(model["parts"]),
                                              24 * len(model["parts"])))


if __name__ == "__main__":
    main()
