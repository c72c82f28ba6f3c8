#!/usr/bin/python3
"""Writes section list files in the program's layout, byte by byte, for the section tests.

Usage: write_sections.py <case> <out-file>. Each case is a list of records; damaged cases cut or bend
the bytes after the good records.
"""
import struct
import sys

MARKER = bytes([0x08, 0xAC, 0x1C, 0x5A, 0x64, 0x3B, 0xDF, 0xC7, 0x00, 0x40])


def text(s, enc="cp1251"):
    b = s.encode(enc)
    return struct.pack("<i", len(b)) + b


def font(color, size, name, style):
    return struct.pack("<ii", color, size) + text(name) + bytes([style])


def record(name, index=-1, show=0, inactive=(0, 8, "Tahoma", 0), active=(0xFF0000, 8, "Tahoma", 0), special=-1,
           enc="cp1251"):
    return (MARKER + text(name, enc) + struct.pack("<ii", index, show) + font(*inactive) + font(*active)
            + struct.pack("<i", special) + MARKER)


def listfile(records, n=None):
    return MARKER + struct.pack("<i", len(records) if n is None else n) + b"".join(records)


GOOD = [
    record("All sites", show=3, special=0),
    record("Раздел", index=4, show=1, inactive=(0x0000FF, 10, "Arial", 0x0F), active=(0x00FF00, 12, "Verdana", 0x05)),
    record("Clients", show=2, enc="utf-8"),
]


def case(name):
    if name == "good":
        return listfile(GOOD)
    if name == "english":  # written in English mode: the special section carries the English name
        return listfile([record("All sites", show=3, special=0), record("Shop")])
    if name == "nospecial":
        return listfile([record("Shop"), record("Blog")])
    if name == "truncated":
        return listfile(GOOD)[:-25]
    if name == "badmarker":
        return b"\x00" * 10 + listfile(GOOD)[10:]
    if name == "hugecount":
        return listfile(GOOD[:2], n=0x7FFFFFF0)
    if name == "emptyname":
        return listfile([GOOD[0], GOOD[1], record(""), record("After")])
    if name == "negativetext":
        bad = MARKER + struct.pack("<i", -5) + b"xyz"
        return listfile([GOOD[0], GOOD[1], bad, record("After")])
    if name == "badclose":
        return listfile([GOOD[0], GOOD[1], record("Cut")[:-1] + b"\x41", record("After")])
    raise SystemExit("unknown case " + name)


if __name__ == "__main__":
    with open(sys.argv[2], "wb") as f:
        f.write(case(sys.argv[1]))
