#!/usr/bin/env python3
"""Writes the arena shooter's art: the player's and the three enemies' box-part bodies, the
arena, their materials, clips and controllers, and the HUD's game-over clip (assets/models/shooter,
assets/materials/shooter, assets/templates/shooter/art, assets/anim/shooter).

The bodies are posed by forward kinematics here, so the player's hands are solved onto the gun's
grips and the muzzle's place in each pose is printed rather than guessed. Run it from anywhere;
it prints each template's vertex count, the muzzle and the spawn points.
"""
import json
import math
import os

ROOT = os.path.normpath(os.path.join(os.path.dirname(__file__), "..", ".."))
ASSETS = os.path.join(ROOT, "assets")


# ------------------------------------------------------------------ writing


def fmt(v):
    """A number as short as it reads: 1.0 as 1, 0.25 as 0.25, to four places."""
    r = round(float(v), 4)
    return str(int(r)) if r == int(r) else repr(r)


def dump(v, indent=0, width=100):
    """JSON with short lists and records on one line, longer ones broken at their entries."""
    flat = flat_dump(v)
    if len(flat) + indent <= width or not isinstance(v, (list, dict)):
        return flat
    pad = " " * (indent + 2)
    if isinstance(v, list):
        items = [pad + dump(x, indent + 2, width) for x in v]
        return "[\n" + ",\n".join(items) + "\n" + " " * indent + "]"
    items = [pad + json.dumps(k) + ": " + dump(x, indent + 2, width) for k, x in v.items()]
    return "{\n" + ",\n".join(items) + "\n" + " " * indent + "}"


def flat_dump(v):
    if isinstance(v, dict):
        return "{" + ", ".join(json.dumps(k) + ": " + flat_dump(x) for k, x in v.items()) + "}"
    if isinstance(v, list):
        return "[" + ", ".join(flat_dump(x) for x in v) + "]"
    if isinstance(v, float):
        return fmt(v)
    return json.dumps(v)


