#!/usr/bin/env python3
"""Writes the fuzz targets' seed corpora and dictionaries from the assets and
the sources: fuzz/corpus/content, fuzz/corpus/script, fuzz/content.dict,
fuzz/script.dict. Run from the repository root after the content changes;
the output is committed, so the fuzzers need no Python."""
import glob
import hashlib
import json
import os
import re
import struct
import wave
import zlib

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
ASSETS = os.path.join(ROOT, "assets")
OUT = os.path.join(ROOT, "fuzz")


def smallest(pattern, count):
    files = sorted(glob.glob(os.path.join(ASSETS, pattern), recursive=True),
                   key=lambda f: (os.path.getsize(f), f))
    seen, picked = set(), []
    for f in files:
        digest = hashlib.sha1(open(f, "rb").read()).digest()
        if digest not in seen:
            seen.add(digest)
            picked.append(f)
    return picked[:count]


def png(width, height, color_type, depth, rows, palette=None):
    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data +
                struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))
    out = b"\x89PNG\r\n\x1a\n"
    out += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, depth, color_type, 0, 0, 0))
    if palette:
        out += chunk(b"PLTE", palette)
    out += chunk(b"IDAT", zlib.compress(b"".join(rows)))
    return out + chunk(b"IEND", b"")


def pngs():
    # One picture a colour type; each row uses another filter.
    yield "rgba", png(2, 2, 6, 8, [b"\x00" + bytes(range(8)), b"\x01" + bytes(range(8, 16))])
    yield "rgb", png(3, 1, 2, 8, [b"\x02" + bytes(range(9))])
    yield "gray", png(4, 2, 0, 8, [b"\x03\x10\x20\x30\x40", b"\x04\x50\x60\x70\x80"])
    yield "palette", png(2, 2, 3, 8, [b"\x00\x00\x01", b"\x00\x01\x00"],
                         palette=b"\xff\x00\x00\x00\x00\xff")
    yield "gray-alpha", png(1, 2, 4, 8, [b"\x00\x80\xff", b"\x00\x40\x20"])
    yield "rgb16", png(1, 1, 2, 16, [b"\x00" + bytes(range(6))])


