#!/usr/bin/env python3
"""Writes the orchestral test song of compare-readers.sh: about 400 KB, format 1, 1024 ticks
per quarter, 12 tracks (a conductor and eleven instruments), every note ended by an explicit
note-off (8n), so that running status helps little and delta times take two or three bytes.
The same bytes on every run.

    make-orchestral-file.py OUT.mid
"""

import random
import struct
import sys

DIVISION = 1024
BAR = 4 * DIVISION
BARS = 390
INSTRUMENTS = [  # name, program, lowest and highest key, notes per beat
    ("Flutes", 73, 60, 96, 2), ("Oboes", 68, 58, 91, 2), ("Clarinets", 71, 50, 89, 2),
    ("Bassoons", 70, 34, 72, 1), ("Horns", 60, 41, 77, 1), ("Trumpets", 56, 55, 82, 1),
    ("Timpani", 47, 40, 55, 1), ("Violins I", 40, 55, 100, 4), ("Violins II", 40, 55, 93, 4),
    ("Violas", 41, 48, 84, 2), ("Cellos and Basses", 42, 28, 72, 2),
]


def var_len(value):
    groups = [value & 0x7F]
    value >>= 7
    while value:
        groups.append(0x80 | (value & 0x7F))
        value >>= 7
    return bytes(reversed(groups))


def chunk(events):
    """events: (tick, order, bytes); written in tick order with delta times."""
    out = bytearray()
    last = 0
    for tick, _, data in sorted(events, key=lambda e: (e[0], e[1])):
        out += var_len(tick - last) + data
        last = tick
    out += var_len(0) + b"\xff\x2f\x00"
    return b"MTrk" + struct.pack(">I", len(out)) + bytes(out)


def text(kind, s):
    data = s.encode("latin-1")
    return bytes([0xFF, kind]) + var_len(len(data)) + data


def conductor(rng):
    events = [(0, 0, text(0x03, "Symphony")), (0, 1, text(0x02, "Generated test song")),
              (0, 2, b"\xff\x58\x04\x04\x02\x18\x08"), (0, 3, b"\xff\x59\x02\x00\x00")]
    for bar in range(BARS):
        # A tempo that breathes within each bar, as a played-in orchestral file has it.
        for beat in range(4):
            tempo = 600000 + rng.randint(-40000, 40000)
            events.append((bar * BAR + beat * DIVISION, 4, b"\xff\x51\x03" + tempo.to_bytes(3, "big")))
        if bar % 8 == 0:
            events.append((bar * BAR, 5, text(0x06, f"Rehearsal {bar // 8 + 1}")))
    return chunk(events)


def instrument(rng, channel, name, program, low, high, per_beat):
    events = [(0, 0, text(0x03, name)), (0, 1, bytes([0xC0 | channel, program])),
              (0, 2, bytes([0xB0 | channel, 7, 100])),
              (0, 3, bytes([0xB0 | channel, 10, rng.randint(20, 108)])),
              (0, 4, bytes([0xB0 | channel, 91, 50]))]
    step = DIVISION // per_beat
    key = (low + high) // 2
    for bar in range(BARS):
        if rng.random() < 0.15:
            continue  # the instrument rests this bar
        for n in range(4 * per_beat):
            start = bar * BAR + n * step + rng.randint(0, 11)  # played, not quantised
            key = max(low, min(high, key + rng.randint(-4, 4)))
            length = max(40, step - rng.randint(20, 120))
            events.append((start, 10, bytes([0x90 | channel, key, rng.randint(40, 110)])))
            events.append((start + length, 9, bytes([0x80 | channel, key, 64])))
        # Expression swells across the bar.
        for k in range(8):
            events.append((bar * BAR + k * BAR // 8, 6,
                           bytes([0xB0 | channel, 11, 70 + rng.randint(0, 50)])))
    return chunk(events)


def main():
    rng = random.Random(1024)
    tracks = [conductor(rng)] + [
        instrument(rng, channel if channel < 9 else channel + 1, *voice)
        for channel, voice in enumerate(INSTRUMENTS)]
    header = b"MThd" + struct.pack(">IHHH", 6, 1, len(tracks), DIVISION)
    with open(sys.argv[1], "wb") as out:
        out.write(header + b"".join(tracks))


if __name__ == "__main__":
    main()