def write(rel, text):
    path = os.path.join(ASSETS, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        f.write(text + "\n")


# ------------------------------------------------------------------ maths (engine conventions)
#
# Euler degrees compose as yaw * pitch * roll (engine/core/Math.cpp); rotations are right-handed
# about each axis in x-right, y-up, z-forward space: a positive pitch turns +z toward -y.


def mat_mul(a, b):
    return [[sum(a[i][k] * b[k][j] for k in range(3)) for j in range(3)] for i in range(3)]


def mat_vec(m, v):
    return [sum(m[i][k] * v[k] for k in range(3)) for i in range(3)]


def rot_x(d):
    c, s = math.cos(math.radians(d)), math.sin(math.radians(d))
    return [[1, 0, 0], [0, c, -s], [0, s, c]]


def rot_y(d):
    c, s = math.cos(math.radians(d)), math.sin(math.radians(d))
    return [[c, 0, s], [0, 1, 0], [-s, 0, c]]


def rot_z(d):
    c, s = math.cos(math.radians(d)), math.sin(math.radians(d))
    return [[c, -s, 0], [s, c, 0], [0, 0, 1]]


def euler(e):
    return mat_mul(rot_y(e[1]), mat_mul(rot_x(e[0]), rot_z(e[2])))


def add(a, b):
    return [a[i] + b[i] for i in range(3)]


def sub(a, b):
    return [a[i] - b[i] for i in range(3)]


def length(a):
    return math.sqrt(sum(x * x for x in a))


# ------------------------------------------------------------------ materials


MATERIALS = {}


def mat(name, colour, emissive=None):
    MATERIALS[name] = {"color": colour, **({"emissive": emissive} if emissive else {}),
                       "shading": "flat"}
    return "materials/shooter/%s.mat.json" % name


# The player: a blue field jacket under a charcoal vest with orange flashes.
P_JACKET = mat("PlayerJacket", [0.2, 0.42, 0.78])
P_PANTS = mat("PlayerPants", [0.27, 0.29, 0.34])
P_VEST = mat("PlayerVest", [0.19, 0.2, 0.22])
P_ACCENT = mat("PlayerAccent", [1.0, 0.58, 0.12])
P_SKIN = mat("PlayerSkin", [0.95, 0.75, 0.58])
P_HELMET = mat("PlayerHelmet", [0.16, 0.26, 0.46])
P_BOOTS = mat("PlayerBoots", [0.36, 0.24, 0.15])
P_EYES = mat("PlayerEyes", [0.12, 0.1, 0.12])
GUN_METAL = mat("GunMetal", [0.17, 0.18, 0.2])
GUN_GRIP = mat("GunGrip", [0.3, 0.25, 0.2])
GUN_GLOW = mat("GunGlow", [1.0, 0.7, 0.3], [0.8, 0.45, 0.1])
GUN_BODY = mat("GunBody", [0.62, 0.64, 0.66])

# The zombie: grey-green skin, a torn mustard shirt, faded jeans, red eyes.
Z_SKIN = mat("ZombieSkin", [0.55, 0.72, 0.42])
Z_SHIRT = mat("ZombieShirt", [0.78, 0.62, 0.3])
Z_JEANS = mat("ZombieJeans", [0.32, 0.37, 0.5])
Z_BLOOD = mat("ZombieBlood", [0.5, 0.09, 0.08])
Z_DARK = mat("ZombieDark", [0.16, 0.14, 0.12])
Z_EYES = mat("ZombieEyes", [1.0, 0.3, 0.2], [0.9, 0.15, 0.05])

# The brute: crimson hide, charcoal rags, bone spikes and iron cuffs, yellow eyes.
B_HIDE = mat("BruteHide", [0.66, 0.2, 0.18])
B_HIDE_DARK = mat("BruteHideDark", [0.45, 0.12, 0.12])
B_RAGS = mat("BruteRags", [0.2, 0.19, 0.22])
B_BONE = mat("BruteBone", [0.93, 0.88, 0.74])
B_IRON = mat("BruteIron", [0.47, 0.49, 0.53])
B_LEATHER = mat("BruteLeather", [0.38, 0.24, 0.14])
B_EYES = mat("BruteEyes", [1.0, 0.85, 0.2], [0.9, 0.7, 0.05])

# The crawler: a violet shell over pale pink limbs, green eyes.
C_SHELL = mat("CrawlerShell", [0.5, 0.26, 0.68])
C_SHELL_DARK = mat("CrawlerShellDark", [0.3, 0.15, 0.42])
C_FLESH = mat("CrawlerFlesh", [0.93, 0.6, 0.74])
C_CLAW = mat("CrawlerClaw", [0.16, 0.1, 0.2])
C_EYES = mat("CrawlerEyes", [0.55, 1.0, 0.3], [0.35, 0.85, 0.1])

# The arena: the street's colours (tools/street/make_street.py) in plain swatches.
A_ASPHALT = mat("Asphalt", [0.37, 0.38, 0.41])
A_ASPHALT_DARK = mat("AsphaltPatch", [0.32, 0.33, 0.36])
A_PAVING = mat("Paving", [0.66, 0.64, 0.6])
A_PAINT = mat("LinePaint", [0.95, 0.94, 0.88])
A_HAZARD = mat("HazardYellow", [0.98, 0.78, 0.22])
A_BRICK = mat("Brick", [0.72, 0.31, 0.23])
A_BRICK_DARK = mat("BrickDark", [0.58, 0.24, 0.19])
A_CONCRETE = mat("Concrete", [0.74, 0.73, 0.7])
A_CONCRETE_DARK = mat("ConcreteDark", [0.55, 0.55, 0.54])
A_SHUTTER = mat("Shutter", [0.5, 0.64, 0.7])
A_SHUTTER_DARK = mat("ShutterDark", [0.36, 0.46, 0.52])
A_WOOD = mat("CrateWood", [0.72, 0.52, 0.3])
A_WOOD_DARK = mat("CrateWoodDark", [0.52, 0.36, 0.2])
A_VAN = mat("VanTeal", [0.24, 0.62, 0.6])
A_WHITE = mat("PaintWhite", [0.95, 0.94, 0.9])
A_GLASS = mat("Glass", [0.36, 0.5, 0.64])
A_RUBBER = mat("Rubber", [0.13, 0.13, 0.15])
A_METAL = mat("PostMetal", [0.22, 0.27, 0.3])
A_RED = mat("SignRed", [0.86, 0.24, 0.22])
A_DUMPSTER = mat("DumpsterGreen", [0.2, 0.45, 0.32])
A_LEAVES = mat("Leaves", [0.36, 0.62, 0.3])
A_LEAVES_LIGHT = mat("LeavesLight", [0.5, 0.74, 0.36])
A_BARK = mat("Bark", [0.42, 0.3, 0.2])
A_SOIL = mat("Soil", [0.33, 0.24, 0.17])
A_LAMP = mat("LampGlow", [1, 0.96, 0.82], [0.55, 0.5, 0.32])
A_AMBER = mat("LampAmber", [1, 0.7, 0.2], [0.6, 0.35, 0.05])


# ------------------------------------------------------------------ models


def verts(mesh, n=16, r=12):
    return {"box": 24, "plane": 4, "wedge": 18, "cylinder": 4 * n + 4, "cone": 3 * n + 2,
            "sphere": (r + 1) * (n + 1), "capsule": (2 * r + 2) * (n + 1)}[mesh]


MODEL_VERTS = {}
MODEL_POINTS = {}  # a model's outline points in its own space, for keeping bodies on the floor


def outline(p):
    """Points on a part's surface, enough to find its lowest: a box's corners, a round part's
    rims (its segments start at +x and run toward +z)."""
    mesh, n = p["mesh"], p.get("segments", 16)
    if mesh in ("box", "wedge", "plane"):
        pts = [[x, y, z] for x in (-0.5, 0.5) for y in (-0.5, 0.5) for z in (-0.5, 0.5)]
    else:
        ring = [[0.5 * math.cos(2 * math.pi * k / n), 0, 0.5 * math.sin(2 * math.pi * k / n)]
                for k in range(n)]
        if mesh == "cylinder":
            pts = [[x, y, z] for x, _, z in ring for y in (-0.5, 0.5)]
        elif mesh == "cone":
            pts = [[x, -0.5, z] for x, _, z in ring] + [[0, 0.5, 0]]
        else:
            half = 1.0 if mesh == "capsule" else 0.5
            pts = [[x, y, z] for x, _, z in ring for y in (-half + 0.5, half - 0.5)] + \
                [[0, -half, 0], [0, half, 0]]
            if mesh == "sphere":
                pts = [[x, 0, z] for x, _, z in ring] + [[0, -0.5, 0], [0, 0.5, 0]]
    m = euler(p.get("rotation", [0, 0, 0]))
    return [add(p["position"], mat_vec(m, [a * b for a, b in zip(q, p["scale"])])) for q in pts]


def part(name, mesh, material, pos, scale, rot=None, segments=None, rings=None):
    p = {"name": name, "mesh": mesh, "material": material,
         "position": [float(x) for x in pos], "scale": [float(x) for x in scale]}
    if rot:
        p["rotation"] = [float(x) for x in rot]
    if segments:
        p["segments"] = segments
    if rings:
        p["rings"] = rings
    return p


def box(name, material, pos, scale, rot=None):
    return part(name, "box", material, pos, scale, rot)


def model(name, parts):
    rel = "models/shooter/%s.model.json" % name
    text = "{\"parts\": [\n" + ",\n".join("  " + flat_dump(p) for p in parts) + "\n]}"
    write(rel, text)
    MODEL_POINTS[rel] = [q for p in parts for q in outline(p)]
    MODEL_VERTS[rel] = sum(verts(p["mesh"], p.get("segments", 16), p.get("rings", 6 if p["mesh"] == "capsule" else 12)) for p in parts)
    return rel


def mirror(parts):
    """The same parts mirrored across x = 0 (positions and the turns that follow them)."""
    out = []
    for p in parts:
        q = dict(p)
        q["position"] = [-p["position"][0], p["position"][1], p["position"][2]]
        if "rotation" in p:
            r = p["rotation"]
            q["rotation"] = [r[0], -r[1], -r[2]]
        out.append(q)
    return out


# ------------------------------------------------------------------ bodies
#
# A body is a tree of bones: name, local position, rest rotation, model (or None) and children.
# Each bone is one object with one MeshRenderer; templates and clips are written from the tree.


class Bone:
    def __init__(self, name, pos, mesh=None, children=(), rest=(0, 0, 0), extra=()):
        self.name, self.pos, self.mesh = name, list(pos), mesh
        self.children, self.rest = list(children), list(rest)
        self.extra = list(extra)  # (name, model) pairs drawn on the bone, not animated

    def paths(self, prefix=""):
        here = prefix + self.name
        yield here, self
        for c in self.children:
            yield from c.paths(here + "/")


def bone_object(b, shadows=True):
    o = {"name": b.name}
    if any(b.pos):
        o["position"] = b.pos
    if any(b.rest):
        o["rotation"] = b.rest
    if b.mesh:
        o["components"] = [renderer(b.mesh, shadows)]
    kids = [{"name": n, "components": [renderer(m, shadows)]} for n, m in b.extra]
    kids += [bone_object(c, shadows) for c in b.children]
    if kids:
        o["children"] = kids
    return o


def renderer(mesh, shadows=True):
    r = {"type": "MeshRenderer", "mesh": mesh}
    if not shadows:
        r["castShadows"] = False
    return r


def template_verts(b):
    n = MODEL_VERTS.get(b.mesh, 0) + sum(MODEL_VERTS[m] for _, m in b.extra)
    return n + sum(template_verts(c) for c in b.children)


def write_template(name, root):
    write("templates/shooter/art/%s.json" % name, dump(bone_object(root)))
    return template_verts(root)


def world_of(root, pose, path, point=(0, 0, 0)):
    """Where `point` of bone `path` lands in the art root's parent space, in `pose`
    ({path: {"localPosition": v, "localEulerAngles": e}})."""
    names = path.split("/")
    chain, b = [], root
    assert b.name == names[0]
    chain.append((names[0], b))
    for n in names[1:]:
        b = next(c for c in b.children if c.name == n)
        chain.append((chain[-1][0] + "/" + n, b))
    m = [[1, 0, 0], [0, 1, 0], [0, 0, 1]]
    t = [0, 0, 0]
    for p, b in chain:
        lp = pose.get(p, {}).get("localPosition", b.pos)
        le = pose.get(p, {}).get("localEulerAngles", b.rest)
        t = add(t, mat_vec(m, lp))
        m = mat_mul(m, euler(le))
    return add(t, mat_vec(m, list(point)))


def lowest(root, pose):
    """The lowest drawn point of a body in a pose, in its parent's space."""
    return min(p[1] for p in drawn_points(root, pose))


def drawn_points(root, pose):
    out = []
    stack = [(root, root.name, [[1, 0, 0], [0, 1, 0], [0, 0, 1]], [0, 0, 0])]
    while stack:
        b, path, m0, t0 = stack.pop()
        lp = pose.get(path, {}).get("localPosition", b.pos)
        le = pose.get(path, {}).get("localEulerAngles", b.rest)
        t = add(t0, mat_vec(m0, lp))
        m = mat_mul(m0, euler(le))
        for mesh in [b.mesh] + [e for _, e in b.extra]:
            if mesh:
                out += [add(t, mat_vec(m, q)) for q in MODEL_POINTS[mesh]]
        for c in b.children:
            stack.append((c, path + "/" + c.name, m, t))
    return out


def report_size(name, root, clip):
    pts = drawn_points(root, clip.pose_at(0))
    lo = [min(p[i] for p in pts) for i in range(3)]
    hi = [max(p[i] for p in pts) for i in range(3)]
    print("%s standing: %.2f high, x %.2f to %.2f, z %.2f to %.2f" % (name, hi[1], lo[0], hi[0], lo[2], hi[2]))


# ------------------------------------------------------------------ clips


class Clip:
    def __init__(self, root, name, length, wrap):
        self.root, self.name, self.length, self.wrap = root, name, length, wrap
        self.curves = {}  # (path, property) -> [(t, value)]
        self.events = []
        self.settle = None  # when a fall has come to rest (see ground)

    def keys(self, path, prop, keys):
        self.curves[(path, prop)] = [(float(t), [float(x) for x in v]) for t, v in keys]

    def rot(self, path, *keys):
        self.keys(path, "localEulerAngles", keys)

    def pos(self, path, *keys):
        self.keys(path, "localPosition", keys)

    def cycle(self, path, prop, values, phase=0.0):
        """Keys evenly spread over a looping clip, the first value again at the end; `phase`
        (0..1) shifts the cycle by that share of its length."""
        n = len(values)
        shift = int(round(phase * n)) % n
        vals = values[shift:] + values[:shift]
        keys = [(self.length * i / n, vals[i]) for i in range(n)] + [(self.length, vals[0])]
        self.keys(path, prop, keys)

    def ground(self, settle=None, step=0.04):
        """Rewrites the root's place so the body stands on the floor (y = 0) all through: its
        lowest point exactly on it, or, before `settle` seconds (a fall), only never under it."""
        n = max(2, int(round(self.length / step)))
        keys = []
        for i in range(n + 1):
            t = self.length * i / n
            pose = self.pose_at(t)
            place = pose.get(self.root.name, {}).get("localPosition", self.root.pos)
            low = lowest(self.root, pose)
            lift = -low if settle is None or t >= settle else max(0.0, -low)
            keys.append((t, [place[0], place[1] + lift, place[2]]))
        if self.wrap == "loop":
            keys[-1] = (keys[-1][0], keys[0][1])
        self.keys(self.root.name, "localPosition", keys)

    def event(self, time, function):
        self.events.append({"time": round(time, 4), "function": function})

    def pose_at(self, t):
        """The pose at time t, keys interpolated linearly, every bone at rest where no curve
        drives it."""
        pose = {}
        for (path, prop), keys in self.curves.items():
            if t <= keys[0][0]:
                v = keys[0][1]
            elif t >= keys[-1][0]:
                v = keys[-1][1]
            else:
                for (t0, v0), (t1, v1) in zip(keys, keys[1:]):
                    if t0 <= t <= t1:
                        f = (t - t0) / (t1 - t0)
                        v = [v0[i] + (v1[i] - v0[i]) * f for i in range(3)]
                        break
            pose.setdefault(path, {})[prop] = v
        return pose

    def write(self, folder):
        # Every bone's turn and the root's place are driven by every clip of a body, so a
        # cross-fade never leaves a limb where the last clip put it.
        for path, b in self.root.paths():
            if (path, "localEulerAngles") not in self.curves:
                self.rot(path, (0, b.rest))
        if (self.root.name, "localPosition") not in self.curves:
            self.pos(self.root.name, (0, self.root.pos))
        order = [p for p, _ in self.root.paths()]
        curves = []
        for (path, prop), keys in sorted(self.curves.items(),
                                         key=lambda kv: (order.index(kv[0][0]) if kv[0][0] in order else -1,
                                                         kv[0][1] != "localPosition")):
            curves.append({"path": path, "property": prop,
                           "keys": [{"time": round(t, 4), "value": [round(x, 3) for x in v]}
                                    for t, v in keys]})
        text = "{\n  \"name\": %s,\n  \"length\": %s,\n  \"wrapMode\": %s,\n  \"curves\": [\n" % (
            json.dumps(self.name), fmt(float(self.length)), json.dumps(self.wrap))
        text += ",\n".join("    " + flat_dump(cv) for cv in curves) + "\n  ]"
        if self.events:
            text += ",\n  \"events\": [\n" + ",\n".join("    " + flat_dump(e) for e in self.events) + "\n  ]"
        text += "\n}"
        write("anim/shooter/%s/%s.clip.json" % (folder, self.name), text)
        return "anim/shooter/%s/%s.clip.json" % (folder, self.name)


def controller(name, parameters, states, default, transitions):
    text = "{\n  \"parameters\": [\n" + ",\n".join("    " + flat_dump(p) for p in parameters)
    text += "\n  ],\n  \"states\": [\n" + ",\n".join("    " + flat_dump(s) for s in states)
    text += "\n  ],\n  \"defaultState\": %s,\n  \"transitions\": [\n" % json.dumps(default)
    text += ",\n".join("    " + flat_dump(t) for t in transitions) + "\n  ]\n}"
    write("anim/shooter/%s.controller.json" % name, text)


def cond(parameter, mode="If"):
    return {"parameter": parameter, "mode": mode}


def enemy_controller(name):
    folder = name
    controller(name,
               [{"name": "Dead", "type": "trigger"},
                {"name": "PlayerDead", "type": "trigger"},
                {"name": "Attack", "type": "trigger"}],
               [{"name": "Move", "clip": "anim/shooter/%s/Move.clip.json" % folder},
                {"name": "Attack", "clip": "anim/shooter/%s/Attack.clip.json" % folder},
                {"name": "Death", "clip": "anim/shooter/%s/Death.clip.json" % folder},
                {"name": "Idle", "clip": "anim/shooter/%s/Idle.clip.json" % folder}],
               "Move",
               [{"from": "Any", "to": "Death", "duration": 0.1, "conditions": [cond("Dead")]},
                {"from": "Move", "to": "Attack", "duration": 0.1, "conditions": [cond("Attack")]},
                {"from": "Attack", "to": "Move", "hasExitTime": True, "exitTime": 1,
                 "duration": 0.15},
                {"from": "Move", "to": "Idle", "duration": 0.3, "conditions": [cond("PlayerDead")]},
                {"from": "Attack", "to": "Idle", "duration": 0.3,
                 "conditions": [cond("PlayerDead")]}])


def walk(clip, legs, thigh, shin, phase=(0.0, 0.5)):
    """A walk cycle on two legs: thigh swings and knee bends in eight steps, the right leg
    half a cycle after the left."""
    swing = [thigh[0], thigh[0] * 0.5, 0, -thigh[1] * 0.5, -thigh[1], -thigh[1] * 0.5, 0, thigh[0] * 0.5]
    bend = [shin[0], shin[0] * 0.6, shin[1] * 0.3, shin[1], shin[1] * 0.9, shin[1] * 0.4, shin[0] * 0.3, shin[0] * 0.5]
    for (thigh_path, shin_path), ph in zip(legs, phase):
        clip.cycle(thigh_path, "localEulerAngles", [[-s, 0, 0] for s in swing], ph)
        clip.cycle(shin_path, "localEulerAngles", [[b, 0, 0] for b in bend], ph)


# ------------------------------------------------------------------ the player

RUNNER = "models/runner/%s.model.json"


def player_models():
    gun = model("Gun", [
        # The grip is at the gun's origin, where the right hand holds it; +z is the barrel.
        box("Grip", GUN_GRIP, [0, -0.06, -0.01], [0.05, 0.13, 0.07], [-15, 0, 0]),
        box("Receiver", GUN_BODY, [0, 0.04, 0.04], [0.08, 0.1, 0.34]),
        box("Stock", GUN_GRIP, [0, 0.0, -0.22], [0.06, 0.1, 0.18]),
        box("Magazine", GUN_METAL, [0, -0.07, 0.1], [0.05, 0.14, 0.07], [10, 0, 0]),
        box("Handguard", GUN_BODY, [0, 0.03, 0.25], [0.075, 0.075, 0.16]),
        box("ForeGrip", GUN_GRIP, [0, -0.04, 0.16], [0.045, 0.09, 0.05]),
        box("Sight", GUN_METAL, [0, 0.11, 0.03], [0.03, 0.04, 0.08]),
        part("Barrel", "cylinder", GUN_METAL, [0, 0.045, 0.42], [0.045, 0.2, 0.045], [90, 0, 0], segments=6),
        part("Muzzle", "cylinder", GUN_GLOW, [0, 0.045, 0.525], [0.05, 0.02, 0.05], [90, 0, 0], segments=6),
        box("Stripe", P_ACCENT, [0, 0.065, 0.06], [0.085, 0.06, 0.14]),
    ])
    vest = model("PlayerVest", [
        box("Front", P_VEST, [0, 0.3, 0.02], [0.44, 0.36, 0.27]),
        box("Pouch", P_VEST, [-0.1, 0.17, 0.15], [0.1, 0.09, 0.05]),
        box("Pouch", P_VEST, [0.1, 0.17, 0.15], [0.1, 0.09, 0.05]),
        box("Flash", P_ACCENT, [0, 0.41, 0.01], [0.45, 0.035, 0.275]),
        box("Flash", P_ACCENT, [0, 0.24, 0.01], [0.45, 0.025, 0.275]),
        box("Strap", P_VEST, [-0.13, 0.49, 0], [0.07, 0.06, 0.23]),
        box("Strap", P_VEST, [0.13, 0.49, 0], [0.07, 0.06, 0.23]),
        box("Radio", GUN_METAL, [0.14, 0.45, -0.14], [0.07, 0.1, 0.05]),
    ])
    helmet = model("PlayerHelmet", [
        box("Shell", P_HELMET, [0, 0.3, -0.005], [0.34, 0.12, 0.34]),
        box("Rim", P_HELMET, [0, 0.25, 0.0], [0.36, 0.04, 0.36]),
        box("Back", P_HELMET, [0, 0.2, -0.155], [0.34, 0.14, 0.05]),
        box("Visor", P_HELMET, [0, 0.245, 0.19], [0.28, 0.025, 0.07], [-10, 0, 0]),
        box("Band", P_ACCENT, [0, 0.275, 0.0], [0.365, 0.025, 0.365]),
        box("Lamp", GUN_GLOW, [0, 0.32, 0.175], [0.06, 0.04, 0.02]),
    ])
    boots = model("PlayerBoot", [
        box("Ankle", P_BOOTS, [0, -0.33, -0.005], [0.16, 0.12, 0.18]),
        box("Foot", P_BOOTS, [0, -0.395, 0.05], [0.16, 0.09, 0.28]),
        box("Toe", P_BOOTS, [0, -0.4, 0.175], [0.15, 0.07, 0.06]),
        box("Sole", A_RUBBER, [0, -0.435, 0.055], [0.17, 0.03, 0.31]),
    ])
    kneepad = model("PlayerKneePad", [
        box("Pad", P_VEST, [0, -0.42, 0.08], [0.13, 0.12, 0.04]),
    ])
    return gun, vest, helmet, boots, kneepad


def player():
    gun, vest, helmet, boots, kneepad = player_models()
    pants = model("PlayerPelvis", [
        box("Hips", P_PANTS, [0, -0.03, 0], [0.34, 0.2, 0.22]),
        box("Seat", P_PANTS, [0, -0.06, -0.06], [0.3, 0.14, 0.12]),
        box("Belt", P_VEST, [0, 0.06, 0], [0.355, 0.055, 0.235]),
        box("Holster", P_VEST, [0.19, -0.08, 0], [0.05, 0.16, 0.12]),
    ])
    torso = model("PlayerTorso", [
        box("Belly", P_JACKET, [0, 0.11, 0], [0.33, 0.24, 0.21]),
        box("Chest", P_JACKET, [0, 0.34, 0.005], [0.42, 0.3, 0.25]),
        box("Shoulders", P_JACKET, [0, 0.5, 0], [0.46, 0.08, 0.22]),
        box("Collar", P_JACKET, [0, 0.545, 0], [0.18, 0.05, 0.16]),
    ])
    head = model("PlayerHead", [
        part("Neck", "cylinder", P_SKIN, [0, 0.02, 0], [0.11, 0.09, 0.11], segments=8),
        box("Skull", P_SKIN, [0, 0.17, 0.01], [0.3, 0.3, 0.29]),
        box("Jaw", P_SKIN, [0, 0.05, 0.025], [0.22, 0.06, 0.22]),
        box("Nose", P_SKIN, [0, 0.14, 0.165], [0.045, 0.065, 0.04]),
        box("EarL", P_SKIN, [-0.155, 0.155, 0], [0.035, 0.08, 0.055]),
        box("EarR", P_SKIN, [0.155, 0.155, 0], [0.035, 0.08, 0.055]),
        box("EyeL", P_EYES, [-0.068, 0.18, 0.157], [0.05, 0.055, 0.012]),
        box("EyeR", P_EYES, [0.068, 0.18, 0.157], [0.05, 0.055, 0.012]),
        box("BrowL", P_EYES, [-0.068, 0.225, 0.157], [0.065, 0.018, 0.012], [0, 0, 6]),
        box("BrowR", P_EYES, [0.068, 0.225, 0.157], [0.065, 0.018, 0.012], [0, 0, -6]),
        box("Mouth", P_EYES, [0, 0.085, 0.137], [0.07, 0.014, 0.012]),
    ])
    upper = model("PlayerUpperArm", [
        part("Shoulder", "cylinder", P_JACKET, [0, -0.01, 0], [0.14, 0.13, 0.14], [0, 0, 90], segments=8),
        box("Arm", P_JACKET, [0, -0.135, 0], [0.12, 0.27, 0.12]),
        box("Patch", P_ACCENT, [0, -0.07, 0], [0.125, 0.04, 0.125]),
        part("Elbow", "cylinder", P_JACKET, [0, -0.28, 0], [0.11, 0.115, 0.11], [0, 0, 90], segments=8),
    ])
    fore = model("PlayerForearm", [
        box("Sleeve", P_JACKET, [0, -0.1, 0], [0.105, 0.2, 0.105]),
        box("Glove", P_VEST, [0, -0.29, 0.005], [0.095, 0.11, 0.105]),
        box("Cuff", P_VEST, [0, -0.215, 0], [0.11, 0.04, 0.11]),
    ])
    thigh = model("PlayerThigh", [
        part("Hip", "cylinder", P_PANTS, [0, 0, 0], [0.18, 0.165, 0.18], [0, 0, 90], segments=8),
        box("Thigh", P_PANTS, [0, -0.22, 0], [0.165, 0.42, 0.17]),
        box("Pocket", P_PANTS, [0, -0.2, 0], [0.18, 0.12, 0.12]),
    ])
    shin = model("PlayerShin", [
        box("Shin", P_PANTS, [0, -0.15, 0], [0.14, 0.3, 0.145]),
    ])
    arm_l = Bone("ArmL", [-0.22, 0.52, 0], upper, [Bone("ForearmL", [0, -0.28, 0], fore)])
    arm_r = Bone("ArmR", [0.22, 0.52, 0], upper, [Bone("ForearmR", [0, -0.28, 0], fore)])
    root = Bone("Hips", [0, 0.95, 0], pants, [
        Bone("Torso", [0, 0.05, 0], torso, [
            Bone("Head", [0, 0.6, 0], head, extra=[("Helmet", helmet)]),
            arm_l, arm_r,
            Bone("Gun", GUN_AT, gun),
        ], extra=[("Vest", vest)]),
        Bone("LegL", [-0.1, -0.05, 0], thigh, [Bone("ShinL", [0, -0.45, 0], shin,
                                                     extra=[("BootL", boots), ("KneePadL", kneepad)])]),
        Bone("LegR", [0.1, -0.05, 0], thigh, [Bone("ShinR", [0, -0.45, 0], shin,
                                                     extra=[("BootR", boots), ("KneePadR", kneepad)])]),
    ])
    return root


# The gun in the torso's space, its grip in front of the right hip, the barrel along +z; the
# left hand on the fore-grip; the muzzle's end on the gun.
GUN_AT = [0.06, 0.24, 0.2]
GRIP_R = [0, -0.04, 0]
GRIP_L = [0, -0.06, 0.16]
MUZZLE = [0, 0.045, 0.535]
HAND = [0, -0.29, 0.005]  # the hand's middle in the forearm's space


def solve_arm(shoulder, target, upper=0.28, roll=0.0):
    """Turns of an upper arm (pitch, yaw, roll) and forearm (pitch) that put the hand at
    `target` (both in the torso's space); the elbow bends about the upper arm's x."""
    d = length(sub(target, shoulder))
    fore = length(HAND)
    d = min(d, upper + fore - 1e-3)
    cos_in = (upper ** 2 + fore ** 2 - d ** 2) / (2 * upper * fore)
    bend = 180 - math.degrees(math.acos(max(-1, min(1, cos_in))))
    best = None
    for p in range(-180, 60):
        for y in range(-90, 91, 2):
            hand = add(add([0, 0, 0], mat_vec(euler([p, y, roll]), [0, -upper, 0])),
                       mat_vec(mat_mul(euler([p, y, roll]), rot_x(-bend)), HAND))
            err = length(sub(add(shoulder, hand), target))
            if best is None or err < best[0]:
                best = (err, p, y)
    err, p, y = best
    # Refine the yaw finely about the best.
    for y10 in range(int(y * 10) - 20, int(y * 10) + 21):
        yy = y10 / 10
        for p10 in range(int(p * 10) - 10, int(p * 10) + 11):
            pp = p10 / 10
            hand = add(mat_vec(euler([pp, yy, roll]), [0, -upper, 0]),
                       mat_vec(mat_mul(euler([pp, yy, roll]), rot_x(-bend)), HAND))
            e = length(sub(add(shoulder, hand), target))
            if e < err:
                err, p, y = e, pp, yy
    return [round(p, 2), round(y, 2), roll], [round(-bend, 2), 0, 0], err


def player_clips(root):
    grip_r = add(GUN_AT, GRIP_R)
    grip_l = add(GUN_AT, GRIP_L)
    arm_r, fore_r, err_r = solve_arm([0.22, 0.52, 0], grip_r, roll=12)
    arm_l, fore_l, err_l = solve_arm([-0.22, 0.52, 0], grip_l, roll=-25)
    print("hands on the gun: right %.3f m off, left %.3f m off" % (err_r, err_l))
    T, A, F = "Hips/Torso", "Hips/Torso/Arm", "Hips/Torso/Arm"

    def hold(c):
        c.rot(A + "R", (0, arm_r))
        c.rot(F + "R/ForearmR", (0, fore_r))
        c.rot(A + "L", (0, arm_l))
        c.rot(F + "L/ForearmL", (0, fore_l))

    idle = Clip(root, "Idle", 2.0, "loop")
    hold(idle)
    idle.cycle("Hips", "localPosition", [[0, 0.95, 0], [0, 0.94, 0]])
    idle.cycle(T, "localEulerAngles", [[0, 0, 0], [2, 0, 0]])
    idle.cycle(T + "/Head", "localEulerAngles", [[-4, 0, 0], [-2, 3, 0]])
    idle.rot("Hips/LegL", (0, [0, 0, -3]))
    idle.rot("Hips/LegR", (0, [0, 0, 3]))

    move = Clip(root, "Move", 0.7, "loop")
    hold(move)
    move.cycle("Hips", "localPosition", [[0, 0.93, 0], [0, 0.97, 0]] * 2)
    move.cycle("Hips", "localEulerAngles", [[0, -4, 0], [0, 4, 0]])
    move.cycle(T, "localEulerAngles", [[7, 4, 0], [7, -4, 0]])
    move.rot(T + "/Gun", (0, [-7, -4, 0]), (0.35, [-7, 4, 0]), (0.7, [-7, -4, 0]))
    move.rot(T + "/Head", (0, [-8, 0, 0]))
    walk(move, [("Hips/LegL", "Hips/LegL/ShinL"), ("Hips/LegR", "Hips/LegR/ShinR")],
         thigh=(32, 30), shin=(10, 70))

    death = Clip(root, "Death", 1.2, "once")
    death.pos("Hips", (0, [0, 0.95, 0]), (0.12, [0, 0.98, -0.1]), (0.35, [0, 0.7, -0.4]),
              (0.55, [0, 0.26, -0.75]), (0.65, [0, 0.3, -0.82]), (0.8, [0, 0.24, -0.85]))
    death.rot("Hips", (0, [0, 0, 0]), (0.12, [-15, 0, 0]), (0.35, [-50, 0, 5]),
              (0.55, [-88, 0, 8]), (0.65, [-80, 0, 8]), (0.8, [-90, 0, 6]))
    death.rot(T, (0, [0, 0, 0]), (0.12, [-18, 0, 0]), (0.55, [0, 0, 0]), (0.65, [-6, 0, 0]),
              (0.8, [0, 0, 0]))
    death.rot(T + "/Head", (0, [0, 0, 0]), (0.12, [20, 0, 0]), (0.55, [12, 0, 0]),
              (0.8, [0, 15, 0]))
    death.rot(T + "/Gun", (0, [0, 0, 0]), (0.2, [-40, 0, 30]), (0.55, [-70, 30, 80]),
              (0.8, [-80, 40, 90]))
    death.pos(T + "/Gun", (0, GUN_AT), (0.2, [0.25, 0.3, 0.3]), (0.55, [0.55, 0.4, 0.25]),
              (0.8, [0.6, 0.45, 0.2]))
    death.rot(A + "L", (0, arm_l), (0.12, [-110, 0, -40]), (0.4, [-150, 0, -60]),
              (0.8, [-150, 0, -85]))
    death.rot(F + "L/ForearmL", (0, fore_l), (0.3, [-25, 0, 0]), (0.8, [-8, 0, 0]))
    death.rot(A + "R", (0, arm_r), (0.12, [-110, 0, 40]), (0.4, [-140, 0, 60]),
              (0.8, [-155, 0, 85]))
    death.rot(F + "R/ForearmR", (0, fore_r), (0.3, [-25, 0, 0]), (0.8, [-5, 0, 0]))
    death.rot("Hips/LegL", (0, [0, 0, 0]), (0.12, [-20, 0, 0]), (0.35, [-50, 0, 0]),
              (0.8, [-12, 0, -8]))
    death.rot("Hips/LegL/ShinL", (0, [0, 0, 0]), (0.35, [40, 0, 0]), (0.8, [15, 0, 0]))
    death.rot("Hips/LegR", (0, [0, 0, 0]), (0.12, [10, 0, 0]), (0.35, [-30, 0, 0]),
              (0.8, [-5, 0, 8]))
    death.rot("Hips/LegR/ShinR", (0, [0, 0, 0]), (0.35, [50, 0, 0]), (0.8, [10, 0, 0]))

    death.settle = 0.8
    for c in (idle, move, death):
        c.ground(c.settle)
        c.write("Player")
    controller("Player",
               [{"name": "IsWalking", "type": "bool", "default": False},
                {"name": "Die", "type": "trigger"}],
               [{"name": "Idle", "clip": "anim/shooter/Player/Idle.clip.json"},
                {"name": "Move", "clip": "anim/shooter/Player/Move.clip.json"},
                {"name": "Death", "clip": "anim/shooter/Player/Death.clip.json"}],
               "Idle",
               [{"from": "Any", "to": "Death", "duration": 0.1, "conditions": [cond("Die")]},
                {"from": "Idle", "to": "Move", "duration": 0.1, "conditions": [cond("IsWalking")]},
                {"from": "Move", "to": "Idle", "duration": 0.15,
                 "conditions": [cond("IsWalking", "IfNot")]}])

    # Where the muzzle is through each loop, in the gameplay root's space.
    for c in (idle, move):
        pts = [world_of(root, c.pose_at(c.length * i / 20), "Hips/Torso/Gun", MUZZLE)
               for i in range(21)]
        mean = [sum(p[i] for p in pts) / len(pts) for i in range(3)]
        spread = max(length(sub(p, mean)) for p in pts)
        print("muzzle in %s: (%.3f, %.3f, %.3f), within %.3f m" % (c.name, *mean, spread))
    return idle, move, death


# ------------------------------------------------------------------ the zombie


def zombie():
    pelvis = model("ZombiePelvis", [
        box("Hips", Z_JEANS, [0, -0.03, 0], [0.33, 0.2, 0.22]),
        box("Belt", Z_DARK, [0, 0.06, 0], [0.345, 0.05, 0.23]),
        box("Stain", Z_BLOOD, [0.08, -0.02, 0.105], [0.1, 0.12, 0.02]),
    ])
    torso = model("ZombieTorso", [
        box("Belly", Z_SKIN, [0, 0.11, 0.01], [0.3, 0.24, 0.2]),
        box("Chest", Z_SHIRT, [0, 0.34, 0], [0.4, 0.3, 0.24]),
        box("Shoulders", Z_SHIRT, [0, 0.5, -0.01], [0.44, 0.08, 0.21]),
        box("HemFront", Z_SHIRT, [-0.05, 0.17, 0.0], [0.3, 0.1, 0.22], [0, 0, 8]),
        box("Rag", Z_SHIRT, [0.1, 0.09, 0.1], [0.08, 0.12, 0.02], [0, 0, -12]),
        box("Rag", Z_SHIRT, [-0.12, 0.08, -0.1], [0.07, 0.14, 0.02], [0, 0, 10]),
        box("Tear", Z_SKIN, [0.12, 0.36, 0.121], [0.1, 0.14, 0.01], [0, 0, 20]),
        box("Stain", Z_BLOOD, [-0.08, 0.3, 0.121], [0.12, 0.1, 0.01], [0, 0, -15]),
        box("Rib", Z_DARK, [0.12, 0.36, 0.127], [0.06, 0.015, 0.006], [0, 0, 20]),
        box("Hunch", Z_SHIRT, [0, 0.44, -0.12], [0.3, 0.16, 0.06]),
    ])
    head = model("ZombieHead", [
        part("Neck", "cylinder", Z_SKIN, [0, 0.02, 0], [0.1, 0.1, 0.1], segments=6),
        box("Skull", Z_SKIN, [0, 0.17, 0.015], [0.27, 0.29, 0.27], [0, 0, 4]),
        box("Jaw", Z_SKIN, [0, 0.03, 0.045], [0.2, 0.06, 0.2], [14, 0, 0]),
        box("Mouth", Z_BLOOD, [0, 0.06, 0.14], [0.12, 0.05, 0.02], [10, 0, 0]),
        box("EyeL", Z_EYES, [-0.065, 0.18, 0.148], [0.055, 0.04, 0.012]),
        box("EyeR", Z_EYES, [0.07, 0.17, 0.148], [0.045, 0.035, 0.012]),
        box("Brow", Z_DARK, [0, 0.22, 0.148], [0.2, 0.025, 0.015], [0, 0, 4]),
        box("Ear", Z_SKIN, [-0.145, 0.15, 0], [0.03, 0.08, 0.05]),
        box("Tuft", Z_DARK, [-0.06, 0.32, -0.02], [0.1, 0.03, 0.14], [0, 20, 0]),
        box("Tuft", Z_DARK, [0.07, 0.32, 0.04], [0.08, 0.03, 0.1], [0, -15, 0]),
        box("Tuft", Z_DARK, [0.02, 0.27, -0.13], [0.18, 0.1, 0.03]),
        box("Gash", Z_BLOOD, [0.1, 0.27, 0.05], [0.04, 0.03, 0.12]),
    ])
    upper = model("ZombieUpperArm", [
        box("Sleeve", Z_SHIRT, [0, -0.06, 0], [0.13, 0.15, 0.13]),
        box("Arm", Z_SKIN, [0, -0.17, 0], [0.095, 0.25, 0.095]),
    ])
    fore = model("ZombieForearm", [
        box("Arm", Z_SKIN, [0, -0.14, 0], [0.085, 0.28, 0.085]),
        box("Hand", Z_SKIN, [0, -0.31, 0.01], [0.09, 0.1, 0.1]),
        box("Claw", Z_DARK, [-0.03, -0.38, 0.03], [0.02, 0.06, 0.02]),
        box("Claw", Z_DARK, [0.0, -0.385, 0.04], [0.02, 0.07, 0.02]),
        box("Claw", Z_DARK, [0.03, -0.38, 0.03], [0.02, 0.06, 0.02]),
    ])
    thigh = model("ZombieThigh", [
        box("Thigh", Z_JEANS, [0, -0.22, 0], [0.16, 0.44, 0.17]),
    ])
    shin_l = model("ZombieShinL", [
        box("Shin", Z_JEANS, [0, -0.12, 0], [0.14, 0.25, 0.15]),
        box("Hem", Z_JEANS, [0, -0.25, 0.02], [0.15, 0.04, 0.12], [0, 0, 10]),
        box("Leg", Z_SKIN, [0, -0.31, 0], [0.1, 0.16, 0.1]),
        box("Foot", Z_SKIN, [0, -0.405, 0.05], [0.12, 0.08, 0.25]),
    ])
    shin_r = model("ZombieShinR", [
        box("Shin", Z_JEANS, [0, -0.17, 0], [0.14, 0.34, 0.15]),
        box("Shoe", Z_DARK, [0, -0.39, 0.04], [0.15, 0.11, 0.27]),
    ])
    root = Bone("Body", [0, 0.93, 0], pelvis, [
        Bone("Torso", [0, 0.05, 0], torso, [
            Bone("Head", [0, 0.57, 0.02], head),
            Bone("ArmL", [-0.23, 0.5, 0], upper, [Bone("ForearmL", [0, -0.3, 0], fore)]),
            Bone("ArmR", [0.23, 0.5, 0], upper, [Bone("ForearmR", [0, -0.3, 0], fore)]),
        ]),
        Bone("LegL", [-0.1, -0.05, 0], thigh, [Bone("ShinL", [0, -0.45, 0], shin_l)]),
        Bone("LegR", [0.1, -0.05, 0], thigh, [Bone("ShinR", [0, -0.45, 0], shin_r)]),
    ])
    return root


def zombie_clips(root):
    B, T = "Body", "Body/Torso"
    move = Clip(root, "Move", 1.2, "loop")
    move.cycle(B, "localPosition", [[0, 0.93, 0], [0, 0.96, 0], [0, 0.91, 0], [0, 0.95, 0]])
    move.cycle(B, "localEulerAngles", [[0, -6, 4], [0, 6, -4]])
    move.cycle(T, "localEulerAngles", [[18, 6, -5], [22, -6, 5]])
    move.cycle(T + "/Head", "localEulerAngles", [[-20, 8, 18], [-16, -4, 12]])
    move.cycle(T + "/ArmL", "localEulerAngles", [[-82, 6, -4], [-70, 4, -4]])
    move.cycle(T + "/ArmL/ForearmL", "localEulerAngles", [[-8, 0, 0], [-18, 0, 0]])
    move.cycle(T + "/ArmR", "localEulerAngles", [[-68, -4, 4], [-84, -6, 4]])
    move.cycle(T + "/ArmR/ForearmR", "localEulerAngles", [[-20, 0, 0], [-6, 0, 0]])
    # A limp: the bare left foot drags, the right one steps.
    walk(move, [(B + "/LegL", B + "/LegL/ShinL"), (B + "/LegR", B + "/LegR/ShinR")],
         thigh=(22, 18), shin=(6, 40))

    attack = Clip(root, "Attack", 0.8, "once")
    attack.pos(B, (0, [0, 0.93, 0]), (0.3, [0, 0.95, -0.05]), (0.45, [0, 0.9, 0.12]),
               (0.8, [0, 0.93, 0]))
    attack.rot(T, (0, [20, 0, 0]), (0.3, [2, 0, 0]), (0.45, [38, 0, 0]), (0.8, [20, 0, 0]))
    attack.rot(T + "/Head", (0, [-18, 0, 10]), (0.3, [-30, 0, 5]), (0.45, [-10, 0, 0]),
               (0.8, [-18, 0, 10]))
    attack.rot(T + "/ArmL", (0, [-78, 5, -4]), (0.3, [-160, 10, -15]), (0.45, [-45, 5, -5]),
               (0.8, [-78, 5, -4]))
    attack.rot(T + "/ArmR", (0, [-76, -5, 4]), (0.3, [-160, -10, 15]), (0.48, [-40, -5, 5]),
               (0.8, [-76, -5, 4]))
    attack.rot(T + "/ArmL/ForearmL", (0, [-12, 0, 0]), (0.3, [-40, 0, 0]), (0.45, [-5, 0, 0]),
               (0.8, [-12, 0, 0]))
    attack.rot(T + "/ArmR/ForearmR", (0, [-12, 0, 0]), (0.3, [-40, 0, 0]), (0.48, [-5, 0, 0]),
               (0.8, [-12, 0, 0]))
    attack.rot(B + "/LegL", (0, [0, 0, 0]), (0.45, [-20, 0, 0]), (0.8, [0, 0, 0]))
    attack.rot(B + "/LegL/ShinL", (0, [5, 0, 0]), (0.45, [25, 0, 0]), (0.8, [5, 0, 0]))
    attack.rot(B + "/LegR", (0, [0, 0, 0]), (0.45, [12, 0, 0]), (0.8, [0, 0, 0]))
    attack.rot(B + "/LegR/ShinR", (0, [5, 0, 0]), (0.45, [10, 0, 0]), (0.8, [5, 0, 0]))

    death = Clip(root, "Death", 1.3, "once")
    # The knees go, then it pitches forward onto its face.
    death.pos(B, (0, [0, 0.93, 0]), (0.25, [0, 0.62, 0.05]), (0.6, [0, 0.42, 0.35]),
              (0.8, [0, 0.22, 0.7]), (0.9, [0, 0.26, 0.74]), (1.05, [0, 0.2, 0.75]))
    death.rot(B, (0, [0, 0, 0]), (0.25, [10, 0, 6]), (0.6, [45, 0, 10]), (0.8, [86, 0, 8]),
              (0.9, [80, 0, 8]), (1.05, [88, 0, 6]))
    death.rot(T, (0, [20, 0, 0]), (0.25, [30, 0, 0]), (0.6, [10, 0, 0]), (1.05, [0, 0, 0]))
    death.rot(T + "/Head", (0, [-18, 0, 10]), (0.6, [-35, 0, 20]), (0.85, [-50, 25, 0]),
              (1.05, [-45, 30, 0]))
    death.rot(T + "/ArmL", (0, [-78, 5, -4]), (0.25, [-40, 0, -20]), (0.6, [-20, 0, -45]),
              (1.05, [-10, 0, -75]))
    death.rot(T + "/ArmR", (0, [-76, -5, 4]), (0.25, [-50, 0, 20]), (0.6, [-10, 0, 40]),
              (1.05, [-5, 0, 80]))
    death.rot(T + "/ArmL/ForearmL", (0, [-12, 0, 0]), (1.05, [-20, 0, 0]))
    death.rot(T + "/ArmR/ForearmR", (0, [-12, 0, 0]), (1.05, [-35, 0, 0]))
    death.rot(B + "/LegL", (0, [0, 0, 0]), (0.25, [-40, 0, 0]), (0.6, [-70, 0, 0]),
              (1.05, [-5, 0, -6]))
    death.rot(B + "/LegL/ShinL", (0, [5, 0, 0]), (0.25, [90, 0, 0]), (0.6, [100, 0, 0]),
              (1.05, [30, 0, 0]))
    death.rot(B + "/LegR", (0, [0, 0, 0]), (0.25, [-30, 0, 0]), (0.6, [-60, 0, 0]),
              (1.05, [0, 0, 8]))
    death.rot(B + "/LegR/ShinR", (0, [5, 0, 0]), (0.25, [80, 0, 0]), (0.6, [95, 0, 0]),
              (1.05, [50, 0, 0]))
    death.settle = 1.05
    death.event(1.2, "StartSinking")

    idle = Clip(root, "Idle", 2.4, "loop")
    idle.cycle(B, "localPosition", [[0, 0.93, 0], [0, 0.92, 0]])
    idle.cycle(B, "localEulerAngles", [[0, 0, 3], [0, 0, -3]])
    idle.cycle(T, "localEulerAngles", [[22, 0, -4], [26, 0, 4]])
    idle.cycle(T + "/Head", "localEulerAngles", [[-10, -10, 25], [-6, 10, 15]])
    idle.cycle(T + "/ArmL", "localEulerAngles", [[-15, 0, -6], [-5, 0, -8]])
    idle.cycle(T + "/ArmR", "localEulerAngles", [[-5, 0, 8], [-15, 0, 6]])
    idle.rot(T + "/ArmL/ForearmL", (0, [-15, 0, 0]))
    idle.rot(T + "/ArmR/ForearmR", (0, [-10, 0, 0]))
    idle.rot(B + "/LegL", (0, [0, 0, -4]))
    idle.rot(B + "/LegR", (0, [0, 0, 4]))
    idle.rot(B + "/LegL/ShinL", (0, [6, 0, 0]))
    idle.rot(B + "/LegR/ShinR", (0, [6, 0, 0]))
    return [move, attack, death, idle]


# ------------------------------------------------------------------ the brute


def brute():
    pelvis = model("BrutePelvis", [
        box("Hips", B_RAGS, [0, -0.02, 0], [0.62, 0.3, 0.42]),
        box("Belt", B_LEATHER, [0, 0.1, 0], [0.66, 0.09, 0.46]),
        box("Buckle", B_IRON, [0, 0.1, 0.235], [0.14, 0.1, 0.03]),
        box("Loin", B_RAGS, [0, -0.2, 0.2], [0.3, 0.3, 0.04], [-6, 0, 0]),
    ])
    torso = model("BruteTorso", [
        box("Belly", B_HIDE, [0, 0.2, 0.03], [0.72, 0.4, 0.5]),
        box("Chest", B_HIDE, [0, 0.55, 0.06], [1.0, 0.42, 0.6]),
        box("Pecs", B_HIDE_DARK, [0, 0.52, 0.365], [0.8, 0.2, 0.02]),
        box("Hump", B_HIDE, [0, 0.78, -0.06], [1.06, 0.22, 0.56]),
        box("Back", B_HIDE_DARK, [0, 0.72, -0.3], [0.7, 0.34, 0.16]),
        box("Strap", B_LEATHER, [0, 0.48, 0.06], [1.02, 0.1, 0.62], [0, 0, 32]),
        part("Spike", "cone", B_BONE, [-0.22, 0.92, -0.2], [0.12, 0.3, 0.12], [-25, 0, 0], segments=4),
        part("Spike", "cone", B_BONE, [0.0, 0.95, -0.22], [0.14, 0.36, 0.14], [-30, 0, 0], segments=4),
        part("Spike", "cone", B_BONE, [0.22, 0.92, -0.2], [0.12, 0.3, 0.12], [-25, 0, 0], segments=4),
    ])
    head = model("BruteHead", [
        box("Skull", B_HIDE, [0, 0.12, 0.02], [0.34, 0.3, 0.34]),
        box("Brow", B_HIDE_DARK, [0, 0.2, 0.17], [0.36, 0.08, 0.08]),
        box("Jaw", B_HIDE, [0, -0.02, 0.06], [0.38, 0.14, 0.32]),
        box("EyeL", B_EYES, [-0.08, 0.14, 0.192], [0.07, 0.035, 0.01]),
        box("EyeR", B_EYES, [0.08, 0.14, 0.192], [0.07, 0.035, 0.01]),
        part("TuskL", "cone", B_BONE, [-0.12, 0.06, 0.2], [0.05, 0.14, 0.05], [-20, 0, -10], segments=4),
        part("TuskR", "cone", B_BONE, [0.12, 0.06, 0.2], [0.05, 0.14, 0.05], [-20, 0, 10], segments=4),
        part("HornL", "cone", B_BONE, [-0.2, 0.27, 0.02], [0.09, 0.26, 0.09], [-20, 0, 40], segments=4),
        part("HornR", "cone", B_BONE, [0.2, 0.27, 0.02], [0.09, 0.26, 0.09], [-20, 0, -40], segments=4),
    ])
    upper = model("BruteUpperArm", [
        box("Shoulder", B_HIDE, [0, -0.05, 0], [0.36, 0.28, 0.36]),
        box("Arm", B_HIDE, [0, -0.28, 0], [0.28, 0.42, 0.28]),
        box("Pad", B_IRON, [0, 0.06, 0], [0.4, 0.08, 0.4]),
        part("Spike", "cone", B_BONE, [0, 0.15, 0], [0.1, 0.2, 0.1], segments=4),
    ])
    fore = model("BruteForearm", [
        box("Arm", B_HIDE, [0, -0.2, 0.0], [0.3, 0.42, 0.3]),
        box("Cuff", B_IRON, [0, -0.36, 0], [0.34, 0.12, 0.34]),
        box("Fist", B_HIDE_DARK, [0, -0.56, 0.02], [0.34, 0.3, 0.34]),
        box("Knuckles", B_HIDE, [0, -0.66, 0.1], [0.3, 0.1, 0.16]),
    ])
    thigh = model("BruteThigh", [
        box("Thigh", B_RAGS, [0, -0.24, 0], [0.32, 0.5, 0.34]),
        box("Wrap", B_LEATHER, [0, -0.38, 0], [0.34, 0.08, 0.36]),
    ])
    shin = model("BruteShin", [
        box("Shin", B_HIDE, [0, -0.22, 0], [0.28, 0.44, 0.3]),
        box("Foot", B_HIDE_DARK, [0, -0.49, 0.07], [0.32, 0.14, 0.44]),
        box("Toes", B_BONE, [0, -0.53, 0.3], [0.28, 0.06, 0.05]),
    ])
    root = Bone("Body", [0, 1.12, 0], pelvis, [
        Bone("Torso", [0, 0.12, 0], torso, [
            Bone("Head", [0, 0.8, 0.26], head),
            Bone("ArmL", [-0.64, 0.66, 0.02], upper, [Bone("ForearmL", [0, -0.48, 0], fore)]),
            Bone("ArmR", [0.64, 0.66, 0.02], upper, [Bone("ForearmR", [0, -0.48, 0], fore)]),
        ], rest=[14, 0, 0]),
        Bone("LegL", [-0.24, -0.1, 0], thigh, [Bone("ShinL", [0, -0.46, 0], shin)]),
        Bone("LegR", [0.24, -0.1, 0], thigh, [Bone("ShinR", [0, -0.46, 0], shin)]),
    ])
    return root


def brute_clips(root):
    B, T = "Body", "Body/Torso"
    move = Clip(root, "Move", 1.6, "loop")
    move.cycle(B, "localPosition", [[0, 1.12, 0], [0, 1.16, 0], [0, 1.09, 0], [0, 1.16, 0]])
    move.cycle(B, "localEulerAngles", [[0, -5, 5], [0, 5, -5]])
    move.cycle(T, "localEulerAngles", [[16, 8, -4], [16, -8, 4]])
    move.cycle(T + "/Head", "localEulerAngles", [[-8, -6, 0], [-8, 6, 0]])
    move.cycle(T + "/ArmL", "localEulerAngles", [[-28, 0, -14], [22, 0, -14]])
    move.cycle(T + "/ArmR", "localEulerAngles", [[22, 0, 14], [-28, 0, 14]])
    move.cycle(T + "/ArmL/ForearmL", "localEulerAngles", [[-35, 0, 0], [-15, 0, 0]])
    move.cycle(T + "/ArmR/ForearmR", "localEulerAngles", [[-15, 0, 0], [-35, 0, 0]])
    walk(move, [(B + "/LegL", B + "/LegL/ShinL"), (B + "/LegR", B + "/LegR/ShinR")],
         thigh=(22, 18), shin=(6, 45))

    attack = Clip(root, "Attack", 1.1, "once")
    # Both fists up over the head, then a smash to the ground in front.
    attack.pos(B, (0, [0, 1.12, 0]), (0.45, [0, 1.18, -0.1]), (0.62, [0, 0.95, 0.2]),
               (0.8, [0, 0.97, 0.2]), (1.1, [0, 1.12, 0]))
    attack.rot(T, (0, [14, 0, 0]), (0.45, [-12, 0, 0]), (0.62, [42, 0, 0]), (0.8, [40, 0, 0]),
               (1.1, [14, 0, 0]))
    attack.rot(T + "/Head", (0, [0, 0, 0]), (0.45, [-20, 0, 0]), (0.62, [-25, 0, 0]),
               (1.1, [0, 0, 0]))
    for side, s in (("L", -1), ("R", 1)):
        attack.rot(T + "/Arm" + side, (0, [0, 0, 8 * s]), (0.45, [-165, 0, 12 * s]),
                   (0.62, [-60, 0, 6 * s]), (0.8, [-55, 0, 6 * s]), (1.1, [0, 0, 8 * s]))
        attack.rot(T + "/Arm%s/Forearm%s" % (side, side), (0, [-20, 0, 0]),
                   (0.45, [-60, 0, 0]), (0.62, [-5, 0, 0]), (1.1, [-20, 0, 0]))
    attack.rot(B + "/LegL", (0, [0, 0, 0]), (0.62, [-40, 0, -6]), (0.8, [-40, 0, -6]),
               (1.1, [0, 0, 0]))
    attack.rot(B + "/LegL/ShinL", (0, [0, 0, 0]), (0.62, [45, 0, 0]), (0.8, [45, 0, 0]),
               (1.1, [0, 0, 0]))
    attack.rot(B + "/LegR", (0, [0, 0, 0]), (0.62, [10, 0, 6]), (0.8, [10, 0, 6]),
               (1.1, [0, 0, 0]))
    attack.rot(B + "/LegR/ShinR", (0, [0, 0, 0]), (0.62, [30, 0, 0]), (0.8, [30, 0, 0]),
               (1.1, [0, 0, 0]))

    death = Clip(root, "Death", 1.8, "once")
    # Down on its knees, then it topples forward like a felled tree.
    death.pos(B, (0, [0, 1.12, 0]), (0.35, [0, 0.72, 0.05]), (0.8, [0, 0.68, 0.1]),
              (1.25, [0, 0.42, 0.9]), (1.4, [0, 0.46, 0.95]), (1.55, [0, 0.4, 0.96]))
    death.rot(B, (0, [0, 0, 0]), (0.35, [5, 0, 0]), (0.8, [12, 0, -4]), (1.25, [84, 0, -6]),
              (1.4, [78, 0, -6]), (1.55, [86, 0, -5]))
    death.rot(T, (0, [14, 0, 0]), (0.35, [-10, 0, 0]), (0.8, [-15, 0, 0]), (1.25, [0, 0, 0]),
              (1.55, [4, 0, 0]))
    death.rot(T + "/Head", (0, [0, 0, 0]), (0.35, [-35, 0, 0]), (0.8, [-30, 10, 0]),
              (1.25, [-45, 30, 0]), (1.55, [-40, 35, 0]))
    death.rot(T + "/ArmL", (0, [0, 0, -8]), (0.35, [-30, 0, -30]), (0.8, [-20, 0, -25]),
              (1.25, [-80, 0, -60]), (1.55, [-90, 0, -70]))
    death.rot(T + "/ArmR", (0, [0, 0, 8]), (0.35, [-30, 0, 30]), (0.8, [-20, 0, 25]),
              (1.25, [-80, 0, 60]), (1.55, [-90, 0, 70]))
    death.rot(T + "/ArmL/ForearmL", (0, [-20, 0, 0]), (0.8, [-40, 0, 0]), (1.55, [-20, 0, 0]))
    death.rot(T + "/ArmR/ForearmR", (0, [-20, 0, 0]), (0.8, [-40, 0, 0]), (1.55, [-25, 0, 0]))
    death.rot(B + "/LegL", (0, [0, 0, 0]), (0.35, [-10, 0, -4]), (0.8, [-10, 0, -4]),
              (1.25, [-60, 0, -4]), (1.55, [-10, 0, -8]))
    death.rot(B + "/LegL/ShinL", (0, [0, 0, 0]), (0.35, [95, 0, 0]), (0.8, [95, 0, 0]),
              (1.25, [80, 0, 0]), (1.55, [20, 0, 0]))
    death.rot(B + "/LegR", (0, [0, 0, 0]), (0.35, [-10, 0, 4]), (0.8, [-10, 0, 4]),
              (1.25, [-55, 0, 4]), (1.55, [-5, 0, 8]))
    death.rot(B + "/LegR/ShinR", (0, [0, 0, 0]), (0.35, [95, 0, 0]), (0.8, [95, 0, 0]),
              (1.25, [75, 0, 0]), (1.55, [30, 0, 0]))
    death.settle = 1.55
    death.event(1.7, "StartSinking")

    idle = Clip(root, "Idle", 2.6, "loop")
    idle.cycle(B, "localPosition", [[0, 1.12, 0], [0, 1.1, 0]])
    idle.cycle(T, "localEulerAngles", [[12, 0, 0], [18, 0, 0]])
    idle.cycle(T + "/Head", "localEulerAngles", [[-5, -25, 0], [-10, 20, 0]])
    idle.cycle(T + "/ArmL", "localEulerAngles", [[-6, 0, -10], [-2, 0, -14]])
    idle.cycle(T + "/ArmR", "localEulerAngles", [[-2, 0, 14], [-6, 0, 10]])
    idle.cycle(T + "/ArmL/ForearmL", "localEulerAngles", [[-25, 0, 0], [-30, 0, 0]])
    idle.cycle(T + "/ArmR/ForearmR", "localEulerAngles", [[-30, 0, 0], [-25, 0, 0]])
    idle.rot(B + "/LegL", (0, [-4, 0, -5]))
    idle.rot(B + "/LegR", (0, [4, 0, 5]))
    idle.rot(B + "/LegL/ShinL", (0, [8, 0, 0]))
    idle.rot(B + "/LegR/ShinR", (0, [4, 0, 0]))
    return [move, attack, death, idle]


# ------------------------------------------------------------------ the crawler
#
# Low and long, on four splayed legs: each leg's thigh reaches out sideways from the hip (along
# -x on the left, +x on the right) to a raised knee, the shin drops from the knee to the ground.
# A stride swings the thigh about y (forward and back) and lifts it about z.


def crawler():
    body = model("CrawlerBody", [
        box("Thorax", C_SHELL, [0, 0.02, 0.05], [0.5, 0.26, 0.72]),
        box("Belly", C_FLESH, [0, -0.12, 0.05], [0.42, 0.06, 0.62]),
        box("Plate", C_SHELL_DARK, [0, 0.17, 0.18], [0.42, 0.06, 0.3]),
        box("Plate", C_SHELL_DARK, [0, 0.17, -0.14], [0.44, 0.06, 0.26]),
        part("Spine", "cone", C_CLAW, [0, 0.24, 0.2], [0.08, 0.14, 0.08], [-30, 0, 0], segments=4),
        part("Spine", "cone", C_CLAW, [0, 0.24, -0.1], [0.09, 0.16, 0.09], [-30, 0, 0], segments=4),
        part("Spine", "cone", C_CLAW, [-0.16, 0.2, 0.05], [0.06, 0.12, 0.06], [-30, 0, 30], segments=4),
        part("Spine", "cone", C_CLAW, [0.16, 0.2, 0.05], [0.06, 0.12, 0.06], [-30, 0, -30], segments=4),
        box("Abdomen", C_SHELL, [0, 0.06, -0.46], [0.4, 0.26, 0.34], [-14, 0, 0]),
        box("Stripe", C_FLESH, [0, 0.12, -0.46], [0.41, 0.04, 0.2], [-14, 0, 0]),
    ])
    head = model("CrawlerHead", [
        box("Head", C_SHELL, [0, 0.0, 0.13], [0.32, 0.2, 0.28]),
        box("Crest", C_SHELL_DARK, [0, 0.11, 0.08], [0.24, 0.05, 0.22]),
        box("Mouth", C_FLESH, [0, -0.08, 0.22], [0.2, 0.05, 0.14]),
        box("EyeL", C_EYES, [-0.085, 0.04, 0.272], [0.06, 0.05, 0.012]),
        box("EyeR", C_EYES, [0.085, 0.04, 0.272], [0.06, 0.05, 0.012]),
        box("EyeL2", C_EYES, [-0.13, 0.085, 0.24], [0.035, 0.03, 0.012]),
        box("EyeR2", C_EYES, [0.13, 0.085, 0.24], [0.035, 0.03, 0.012]),
        part("MandibleL", "cone", C_CLAW, [-0.1, -0.07, 0.33], [0.05, 0.16, 0.05], [80, -15, 0], segments=4),
        part("MandibleR", "cone", C_CLAW, [0.1, -0.07, 0.33], [0.05, 0.16, 0.05], [80, 15, 0], segments=4),
        part("Antenna", "cone", C_CLAW, [-0.08, 0.14, 0.14], [0.025, 0.2, 0.025], [-35, 0, 25], segments=3),
        part("Antenna", "cone", C_CLAW, [0.08, 0.14, 0.14], [0.025, 0.2, 0.025], [-35, 0, -25], segments=3),
    ])
    thigh_parts = [
        box("Hip", C_SHELL_DARK, [-0.04, 0, 0], [0.1, 0.12, 0.12]),
        box("Thigh", C_FLESH, [-0.19, 0.07, 0], [0.3, 0.08, 0.08], [0, 0, -24]),
        box("Knee", C_SHELL, [-0.34, 0.13, 0], [0.09, 0.09, 0.09]),
    ]
    shin_parts = [
        box("Shin", C_SHELL, [-0.03, -0.2, 0], [0.07, 0.4, 0.07], [0, 0, -8]),
        part("Claw", "cone", C_CLAW, [-0.06, -0.45, 0.0], [0.06, 0.12, 0.06], [180, 0, 0], segments=4),
    ]
    thigh_l = model("CrawlerThighL", thigh_parts)
    thigh_r = model("CrawlerThighR", mirror(thigh_parts))
    shin_l = model("CrawlerShinL", shin_parts)
    shin_r = model("CrawlerShinR", mirror(shin_parts))
    tail = model("CrawlerTail", [
        box("Tail", C_SHELL, [0, 0.04, -0.12], [0.16, 0.14, 0.26], [-25, 0, 0]),
        box("Tail", C_SHELL_DARK, [0, 0.16, -0.28], [0.12, 0.12, 0.18], [-50, 0, 0]),
        part("Sting", "cone", C_CLAW, [0, 0.28, -0.34], [0.08, 0.2, 0.08], [-20, 0, 0], segments=4),
    ])

    def leg(name, side, z):
        s = -1 if side == "L" else 1
        return Bone("Leg" + name, [0.22 * s, -0.06, z], thigh_l if side == "L" else thigh_r,
                    [Bone("Shin" + name, [0.34 * s, 0.13, 0], shin_l if side == "L" else shin_r)],
                    rest=[0, 0, 0])

    root = Bone("Body", [0, 0.4, 0], body, [
        Bone("Head", [0, 0.03, 0.4], head),
        Bone("Tail", [0, 0.08, -0.6], tail),
        leg("FL", "L", 0.26), leg("FR", "R", 0.26), leg("BL", "L", -0.18), leg("BR", "R", -0.18),
    ])
    return root


def crawler_clips(root):
    B = "Body"
    legs = [("FL", -1, 0.0), ("FR", 1, 0.5), ("BL", -1, 0.5), ("BR", 1, 0.0)]

    def stride(c, swing, lift, phases):
        # Forward sweep on the ground, then lifted and brought back.
        for name, s, ph in phases:
            c.cycle(B + "/Leg" + name, "localEulerAngles",
                    [[0, -swing * s, 0], [0, 0, 0], [0, swing * s, 0], [0, swing * 0.3 * s, lift * s],
                     [0, -swing * 0.3 * s, lift * s]], ph)

    move = Clip(root, "Move", 0.5, "loop")
    move.cycle(B, "localPosition", [[0, 0.4, 0], [0, 0.43, 0]] * 2)
    move.cycle(B, "localEulerAngles", [[0, -5, -3], [0, 5, 3]])
    move.cycle(B + "/Head", "localEulerAngles", [[-5, 8, 0], [-5, -8, 0]])
    move.cycle(B + "/Tail", "localEulerAngles", [[0, 12, 0], [0, -12, 0]])
    stride(move, 24, 22, legs)

    attack = Clip(root, "Attack", 0.6, "once")
    # Rears up on its hind legs, then lunges and bites.
    attack.pos(B, (0, [0, 0.4, 0]), (0.2, [0, 0.5, -0.12]), (0.35, [0, 0.38, 0.3]),
               (0.6, [0, 0.4, 0]))
    attack.rot(B, (0, [0, 0, 0]), (0.2, [-28, 0, 0]), (0.35, [10, 0, 0]), (0.6, [0, 0, 0]))
    attack.rot(B + "/Head", (0, [0, 0, 0]), (0.2, [-20, 0, 0]), (0.35, [25, 0, 0]),
               (0.6, [0, 0, 0]))
    attack.rot(B + "/Tail", (0, [0, 0, 0]), (0.2, [-30, 0, 0]), (0.35, [15, 0, 0]),
               (0.6, [0, 0, 0]))
    for name, s, _ in legs:
        front = name[0] == "F"
        attack.rot(B + "/Leg" + name, (0, [0, 0, 0]),
                   (0.2, [0, -20 * s if front else 10 * s, 40 * s if front else -10 * s]),
                   (0.35, [0, -30 * s if front else 15 * s, 0]), (0.6, [0, 0, 0]))

    death = Clip(root, "Death", 1.0, "once")
    # Thrown onto its back, legs curling in.
    death.pos(B, (0, [0, 0.4, 0]), (0.2, [0, 0.65, -0.1]), (0.45, [0, 0.5, -0.3]),
              (0.6, [0, 0.3, -0.35]), (0.7, [0, 0.34, -0.36]), (0.8, [0, 0.3, -0.36]))
    death.rot(B, (0, [0, 0, 0]), (0.2, [-20, 0, 60]), (0.45, [-10, 0, 150]), (0.6, [0, 0, 178]),
              (0.7, [0, 0, 170]), (0.8, [0, 0, 180]))
    death.rot(B + "/Head", (0, [0, 0, 0]), (0.45, [-30, 0, 0]), (0.8, [-20, 20, 0]))
    death.rot(B + "/Tail", (0, [0, 0, 0]), (0.45, [20, 0, 0]), (0.8, [10, 0, 0]))
    for name, s, _ in legs:
        death.rot(B + "/Leg" + name, (0, [0, 0, 0]), (0.3, [0, 0, 25 * s]), (0.6, [0, 0, 45 * s]),
                  (0.75, [0, 10 * s, 40 * s]), (0.9, [0, 0, 48 * s]))
        death.rot(B + "/Leg%s/Shin%s" % (name, name), (0, [0, 0, 0]), (0.6, [0, 0, -50 * s]),
                  (0.9, [0, 0, -60 * s]))
    death.settle = 0.8
    death.event(0.9, "StartSinking")

    idle = Clip(root, "Idle", 1.6, "loop")
    idle.cycle(B, "localPosition", [[0, 0.4, 0], [0, 0.38, 0]])
    idle.cycle(B + "/Head", "localEulerAngles",
               [[0, 0, 0], [-10, 25, 0], [-10, 25, 0], [0, -20, 5], [0, 0, 0]])
    idle.cycle(B + "/Tail", "localEulerAngles", [[-10, 8, 0], [5, -8, 0]])
    for name, s, ph in legs:
        idle.cycle(B + "/Leg" + name, "localEulerAngles",
                   [[0, 0, 0], [0, 0, 0], [0, 6 * s, 12 * s], [0, 0, 0]], ph)
    return [move, attack, death, idle]


# ------------------------------------------------------------------ the HUD's game over
#
# The HUD canvas object carries the Animator; its child "GameOverPanel" holds "Dim" (a full
# screen image) and "Title" (the text). Clips move transforms only, so the panel is scaled in:
# the dim from nothing to full, then the title popping past its size and settling.


def hud_clips():
    hidden = {"name": "Playing", "length": 1.0, "wrapMode": "loop",
              "curves": [{"path": p, "property": "localScale", "keys": [{"time": 0, "value": [0, 0, 0]}]}
                         for p in ("GameOverPanel", "GameOverPanel/Dim", "GameOverPanel/Title")]}
    over = {"name": "GameOver", "length": 5.0, "wrapMode": "once", "curves": [
        {"path": "GameOverPanel", "property": "localScale",
         "keys": [{"time": 0, "value": [1, 1, 1]}]},
        {"path": "GameOverPanel/Dim", "property": "localScale",
         "keys": [{"time": 0, "value": [0, 0, 0]}, {"time": 0.5, "value": [1, 1, 1]}]},
        {"path": "GameOverPanel/Title", "property": "localScale",
         "keys": [{"time": 0, "value": [0, 0, 0]}, {"time": 0.4, "value": [0, 0, 0]},
                  {"time": 0.75, "value": [1.2, 1.2, 1]}, {"time": 0.95, "value": [1, 1, 1]}]}],
        "events": [{"time": 5.0, "function": "RestartLevel"}]}
    for c in (hidden, over):
        text = "{\n  \"name\": %s,\n  \"length\": %s,\n  \"wrapMode\": %s,\n  \"curves\": [\n" % (
            json.dumps(c["name"]), fmt(c["length"]), json.dumps(c["wrapMode"]))
        text += ",\n".join("    " + flat_dump(cv) for cv in c["curves"]) + "\n  ]"
        if "events" in c:
            text += ",\n  \"events\": [\n" + ",\n".join("    " + flat_dump(e) for e in c["events"]) + "\n  ]"
        write("anim/shooter/HUD/%s.clip.json" % c["name"], text + "\n}")
    controller("HUD", [{"name": "GameOver", "type": "trigger"}],
               [{"name": "Playing", "clip": "anim/shooter/HUD/Playing.clip.json"},
                {"name": "GameOver", "clip": "anim/shooter/HUD/GameOver.clip.json"}],
               "Playing",
               [{"from": "Playing", "to": "GameOver", "conditions": [cond("GameOver")]}])


# ------------------------------------------------------------------ the arena
#
# 30 x 30 m of asphalt inside brick walls, a loading yard behind the street's shops: the floor's
# top is y = 0, the walls' inner faces at x, z = +-15. Every solid piece has its box collider;
# decoration has none.

HALF = 15.0
PLANTER = [3.5, 0, 3.5]
WALL_T = 0.6
WALL_H = 2.6


def arena():
    floor = model("ArenaFloor", arena_floor_parts())
    wall_x = model("ArenaWallLong", wall_parts(
        2 * HALF + 2 * WALL_T, gates=[-7.5, 7.5],
        tags=[(-2.2, 1.2, 1.6, 0.6, A_HAZARD, -1), (-1.6, 1.0, 0.8, 0.9, A_SHUTTER, -1),
              (11.5, 1.5, 1.2, 0.5, A_RED, -1), (3.0, 1.4, 0.9, 0.45, A_WHITE, -1),
              (3.0, 1.4, 0.6, 0.25, A_RED, -1), (-12.0, 1.1, 1.4, 0.7, A_LEAVES, -1),
              (0.5, 1.0, 1.8, 0.6, A_SHUTTER, 1)]))
    wall_z = model("ArenaWallSide", wall_parts(
        2 * HALF, gates=[0.0],
        tags=[(6.5, 1.1, 2.0, 0.7, A_RED, -1), (6.0, 1.4, 0.9, 0.4, A_HAZARD, -1),
              (-8.0, 1.2, 1.5, 0.6, A_LEAVES_LIGHT, -1), (-10.5, 1.6, 0.8, 0.35, A_WHITE, -1)]))
    van = model("Van", van_parts())
    crates = model("CrateStack", crate_parts())
    crate = model("Crate", [
        box("Crate", A_WOOD, [0, 0.5, 0], [1.0, 1.0, 1.0]),
        box("Band", A_WOOD_DARK, [0, 0.5, 0], [1.02, 0.12, 1.02]),
        box("Slat", A_WOOD_DARK, [0, 0.5, 0], [1.02, 1.02, 0.12]),
    ])
    barrier = model("JerseyBarrier", jersey_parts())
    planter = model("Planter", planter_parts())
    low_wall = model("LowWall", low_wall_parts())
    dumpster = model("Dumpster", dumpster_parts())
    lamp = model("WallLamp", [
        box("Arm", A_METAL, [0, 0, 0.3], [0.08, 0.08, 0.6]),
        box("Hood", A_METAL, [0, -0.02, 0.62], [0.36, 0.06, 0.3]),
        box("Light", A_LAMP, [0, -0.07, 0.62], [0.28, 0.04, 0.22]),
    ])
    litter = model("Litter", litter_parts())
    cones = model("TrafficCones", cone_parts())

    def solid(name, mesh, pos, yaw, center, size):
        return {"name": name, "position": pos, "rotation": [0, yaw, 0] if yaw else None,
                "components": [{"type": "BoxCollider", "center": center, "size": size},
                               renderer(mesh)]}

    def clean(o):
        return {k: v for k, v in o.items() if v is not None}

    walls = []
    for name, pos, yaw, mesh, span in (
            ("WallNorth", [0, 0, HALF + WALL_T / 2], 0, wall_x, 2 * HALF + 2 * WALL_T),
            ("WallSouth", [0, 0, -HALF - WALL_T / 2], 180, wall_x, 2 * HALF + 2 * WALL_T),
            ("WallEast", [HALF + WALL_T / 2, 0, 0], 90, wall_z, 2 * HALF),
            ("WallWest", [-HALF - WALL_T / 2, 0, 0], -90, wall_z, 2 * HALF)):
        walls.append(clean(solid(name, mesh, pos, yaw, [0, WALL_H / 2, 0],
                                 [span, WALL_H, WALL_T])))

    obstacles = [
        # name, mesh, position, yaw, collider centre and size (in the obstacle's own space)
        ("Van", van, [-9.5, 0, 6.5], 20, [0, 1.1, 0], [2.1, 2.2, 4.6]),
        ("Crates", crates, [8.5, 0, 8.0], 0, [0, 0.775, 0], [2.2, 1.55, 2.2]),
        ("Crate", crate, [10.3, 0, 6.3], 20, [0, 0.5, 0], [1.0, 1.0, 1.0]),
        ("Barriers", barrier, [6.0, 0, -6.0], -30, [0, 0.45, 0], [4.2, 0.9, 0.7]),
        ("Planter", planter, PLANTER + [], 0, [0, 0.3, 0], [2.2, 0.6, 2.2]),
        ("LowWall", low_wall, [-5.5, 0, -5.5], 0, [0, 0.5, 0], [4.4, 1.0, 0.5]),
        ("Dumpster", dumpster, [11.0, 0, -12.2], -90, [0, 0.7, 0], [2.4, 1.4, 1.5]),
    ]
    solids = [clean(solid(*o)) for o in obstacles]

    deco = []
    for i, (x, z, yaw) in enumerate([(-14.6, -14.6, 45), (14.6, -14.6, -45), (-14.6, 14.6, 135),
                                     (14.6, 14.6, -135)]):
        deco.append({"name": "Lamp%d" % i, "position": [x, WALL_H + 0.6, z], "rotation": [0, yaw, 0],
                     "components": [renderer(lamp, False)]})
    deco.append({"name": "Litter", "components": [renderer(litter, False)]})
    deco.append({"name": "Cones", "position": [-10.5, 0, -11.5],
                 "components": [renderer(cones)]})
    deco += backdrop()

    root = {"name": "Arena", "children": [
        {"name": "Floor", "layer": "Ground",
         "components": [{"type": "BoxCollider", "center": [0, -0.5, 0],
                         "size": [2 * HALF + 4, 1, 2 * HALF + 4]},
                        {"type": "MeshRenderer", "mesh": floor, "castShadows": False}]},
        {"name": "Walls", "children": walls},
        {"name": "Obstacles", "children": solids},
        {"name": "Decoration", "children": deco},
    ]}
    write("templates/shooter/art/Arena.json", dump(root))
    print("arena: floor %d, walls %d + %d, obstacles %d, decoration %d vertices" % (
        MODEL_VERTS[floor], 2 * MODEL_VERTS[wall_x], 2 * MODEL_VERTS[wall_z],
        sum(MODEL_VERTS[o[1]] for o in obstacles),
        4 * MODEL_VERTS[lamp] + MODEL_VERTS[litter] + MODEL_VERTS[cones]))
    return obstacles


def arena_floor_parts():
    S = 2 * HALF + 4
    p = []
    # Patches of newer asphalt, a kerb of paving round the foot of the walls.
    for i, (x, z, w, d) in enumerate([(-4, 9, 6, 3.5), (9, -2, 3, 5), (-10, -3, 4, 4), (3, -11, 5, 2.5)]):
        p.append(box("Patch", A_ASPHALT_DARK, [x, 0.002, z], [w, 0.01, d]))
    for x, z, w, d in ((0, HALF - 0.6, 2 * HALF, 1.2), (0, -HALF + 0.6, 2 * HALF, 1.2),
                       (HALF - 0.6, 0, 1.2, 2 * HALF - 2.4), (-HALF + 0.6, 0, 1.2, 2 * HALF - 2.4)):
        p.append(box("Paving", A_PAVING, [x, 0.005, z], [w, 0.01, d]))
    # Parking bays along the north wall, a hatched square round the planter, a loading box.
    for i in range(7):
        x = -12 + 4 * i
        if -7.5 - 2 < x < -7.5 + 2 or 7.5 - 2 < x < 7.5 + 2:
            continue
        p.append(box("Bay", A_PAINT, [x, 0.008, HALF - 3.6], [0.12, 0.01, 4.5]))
    px, pz = PLANTER[0], PLANTER[2]
    for s in (-1, 1):
        p.append(box("Hatch", A_HAZARD, [px + s * 1.6, 0.008, pz], [0.2, 0.01, 3.4]))
        p.append(box("Hatch", A_HAZARD, [px, 0.008, pz + s * 1.6], [3.4, 0.01, 0.2]))
    for x0, z0, x1, z1 in ((3, -3, 9.5, -3), (3, -3, 3, -8.5)):
        p.append(box("Line", A_PAINT, [(x0 + x1) / 2, 0.008, (z0 + z1) / 2],
                     [max(abs(x1 - x0), 0.15), 0.01, max(abs(z1 - z0), 0.15)]))
    # Puddles, oil stains and skid marks.
    puddle = mat("Puddle", [0.5, 0.6, 0.7])
    oil = mat("OilStain", [0.27, 0.28, 0.3])
    for x, z, w, d, yaw in ((-11.5, -6.5, 1.6, 1.0, 20), (5.5, 11.5, 1.2, 0.8, -30), (-2.0, -12.0, 2.0, 0.9, 5)):
        p.append(part("Puddle", "cylinder", puddle, [x, 0.006, z], [w, 0.01, d], [0, yaw, 0], segments=7))
    for x, z, w in ((-6.8, 9.6, 1.3), (12.0, -7.0, 0.9), (1.5, -4.5, 0.8), (-12.0, 9.5, 1.1)):
        p.append(part("Oil", "cylinder", oil, [x, 0.004, z], [w, 0.01, w * 0.7], segments=6))
    for x, z, yaw in ((-1.0, 7.5, 70), (-0.4, 7.2, 72), (8.0, -1.5, -20), (8.4, -1.4, -22)):
        p.append(box("Skid", A_RUBBER, [x, 0.004, z], [0.18, 0.01, 3.2], [0, yaw, 0]))
    # Arrows toward the gates, a manhole, a drain.
    p.append(part("Manhole", "cylinder", A_METAL, [-3.5, 0.008, -3.0], [0.9, 0.01, 0.9], segments=8))
    p.append(box("Drain", A_METAL, [10.5, 0.008, 3.5], [0.8, 0.01, 0.4]))
    for x, z in ((-7.5, 10.5), (7.5, 10.5), (0, -10.5)):
        p.append(box("ArrowStem", A_PAINT, [x, 0.008, z], [0.25, 0.01, 1.6]))
    # The asphalt last: drawn after the marks that lie on it, it is not shaded under them.
    p.append(box("Asphalt", A_ASPHALT, [0, -0.1, 0], [S, 0.2, S]))
    return p


def wall_parts(span, gates, tags=()):
    """A brick wall `span` long across x, its two faces alike: pillars every 5 m, roller shutters
    where the enemies come in (`gates`, x of their middles) and painted tags (x, y, width,
    height, material, the face: -1 the yard's side)."""
    p = [box("Wall", A_BRICK, [0, WALL_H / 2, 0], [span, WALL_H, WALL_T]),
         box("Cap", A_CONCRETE, [0, WALL_H + 0.06, 0], [span + 0.1, 0.12, WALL_T + 0.12]),
         box("Plinth", A_BRICK_DARK, [0, 0.15, 0], [span + 0.02, 0.3, WALL_T + 0.04])]
    n = int(span // 5)
    for i in range(n + 1):
        x = -span / 2 + i * span / n
        if any(abs(x - g) < 2 for g in gates):
            continue
        p.append(box("Pillar", A_BRICK_DARK, [x, (WALL_H + 0.3) / 2, 0], [0.5, WALL_H + 0.3, WALL_T + 0.16]))
        p.append(box("PillarCap", A_CONCRETE, [x, WALL_H + 0.36, 0], [0.6, 0.1, WALL_T + 0.24]))
    for x, y, w, h, colour, side in tags:
        p.append(box("Tag", colour, [x, y, side * (WALL_T / 2 + 0.005)], [w, h, 0.01]))
    for g in gates:
        for side in (-1, 1):
            p.append(box("Shutter", A_SHUTTER, [g, 1.2, side * (WALL_T / 2 + 0.01)], [2.8, 2.4, 0.02]))
            for k in range(5):
                p.append(box("Slat", A_SHUTTER_DARK, [g, 0.3 + 0.45 * k, side * (WALL_T / 2 + 0.02)],
                             [2.8, 0.06, 0.02]))
            p.append(box("Lintel", A_HAZARD, [g, 2.45, side * (WALL_T / 2 + 0.02)], [3.0, 0.1, 0.03]))
        p.append(box("GateFrame", A_CONCRETE_DARK, [g - 1.5, 1.3, 0], [0.2, 2.6, WALL_T + 0.08]))
        p.append(box("GateFrame", A_CONCRETE_DARK, [g + 1.5, 1.3, 0], [0.2, 2.6, WALL_T + 0.08]))
    return p


def van_parts():
    # A delivery van, nose toward +z, 2 x 2.2 x 4.5.
    p = [box("Body", A_VAN, [0, 1.05, -0.45], [2.0, 1.7, 3.4]),
         box("Stripe", A_WHITE, [0, 1.0, -0.45], [2.02, 0.22, 3.3]),
         box("Roof", A_WHITE, [0, 1.95, -0.45], [1.9, 0.1, 3.3]),
         box("Cab", A_VAN, [0, 0.8, 1.6], [2.0, 1.2, 1.0]),
         part("Windscreen", "wedge", A_GLASS, [0, 1.7, 1.45], [1.86, 0.6, 0.7], [0, 180, 0]),
         box("Bonnet", A_VAN, [0, 0.7, 2.0], [1.96, 0.7, 0.3]),
         box("Bumper", A_RUBBER, [0, 0.35, 2.2], [2.04, 0.2, 0.14]),
         box("Bumper", A_RUBBER, [0, 0.35, -2.2], [2.04, 0.2, 0.14]),
         box("Headlight", A_LAMP, [-0.7, 0.8, 2.16], [0.35, 0.16, 0.04]),
         box("Headlight", A_LAMP, [0.7, 0.8, 2.16], [0.35, 0.16, 0.04]),
         box("Taillight", A_RED, [-0.85, 0.9, -2.16], [0.2, 0.3, 0.04]),
         box("Taillight", A_RED, [0.85, 0.9, -2.16], [0.2, 0.3, 0.04]),
         box("RearDoors", A_WHITE, [0, 1.05, -2.16], [1.7, 1.4, 0.03]),
         box("SideWindow", A_GLASS, [-1.005, 1.45, 1.55], [0.02, 0.5, 0.7]),
         box("SideWindow", A_GLASS, [1.005, 1.45, 1.55], [0.02, 0.5, 0.7]),
         box("Beacon", A_AMBER, [0, 2.06, 0.9], [0.6, 0.14, 0.26])]
    for x in (-0.9, 0.9):
        for z in (-1.4, 1.5):
            p.append(part("Tyre", "cylinder", A_RUBBER, [x, 0.36, z], [0.72, 0.3, 0.72], [0, 0, 90], segments=8))
            p.append(part("Hub", "cylinder", A_CONCRETE, [x * 1.02, 0.36, z], [0.34, 0.3, 0.34], [0, 0, 90], segments=6))
    return p


def crate_parts():
    # Four crates side by side and one lying across their tops; each with a band round it.
    p = []
    for i, (x, z, size, yaw, y0, h) in enumerate([(-0.5, -0.5, 1.05, 0, 0, 1.05),
                                                (0.55, -0.45, 1.0, 8, 0, 1.0),
                                                (-0.45, 0.55, 1.0, -6, 0, 1.0),
                                                (0.5, 0.55, 0.95, 15, 0, 0.95),
                                                (-0.1, -0.2, 1.0, 20, 1.05, 0.5)]):
        wood, band = (A_WOOD_DARK, A_WOOD) if i % 2 else (A_WOOD, A_WOOD_DARK)
        p.append(box("Crate", wood, [x, y0 + h / 2, z], [size, h, size], [0, yaw, 0]))
        p.append(box("Band", band, [x, y0 + h / 2, z], [size + 0.02, 0.1, size + 0.02], [0, yaw, 0]))
    return p


def jersey_parts():
    p = []
    for i, x in enumerate((-1.4, 0, 1.4)):
        p.append(box("Base", A_CONCRETE, [x, 0.15, 0], [1.36, 0.3, 0.66]))
        p.append(part("Slope", "wedge", A_CONCRETE, [x, 0.45, 0.17], [1.36, 0.3, 0.3], [0, 180, 0]))
        p.append(part("Slope", "wedge", A_CONCRETE, [x, 0.45, -0.17], [1.36, 0.3, 0.3]))
        p.append(box("Top", A_CONCRETE, [x, 0.75, 0], [1.36, 0.3, 0.2]))
        p.append(box("Stripe", A_RED if i % 2 else A_WHITE, [x, 0.75, 0], [1.37, 0.1, 0.21]))
    return p


def planter_parts():
    p = [box("Rim", A_CONCRETE, [0, 0.3, 0], [2.2, 0.6, 2.2]),
         box("Soil", A_SOIL, [0, 0.605, 0], [1.9, 0.02, 1.9]),
         part("Trunk", "cylinder", A_BARK, [0, 1.3, 0], [0.22, 1.4, 0.22], segments=5),
         part("Crown", "sphere", A_LEAVES, [0, 2.6, 0], [2.2, 1.8, 2.2], segments=7, rings=4),
         part("CrownTop", "sphere", A_LEAVES_LIGHT, [0.2, 3.2, 0.1], [1.4, 1.1, 1.4], segments=6, rings=3)]
    for x, z in ((-0.6, -0.6), (0.6, 0.5), (-0.5, 0.6)):
        p.append(part("Shrub", "sphere", A_LEAVES_LIGHT, [x, 0.75, z], [0.5, 0.35, 0.5], segments=5, rings=3))
    return p


def low_wall_parts():
    p = [box("Wall", A_BRICK, [0, 0.45, 0], [4.4, 0.9, 0.5]),
         box("Cap", A_CONCRETE, [0, 0.95, 0], [4.5, 0.1, 0.6])]
    for x in (-2.1, 2.1):
        p.append(box("End", A_BRICK_DARK, [x, 0.5, 0], [0.3, 1.0, 0.56]))
    # Graffiti: two bright tags.
    p.append(box("Tag", A_HAZARD, [-0.8, 0.5, 0.255], [1.2, 0.3, 0.01]))
    p.append(box("Tag", A_SHUTTER, [0.9, 0.45, -0.255], [1.0, 0.35, 0.01]))
    return p


def dumpster_parts():
    return [box("Bin", A_DUMPSTER, [0, 0.7, 0], [2.4, 1.2, 1.5]),
            part("Lid", "wedge", A_DUMPSTER, [0, 1.4, 0], [2.44, 0.2, 1.54], [0, 180, 0]),
            box("Rim", A_METAL, [0, 1.3, 0], [2.46, 0.08, 1.56]),
            box("Stencil", A_WHITE, [0, 0.8, 0.755], [0.9, 0.25, 0.01]),
            box("Foot", A_RUBBER, [-0.9, 0.05, 0], [0.2, 0.1, 1.3]),
            box("Foot", A_RUBBER, [0.9, 0.05, 0], [0.2, 0.1, 1.3])]


def litter_parts():
    # Small things lying about that nothing bumps into: tyres, cans, papers.
    p = []
    for x, z in ((-13.2, 12.8), (13.0, -3.0), (-12.8, -9.5), (4.0, 12.9)):
        p.append(part("Tyre", "cylinder", A_RUBBER, [x, 0.12, z], [0.7, 0.24, 0.7], segments=8))
    for x, z, yaw in ((2.2, 4.5, 20), (-4.5, -10.2, -40), (11.5, 10.5, 70), (-11.0, 2.0, 10)):
        p.append(box("Paper", A_WHITE, [x, 0.01, z], [0.35, 0.01, 0.25], [0, yaw, 0]))
    return p


def cone_parts():
    p = []
    for x, z in ((0, 0), (0.7, 0.4), (1.3, -0.2)):
        p.append(box("Foot", A_RUBBER, [x, 0.02, z], [0.4, 0.04, 0.4]))
        p.append(part("Cone", "cone", mat("ConeOrange", [1.0, 0.45, 0.15]), [x, 0.35, z], [0.3, 0.62, 0.3], segments=6))
        p.append(part("Band", "cylinder", A_WHITE, [x, 0.38, z], [0.2, 0.08, 0.2], segments=6))
    return p


def backdrop():
    """The street's buildings round the yard, beyond the walls: a backdrop without colliders."""
    out = []
    b = "models/street/buildings/%s.model.json"
    # A building's front faces its own -x from its origin, and it is under 4 m along its front:
    # each is turned to face the yard, 4 m apart.
    row = ["Warehouse", "BrickHouse", "ApartmentBlock", "Shop", "Townhouse", "BrickHouse",
           "CornerCafe", "ApartmentBlock", "Warehouse"]
    for i, kind in enumerate(row):
        x = -16 + i * 4
        out.append({"name": "North" + kind, "position": [x, 0, HALF + WALL_T + 1.0],
                    "rotation": [0, -90, 0], "components": [renderer(b % kind)]})
    side = ["Townhouse", "Shop", "BrickHouse", "Hotel", "Warehouse", "Townhouse", "BrickHouse",
            "ApartmentBlock"]
    for i, kind in enumerate(side):
        z = -14 + i * 4
        out.append({"name": "East" + kind, "position": [HALF + WALL_T + 1.0, 0, z],
                    "components": [renderer(b % kind)]})
        out.append({"name": "West" + kind, "position": [-HALF - WALL_T - 1.0, 0, z + 2],
                    "rotation": [0, 180, 0], "components": [renderer(b % side[-1 - i])]})
    return out


# ------------------------------------------------------------------ main


def main():
    root = player()
    idle, move, death = player_clips(root)
    print("Player: %d vertices" % write_template("Player", root))
    report_size("Player", root, idle)
    for name, make, clips in (("Zombie", zombie, zombie_clips), ("Brute", brute, brute_clips),
                              ("Crawler", crawler, crawler_clips)):
        r = make()
        made = clips(r)
        for c in made:
            c.ground(c.settle)
            c.write(name)
        report_size(name, r, made[-1])
        enemy_controller(name)
        print("%s: %d vertices" % (name, write_template(name, r)))
    hud_clips()
    arena()
    for name, m in sorted(MATERIALS.items()):
        write("materials/shooter/%s.mat.json" % name, flat_dump(m))


if __name__ == "__main__":
    main()