def ttf():
    # The smallest font the loader takes: .notdef and a square for "A".
    head = struct.pack(">IIIIHHqqhhhhHHhhh", 0x00010000, 0x00010000, 0, 0x5F0F3CF5, 0, 1000,
                       0, 0, 0, 0, 500, 700, 0, 8, 2, 0, 0)
    hhea = struct.pack(">IhhhHhhhhhh5hH", 0x00010000, 800, -200, 0, 600, 0, 0, 500, 1, 0, 0,
                       0, 0, 0, 0, 0, 2)
    maxp = struct.pack(">IH", 0x00005000, 2)
    hmtx = struct.pack(">HhHh", 600, 0, 600, 0)
    square = struct.pack(">hhhhhHH4B4h4h", 1, 0, 0, 500, 700, 3, 0, 1, 1, 1, 1,
                         0, 500, 0, -500, 0, 0, 700, 0)
    square += b"\x00" * (len(square) % 2)
    glyf = square
    loca = struct.pack(">HHH", 0, 0, len(square) // 2)
    seg = struct.pack(">HHHHHHHHHHHHHHH", 4, 32, 0, 4, 4, 1, 0, 0x41, 0xFFFF, 0, 0x41, 0xFFFF,
                      (1 - 0x41) & 0xFFFF, 1, 0)
    seg += struct.pack(">H", 0)
    seg = seg[:2] + struct.pack(">H", len(seg)) + seg[4:]
    cmap = struct.pack(">HHHHI", 0, 1, 3, 1, 12) + seg
    tables = sorted({b"cmap": cmap, b"glyf": glyf, b"head": head, b"hhea": hhea,
                     b"hmtx": hmtx, b"loca": loca, b"maxp": maxp}.items())
    out = struct.pack(">IHHHH", 0x00010000, len(tables), 64, 2, len(tables) * 16 - 64)
    offset = 12 + 16 * len(tables)
    body = b""
    for tag, data in tables:
        out += tag + struct.pack(">III", 0, offset + len(body), len(data))
        body += data + b"\x00" * (-len(data) % 4)
    return out + body


def wavs():
    import io
    for name, channels, width, rate, frames in (("mono8", 1, 1, 8000, 64), ("mono16", 1, 2, 8000, 48),
                                                ("stereo16", 2, 2, 22050, 32)):
        buf = io.BytesIO()
        with wave.open(buf, "wb") as w:
            w.setnchannels(channels)
            w.setsampwidth(width)
            w.setframerate(rate)
            w.writeframes(bytes((i * 37) & 0xFF for i in range(frames * channels * width)))
        yield name, buf.getvalue()


def write(folder, name, data):
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def content_corpus():
    folder = os.path.join(OUT, "corpus", "content")
    for f in glob.glob(os.path.join(folder, "*")):
        os.remove(f)
    picks = [
        ("s", "scenes/*.json", 2),
        ("t", "templates/**/*.json", 25),
        ("c", "anim/**/*.clip.json", 12),
        ("a", "anim/**/*.controller.json", 4),
        ("m", "materials/**/*.mat.json", 24),
        ("o", "models/**/*.model.json", 16),
        ("i", "patterns/items/*.json", 16),
        ("b", "patterns/buildings/*.json", 14),
        ("p", "project.json", 1),
    ]
    for tag, pattern, count in picks:
        for f in smallest(pattern, count):
            rel = os.path.relpath(f, ASSETS).replace("/", "_")
            write(folder, tag + "-" + rel, tag.encode() + open(f, "rb").read())
    write(folder, "s-tiny.json", b's{"objects": [{"name": "A", "children": [{"name": "B"}]}]}')
    for name, data in pngs():
        write(folder, "x-" + name + ".png", b"x" + data)
    write(folder, "f-square.ttf", b"f" + ttf())
    for name, data in wavs():
        write(folder, "w-" + name + ".wav", b"w" + data)


SCRIPTS = {
    "keys.txt": "1 key_down Left\n2 key_up Left\n3 key_down Up\n4 key_up Up\n"
                "5 key_down Right\n6 key_up Right\n7 key_down Down\n8 key_up Down\n",
    "swipe.txt": "2 pointer_down 270 400\n3 pointer_move 270 480\n4 pointer_move 270 560\n"
                 "5 pointer_up\n",
    "calls.txt": "2 call GUIManager_Scrip.clickPause\n4 call GUIManager_Scrip.clickResume\n"
                 "6 call GUIManager_Scrip.clickRestart\n8 call GameAttribute.Reset\n",
    "sets.txt": "1 set GameAttribute.ageless true\n2 set GameAttribute.speed 12.5\n"
                "3 set PatternystemScrip.patternItem [{}]\n4 set GameAttribute.life 0\n",
    "app.txt": "# the app leaves and comes back\n3 app_pause\n6 app_resume\n9 screenshot x.png\n",
    "play.txt": "# the run starts near frame 410\n430 key_down Left\n431 key_up Left\n"
                "450 key_down Up\n451 key_up Up\n470 set GameAttribute.speed 30\n"
                "480 call GUIManager_Scrip.clickPause\n500 call GUIManager_Scrip.clickResume\n"
                "520 app_pause\n530 app_resume\n550 key_down Down\n551 key_up Down\n"
                "570 pointer_down 270 400\n571 pointer_move 400 410\n572 pointer_up\n"
                "590 set GameAttribute.life 0\n600 call GUIManager_Scrip.clickRestart\n",
    "mixed.txt": "10 key_down Left   # a comment\n\n11 key_up Left\n"
                 "12 set GameAttribute.pause false\n12 call GameAttribute.Resume\n",
}


def script_corpus():
    folder = os.path.join(OUT, "corpus", "script")
    for f in glob.glob(os.path.join(folder, "*")):
        os.remove(f)
    for name, text in SCRIPTS.items():
        write(folder, name, text.encode())
    run = os.path.join(ROOT, "tests", "scenes", "run")
    for f in sorted(glob.glob(os.path.join(run, "*.txt"))):
        write(folder, "run-" + os.path.basename(f), open(f, "rb").read())


def dict_line(token):
    out = ""
    for ch in token:
        if ch in '\\"' or not 32 <= ord(ch) < 127:
            out += "\\x%02x" % ord(ch)
        else:
            out += ch
    return '"' + out + '"\n'


def keys_and_types():
    keys, types = set(), set()
    def walk(j):
        if isinstance(j, dict):
            for k, v in j.items():
                keys.add(k)
                if k == "type" and isinstance(v, str):
                    types.add(v)
                walk(v)
        elif isinstance(j, list):
            for v in j:
                walk(v)
    for f in glob.glob(os.path.join(ASSETS, "**", "*.json"), recursive=True):
        walk(json.load(open(f)))
    return keys, types


def dictionaries():
    keys, types = keys_and_types()
    tokens = {"{", "}", "[", "]", ":", ",", "true", "false", "null", "-1", "1e309", "0.5"}
    tokens |= {'"%s"' % k for k in keys} | {'"%s"' % t for t in types}
    tokens |= {"RIFF", "WAVE", "fmt ", "data", "OggS", "\x89PNG", "IHDR", "IDAT", "IEND",
               "PLTE", "cmap", "glyf", "head", "hhea", "hmtx", "loca", "maxp"}
    with open(os.path.join(OUT, "content.dict"), "w") as f:
        f.write("# Written by fuzz/make_seeds.py: JSON keys and types of the assets, "
                "and file magic.\n")
        for t in sorted(tokens):
            f.write(dict_line(t))

    members = set()
    for src in glob.glob(os.path.join(ROOT, "game", "**", "*.cpp"), recursive=True):
        for m in re.finditer(r'\.(?:field|op|opFn)\("(\w+)",\s*&(\w+)::', open(src).read()):
            members.add(m.group(2) + "." + m.group(1))
    verbs = {"key_down", "key_up", "pointer_down", "pointer_move", "pointer_up", "call", "set",
             "app_pause", "app_resume", "screenshot", "#", "\n"}
    keys_ = {"Left", "Right", "Up", "Down", "Escape", "Space", "Return"}
    with open(os.path.join(OUT, "script.dict"), "w") as f:
        f.write("# Written by fuzz/make_seeds.py: script verbs, key names, and the game's "
                "TYPE.member names.\n")
        for t in sorted(verbs | keys_ | members):
            f.write(dict_line(t))


if __name__ == "__main__":
    content_corpus()
    script_corpus()
    dictionaries()
