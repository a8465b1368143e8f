#!/usr/bin/env python3
"""Counts what the street's models cost as they are on disk: vertices (as the engine builds the
primitives, engine/render/Mesh.cpp), materials (draws) and parts, and the street textures' sizes."""
import glob
import json
import os
import struct

ROOT = os.path.normpath(os.path.join(os.path.dirname(__file__), "..", ".."))
ASSETS = os.path.join(ROOT, "assets")
DEFAULT_RINGS = {"sphere": 12, "capsule": 6}


def part_vertices(p):
    n = p.get("segments", 16)
    r = p.get("rings", DEFAULT_RINGS.get(p["mesh"], 0))
    return {"box": 24, "plane": 4, "wedge": 18, "ramp": 18, "cylinder": 4 * n + 4,
            "cone": 3 * n + 2, "sphere": (r + 1) * (n + 1),
            "capsule": (2 * r + 2) * (n + 1)}[p["mesh"]]


def main():
    paths = sorted(glob.glob(os.path.join(ASSETS, "models", "street", "**", "*.model.json"),
                             recursive=True))
    print(f"{'model':50s} {'vertices':>8s} {'materials':>9s} {'parts':>5s}")
    for path in paths:
        parts = json.load(open(path))["parts"]
        v = sum(part_vertices(p) for p in parts)
        m = len({p.get("material") for p in parts})
        print(f"{os.path.relpath(path, ASSETS):50s} {v:8d} {m:9d} {len(parts):5d}")
    total = 0
    for path in sorted(glob.glob(os.path.join(ASSETS, "textures", "street", "*.png"))):
        with open(path, "rb") as f:
            w, h = struct.unpack(">II", f.read(24)[16:24])
        total += w * h * 4
        print(f"{os.path.relpath(path, ASSETS):50s} {w} x {h}, {w * h * 4 / 2**20:.1f} MB RGBA "
              f"({w * h * 4 * 4 / 3 / 2**20:.1f} MB with mip levels), "
              f"{os.path.getsize(path) / 1024:.0f} KB file")
    print(f"textures in all: {total / 2**20:.1f} MB RGBA")


if __name__ == "__main__":
    main()
