#!/usr/bin/env python3
"""Builds the patch lists that ship with the suite from the name tables in ../shared/data/xg:

  data/patches/gm.pmp   General MIDI: the 128 programs in their 16 families, and the drum kit
                        (also installed as "vpp.dfl", the list of a port that names none)
  data/patches/xg.pmp   XG: the normal voices, one folder per bank (MSB/LSB), and the drum kits

Usage: tools/make-patch-lists.py [DATA_FOLDER]   (default ../shared/data/xg beside the project)

The files are in the marked patch-file format: "CZPF", a zero byte, the entry count and the
name-block size (little-endian int32), the names each ended by CR LF, then one int32 key per
entry: bits 0-6 the tree level, bit 7 drum kit, bits 8-15 the program, 16-23 the bank MSB and
24-31 the bank LSB (FF: none); a folder heading has bit 15 set.
"""

import os
import struct
import sys

GM_FAMILIES = ["Piano", "Chromatic Percussion", "Organ", "Guitar", "Bass", "Strings",
               "Ensemble", "Brass", "Reed", "Pipe", "Synth Lead", "Synth Pad", "Synth Effects",
               "Ethnic", "Percussive", "Sound Effects"]


def folder(level):
    return 0x8000 | level


def patch(level, program, msb, lsb, drum=False):
    return (level | (0x80 if drum else 0) | (program << 8) | ((msb & 0xFF) << 16)
            | ((lsb & 0xFF) << 24))


def rows(path):
    with open(path, encoding="utf-8") as f:
        for line in f:
            if line.startswith("#") or not line.strip():
                continue
            yield line.rstrip("\n").split("\t")


def encode(entries):
    block = b"".join(name.encode("cp1252") + b"\r\n" for name, _ in entries)
    keys = b"".join(struct.pack("<I", key) for _, key in entries)
    return b"CZPF\0" + struct.pack("<ii", len(entries), len(block)) + block + keys


def general_midi(data):
    programs = {int(r[1]): r[2] for r in rows(os.path.join(data, "gm_programs.txt"))}
    assert sorted(programs) == list(range(128)), "gm_programs.txt must list 128 programs"
    entries = []
    for family, name in enumerate(GM_FAMILIES):
        entries.append((name, folder(1)))
        for program in range(family * 8, family * 8 + 8):
            # Bank 0/0: matches a track that selects no bank as well as one that selects 0.
            entries.append((programs[program], patch(2, program, 0, 0)))
    entries.append(("Drum Kits", folder(1)))
    entries.append(("Standard Drum Kit", patch(2, 0, 0, 0, drum=True)))
    return entries


def xg(data):
    voices = {}
    for msb, lsb, program, name, _elements, _group in rows(
            os.path.join(data, "xg_normal_voices.txt")):
        voices.setdefault((int(msb), int(lsb)), []).append((int(program) - 1, name))
    entries = [("Normal Voices", folder(1))]
    for (msb, lsb) in sorted(voices):
        entries.append((f"Bank {msb}/{lsb}", folder(2)))
        for program, name in sorted(voices[(msb, lsb)]):
            entries.append((name, patch(3, program, msb, lsb)))
    kits = {}
    for kit, msb, program, *_ in rows(os.path.join(data, "drum_kit_notes.txt")):
        kits.setdefault((int(msb), int(program) - 1), kit)
    entries.append(("Drum Kits", folder(1)))
    for msb in sorted({m for m, _ in kits}, reverse=True):
        entries.append((f"Bank {msb}/0", folder(2)))
        for (m, program), kit in sorted(kits.items()):
            if m == msb:
                entries.append((kit, patch(3, program, msb, 0, drum=True)))
    return entries


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    data = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "..", "shared",
                                                                "data", "xg")
    out = os.path.join(here, "..", "data", "patches")
    os.makedirs(out, exist_ok=True)
    for name, entries in (("gm.pmp", general_midi(data)), ("xg.pmp", xg(data))):
        with open(os.path.join(out, name), "wb") as f:
            f.write(encode(entries))
        print(f"{name}: {len(entries)} entries")


if __name__ == "__main__":
    main()
