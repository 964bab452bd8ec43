#!/usr/bin/env python3
"""Generate the Cadenzo demo song as a Standard MIDI File.

The song is a short General MIDI arrangement written for Cadenzo: twenty
measures in C major with a 3/4 waltz bridge in A minor, played by electric
piano, fingered bass, strings, flute and drums.  It is written as a format 1
file at 480 ticks per quarter note with a conductor track (names, tempo map,
meters, keys, markers and XG set-up messages) and one track per instrument,
using running status throughout.

The output is fully reproducible: nothing depends on the clock, the
environment or random numbers, so every run writes the same bytes.

Usage: make-demo-song.py [OUT]   (default: data/demo/demo-song.mid in the
repository this script lives in)
"""

import os
import struct
import sys

TPQ = 480                 # ticks per quarter note
BEAT = TPQ
EIGHTH = TPQ // 2

# Ordering of events that share a tick: meta and set-up first, then note-offs,
# then controllers and pitch bend, then note-ons.  That way a repeated pitch
# is released before it is struck again, a pedal lift at a chord change lands
# before the new chord, and a pitch bend is in place before its note sounds.
ORDER_META = 0
ORDER_SETUP = 1
ORDER_NOTE_OFF = 2
ORDER_CONTROL = 3
ORDER_NOTE_ON = 4

# Controller numbers
CC_BANK_MSB = 0
CC_MODULATION = 1
CC_VOLUME = 7
CC_PAN = 10
CC_EXPRESSION = 11
CC_BANK_LSB = 32
CC_SUSTAIN = 64
CC_REVERB_SEND = 91

PITCH_BEND_CENTRE = 8192


# --------------------------------------------------------------------------
# Low-level encoding
# --------------------------------------------------------------------------

def vlq(value):
    """Encode a non-negative integer as a MIDI variable-length quantity."""
    if value < 0 or value > 0x0FFFFFFF:
        raise ValueError("variable-length quantity out of range: %d" % value)
    out = [value & 0x7F]
    value >>= 7
    while value:
        out.append(0x80 | (value & 0x7F))
        value >>= 7
    return bytes(reversed(out))


def chunk(kind, payload):
    """Wrap a payload in a chunk with a four-letter type and a 32-bit length."""
    return kind + struct.pack(">I", len(payload)) + payload


def header_chunk(fmt, ntracks, division):
    return chunk(b"MThd", struct.pack(">HHH", fmt, ntracks, division))


class Track:
    """Collects timed events for one track chunk and encodes them."""

    def __init__(self, name):
        self.events = []      # (tick, order, sequence, kind, payload)
        self.meta(0, 0x03, name.encode("ascii"))

    def _add(self, tick, order, kind, payload):
        if tick < 0:
            raise ValueError("negative tick")
        self.events.append((tick, order, len(self.events), kind, payload))

    # Meta and system-exclusive events --------------------------------------

    def meta(self, tick, meta_type, data):
        self._add(tick, ORDER_META, "meta", (meta_type, bytes(data)))

    def text(self, tick, meta_type, string):
        self.meta(tick, meta_type, string.encode("ascii"))

    def sysex(self, tick, message):
        """Add a complete F0 ... F7 system-exclusive message."""
        message = bytes(message)
        if message[0] != 0xF0 or message[-1] != 0xF7:
            raise ValueError("system exclusive must start with F0 and end with F7")
        self._add(tick, ORDER_META, "sysex", message[1:])

    # Channel events ---------------------------------------------------------

    def channel(self, tick, order, status, *data):
        self._add(tick, order, "channel", (status, bytes(data)))

    def control(self, tick, channel, number, value, order=ORDER_CONTROL):
        self.channel(tick, order, 0xB0 | channel, number, value)

    def program(self, tick, channel, program):
        self.channel(tick, ORDER_SETUP, 0xC0 | channel, program)

    def pitch_bend(self, tick, channel, value):
        self.channel(tick, ORDER_CONTROL, 0xE0 | channel, value & 0x7F, value >> 7)

    def note(self, tick, length, channel, key, velocity, zero_velocity_off=False):
        """Add a note; the release is a note-off or a zero-velocity note-on."""
        if length <= 0:
            raise ValueError("note length must be positive")
        self.channel(tick, ORDER_NOTE_ON, 0x90 | channel, key, velocity)
        if zero_velocity_off:
            self.channel(tick + length, ORDER_NOTE_OFF, 0x90 | channel, key, 0)
        else:
            self.channel(tick + length, ORDER_NOTE_OFF, 0x80 | channel, key, 64)

    def setup(self, channel, bank_msb, program, volume, pan, reverb):
        """Bank select, program change and mixer controllers at tick 0."""
        self.control(0, channel, CC_BANK_MSB, bank_msb, ORDER_SETUP)
        self.control(0, channel, CC_BANK_LSB, 0, ORDER_SETUP)
        self.program(0, channel, program)
        self.control(0, channel, CC_VOLUME, volume, ORDER_SETUP)
        self.control(0, channel, CC_PAN, pan, ORDER_SETUP)
        self.control(0, channel, CC_REVERB_SEND, reverb, ORDER_SETUP)

    # Encoding ---------------------------------------------------------------

    def last_tick(self):
        return max(event[0] for event in self.events)

    def encode(self, end_tick):
        """Return the MTrk chunk, ending with end-of-track at end_tick."""
        if end_tick < self.last_tick():
            raise ValueError("end of track before the last event")
        out = bytearray()
        now = 0
        running = None
        for tick, _order, _seq, kind, payload in sorted(self.events):
            out += vlq(tick - now)
            now = tick
            if kind == "channel":
                status, data = payload
                if status != running:
                    out.append(status)
                    running = status
                out += data
            elif kind == "meta":
                meta_type, data = payload
                out += bytes((0xFF, meta_type)) + vlq(len(data)) + data
                running = None
            else:  # sysex: F0, length, bytes after F0 including the final F7
                out += b"\xF0" + vlq(len(payload)) + payload
                running = None
        out += vlq(end_tick - now) + b"\xFF\x2F\x00"
        return chunk(b"MTrk", bytes(out))


# --------------------------------------------------------------------------
# Song form
# --------------------------------------------------------------------------

NOTE_NAMES = {"C": 0, "D": 2, "E": 4, "F": 5, "G": 7, "A": 9, "B": 11}


def pitch(name):
    """'C4' -> 60, 'F#3' -> 54, 'Bb4' -> 70 (middle C is C4)."""
    letter, rest = name[0], name[1:]
    value = NOTE_NAMES[letter]
    while rest and rest[0] in "#b":
        value += 1 if rest[0] == "#" else -1
        rest = rest[1:]
    return 12 * (int(rest) + 1) + value


# Chord name -> (pitch class of the root, intervals of third and fifth,
# close voicing for the string pad).
CHORDS = {
    "C":  (0, (4, 7), ("G3", "C4", "E4")),
    "Am": (9, (3, 7), ("A3", "C4", "E4")),
    "Dm": (2, (3, 7), ("A3", "D4", "F4")),
    "F":  (5, (4, 7), ("A3", "C4", "F4")),
    "G":  (7, (4, 7), ("G3", "B3", "D4")),
}


class Bar:
    def __init__(self, start, beats, chords, style):
        self.start = start          # tick of the downbeat
        self.beats = beats          # quarter notes in the bar
        self.chords = chords        # [(chord name, beats)]
        self.style = style          # "intro", "verse", "waltz", "reprise", "coda"

    @property
    def end(self):
        return self.start + self.beats * BEAT

    def segments(self):
        """Yield (start tick, length in beats, chord name) for each chord."""
        tick = self.start
        for name, beats in self.chords:
            yield tick, beats, name
            tick += beats * BEAT


def build_form():
    plan = (
        # (beats per bar, style, chords per bar)
        [(4, "intro", [("C", 4)]), (4, "intro", [("Am", 4)]),
         (4, "intro", [("F", 4)]), (4, "intro", [("G", 4)])]
        + [(4, "verse", [("C", 4)]), (4, "verse", [("Am", 4)]),
           (4, "verse", [("F", 4)]), (4, "verse", [("G", 4)])]
        + [(3, "waltz", [(c, 3)]) for c in ("Am", "Dm", "G", "C", "F", "G")]
        + [(4, "reprise", [("C", 4)]), (4, "reprise", [("Am", 4)]),
           (4, "reprise", [("F", 4)]), (4, "reprise", [("G", 4)]),
           (4, "reprise", [("F", 2), ("G", 2)]), (4, "coda", [("C", 4)])]
    )
    bars = []
    tick = 0
    for beats, style, chords in plan:
        bars.append(Bar(tick, beats, chords, style))
        tick += beats * BEAT
    return bars


BARS = build_form()
SONG_END = BARS[-1].end


def bar_tick(number, beat=1.0):
    """Tick of a 1-based bar number and 1-based (possibly fractional) beat."""
    return BARS[number - 1].start + round((beat - 1) * BEAT)


def in_range(pitch_class, low):
    """The pitch with the given class in the octave starting at `low`."""
    return low + (pitch_class - low) % 12


# --------------------------------------------------------------------------
# Conductor track
# --------------------------------------------------------------------------

XG_SYSTEM_ON = (0xF0, 0x43, 0x10, 0x4C, 0x00, 0x00, 0x7E, 0x00, 0xF7)
XG_REVERB_HALL1 = (0xF0, 0x43, 0x10, 0x4C, 0x02, 0x01, 0x00, 0x01, 0x00, 0xF7)
XG_CHORUS_CHORUS1 = (0xF0, 0x43, 0x10, 0x4C, 0x02, 0x01, 0x20, 0x41, 0x00, 0xF7)
XG_PART1_REVERB_SEND = (0xF0, 0x43, 0x10, 0x4C, 0x08, 0x00, 0x13, 0x28, 0xF7)


def tempo_meta(track, tick, bpm):
    usec = round(60_000_000 / bpm)
    track.meta(tick, 0x51, usec.to_bytes(3, "big"))


def time_signature_meta(track, tick, numerator, denominator):
    power = denominator.bit_length() - 1
    track.meta(tick, 0x58, bytes((numerator, power, 24, 8)))


def key_signature_meta(track, tick, sharps, minor):
    track.meta(tick, 0x59, bytes((sharps & 0xFF, 1 if minor else 0)))


def conductor_track():
    t = Track("Cadenzo Demo")
    t.text(0, 0x02, "(c) Cadenzo developers, free to use")
    t.text(0, 0x01, "Intro, verse, a waltz bridge in 3/4 and a slower ending")
    for message in (XG_SYSTEM_ON, XG_REVERB_HALL1, XG_CHORUS_CHORUS1,
                    XG_PART1_REVERB_SEND):
        t.sysex(0, message)

    time_signature_meta(t, 0, 4, 4)
    key_signature_meta(t, 0, 0, minor=False)
    tempo_meta(t, 0, 100)
    t.text(0, 0x06, "Intro")
    t.text(bar_tick(5), 0x06, "Verse")

    t.text(bar_tick(9), 0x06, "Waltz bridge")
    tempo_meta(t, bar_tick(9), 112)
    time_signature_meta(t, bar_tick(9), 3, 4)
    key_signature_meta(t, bar_tick(9), 0, minor=True)

    t.text(bar_tick(15), 0x06, "Reprise")
    time_signature_meta(t, bar_tick(15), 4, 4)
    key_signature_meta(t, bar_tick(15), 0, minor=False)

    # Ritardando into the final chord.
    t.text(bar_tick(19), 0x06, "Ending")
    for bar, beat, bpm in ((18, 3, 108), (19, 1, 104), (19, 3, 96),
                           (20, 1, 88), (20, 3, 76)):
        tempo_meta(t, bar_tick(bar, beat), bpm)
    return t


# --------------------------------------------------------------------------
# Instrument tracks
# --------------------------------------------------------------------------

CH_PIANO, CH_BASS, CH_STRINGS, CH_LEAD, CH_DRUMS = 0, 1, 2, 3, 9


def piano_track():
    t = Track("Electric Piano")
    t.setup(CH_PIANO, 0, program=4, volume=92, pan=54, reverb=50)
    # Broken chord in eighths: (chord tone, octave) with 0 = root, 1 = third,
    # 2 = fifth.
    arpeggio = ((0, 0), (2, 0), (0, 1), (1, 1), (2, 1), (1, 1), (0, 1), (2, 0))
    for bar in BARS:
        for start, beats, name in bar.segments():
            root_pc, (third, fifth), _ = CHORDS[name]
            root = in_range(root_pc, pitch("G2"))
            tones = (root, root + third, root + fifth)
            # Clear the pedal on each chord change and catch it again just after.
            if start > 0:
                t.control(start, CH_PIANO, CC_SUSTAIN, 0)
            t.control(start + 30, CH_PIANO, CC_SUSTAIN, 127)
            if bar.style == "waltz":
                # Low root on the downbeat, chord on beats two and three.
                t.note(start, BEAT - 20, CH_PIANO, root, 84)
                for beat in (1, 2):
                    for tone in tones:
                        t.note(start + beat * BEAT, BEAT // 2, CH_PIANO,
                               tone + 12, 62)
            elif bar.style == "coda":
                for tone, octave in ((0, 0), (2, 0), (0, 1), (1, 1), (2, 1), (0, 2)):
                    t.note(start, beats * BEAT, CH_PIANO,
                           tones[tone] + 12 * octave, 70)
            else:
                for i in range(beats * 2):
                    tone, octave = arpeggio[i]
                    t.note(start + i * EIGHTH, EIGHTH - 10, CH_PIANO,
                           tones[tone] + 12 * octave, 80 if i % 2 == 0 else 66)
    t.control(SONG_END, CH_PIANO, CC_SUSTAIN, 0)
    return t


def bass_track():
    t = Track("Fingered Bass")
    t.setup(CH_BASS, 0, program=33, volume=100, pan=64, reverb=20)
    for bar in BARS:
        for start, beats, name in bar.segments():
            root_pc, (_third, fifth), _ = CHORDS[name]
            root = in_range(root_pc, pitch("E1"))
            if bar.style == "coda":
                t.note(start, beats * BEAT, CH_BASS, root, 96)
            elif bar.style == "waltz":
                t.note(start, 2 * BEAT - 30, CH_BASS, root, 96)
                t.note(start + 2 * BEAT, BEAT - 40, CH_BASS, root + fifth, 80)
            elif beats == 2:
                t.note(start, BEAT + EIGHTH - 20, CH_BASS, root, 96)
                t.note(start + BEAT + EIGHTH, EIGHTH - 20, CH_BASS, root, 78)
            else:
                t.note(start, BEAT + EIGHTH - 20, CH_BASS, root, 100)
                t.note(start + BEAT + EIGHTH, EIGHTH - 20, CH_BASS, root, 78)
                t.note(start + 2 * BEAT, BEAT - 30, CH_BASS, root + fifth, 88)
                t.note(start + 3 * BEAT, BEAT - 60, CH_BASS, root + 12, 82)
    return t


def expression_ramp(track, channel, start, end, low, high, steps):
    for i in range(steps + 1):
        tick = start + (end - start) * i // steps
        track.control(tick, channel, CC_EXPRESSION, low + (high - low) * i // steps)


def strings_track():
    t = Track("Strings")
    t.setup(CH_STRINGS, 0, program=48, volume=84, pan=84, reverb=80)
    # Swell in over the intro, again into the bridge, and fade the last chord.
    expression_ramp(t, CH_STRINGS, 0, bar_tick(3), 40, 110, 16)
    expression_ramp(t, CH_STRINGS, bar_tick(9), bar_tick(10), 80, 120, 8)
    expression_ramp(t, CH_STRINGS, bar_tick(15), bar_tick(15, 3), 120, 100, 4)
    expression_ramp(t, CH_STRINGS, bar_tick(20, 2), SONG_END, 100, 50, 8)
    # A little vibrato on the held final chord.
    t.control(bar_tick(20), CH_STRINGS, CC_MODULATION, 24)
    t.control(SONG_END, CH_STRINGS, CC_MODULATION, 0)
    for bar in BARS:
        for start, beats, name in bar.segments():
            for note_name in CHORDS[name][2]:
                t.note(start, beats * BEAT, CH_STRINGS, pitch(note_name), 72)
    return t


# The melody: (bar, 1-based beat, pitch, length in beats).
MELODY = [
    (5, 1, "E5", 1), (5, 2, "D5", 0.5), (5, 2.5, "E5", 0.5),
    (5, 3, "G5", 1.5), (5, 4.5, "E5", 0.5),
    (6, 1, "A5", 1), (6, 2, "G5", 0.5), (6, 2.5, "E5", 0.5), (6, 3, "C5", 2),
    (7, 1, "F5", 1), (7, 2, "A5", 1), (7, 3, "G5", 0.5), (7, 3.5, "F5", 0.5),
    (7, 4, "E5", 1),
    (8, 1, "D5", 1.5), (8, 2.5, "E5", 0.5), (8, 3, "D5", 1), (8, 4, "B4", 1),
    # Waltz bridge
    (9, 1, "A4", 1), (9, 2, "C5", 1), (9, 3, "E5", 1),
    (10, 1, "F5", 2), (10, 3, "A5", 1),
    (11, 1, "G5", 1.5), (11, 2.5, "F5", 0.5), (11, 3, "D5", 1),
    (12, 1, "E5", 2), (12, 3, "C5", 1),
    (13, 1, "A5", 1), (13, 2, "G5", 1), (13, 3, "F5", 1),
    (14, 1, "D5", 2), (14, 3, "B4", 1),
    # Reprise and ending
    (15, 1, "E5", 1), (15, 2, "D5", 0.5), (15, 2.5, "E5", 0.5),
    (15, 3, "G5", 1.5), (15, 4.5, "E5", 0.5),
    (16, 1, "A5", 1), (16, 2, "G5", 0.5), (16, 2.5, "E5", 0.5), (16, 3, "C6", 2),
    (17, 1, "A5", 1), (17, 2, "C6", 1), (17, 3, "A5", 0.5), (17, 3.5, "G5", 0.5),
    (17, 4, "F5", 1),
    (18, 1, "D5", 1.5), (18, 2.5, "E5", 0.5), (18, 3, "F5", 1), (18, 4, "D5", 1),
    (19, 1, "A5", 1), (19, 2, "F5", 1), (19, 3, "G5", 1), (19, 4, "B4", 1),
    (20, 1, "C5", 4),
]

LYRICS = {
    (5, 1): "Play ", (5, 2): "it ", (5, 2.5): "once ", (5, 3): "a", (5, 4.5): "gain, ",
    (6, 1): "play ", (6, 2): "it ", (6, 2.5): "soft", (6, 3): "ly.",
}

# Notes approached with a short scoop from below on the pitch wheel.
SCOOPS = {(8, 1), (12, 1), (16, 3)}


def scoop(track, channel, tick, depth=1536, steps=4, span=96):
    """Bend up from below into the note and end back at the centre."""
    for i in range(steps + 1):
        value = PITCH_BEND_CENTRE - depth * (steps - i) // steps
        track.pitch_bend(tick + span * i // steps, channel, value)


def lead_track():
    t = Track("Flute")
    t.setup(CH_LEAD, 0, program=73, volume=96, pan=72, reverb=64)
    for bar, beat, name, beats in MELODY:
        tick = bar_tick(bar, beat)
        length = round(beats * BEAT)
        lyric = LYRICS.get((bar, beat))
        if lyric:
            t.text(tick, 0x05, lyric)
        if (bar, beat) in SCOOPS:
            scoop(t, CH_LEAD, tick)
        # Detach slightly, leaving notes that run into a rest or the end full.
        gap = 0 if beats >= 4 else 24
        velocity = 92 if beat == 1 else 84 if beat == int(beat) else 76
        t.note(tick, length - gap, CH_LEAD, pitch(name), velocity)
    return t


KICK, SNARE, CLOSED_HAT, CRASH = 36, 38, 42, 49


def drum_track():
    t = Track("Drums")
    # Bank MSB 127 keeps channel 10 a drum part in XG mode; GM and GS synths
    # ignore bank select on the rhythm channel.
    t.setup(CH_DRUMS, 127, program=0, volume=100, pan=64, reverb=40)

    def hit(tick, key, velocity):
        t.note(tick, 60, CH_DRUMS, key, velocity, zero_velocity_off=True)

    for number, bar in enumerate(BARS, start=1):
        s = bar.start
        if number in (5, 9, 15, 20):
            hit(s, CRASH, 100)
        if bar.style == "coda":
            hit(s, KICK, 110)
            continue
        if bar.style == "waltz":
            hit(s, KICK, 96)
            hit(s + BEAT, CLOSED_HAT, 64)
            hit(s + 2 * BEAT, CLOSED_HAT, 58)
            if number == 14:           # lead back into 4/4
                hit(s + 2 * BEAT, SNARE, 72)
                hit(s + 2 * BEAT + EIGHTH, SNARE, 90)
            continue
        for i in range(8):
            hit(s + i * EIGHTH, CLOSED_HAT, 72 if i % 2 == 0 else 52)
        hit(s, KICK, 100)
        hit(s + 2 * BEAT, KICK, 90)
        if bar.style == "intro":
            if number == 4:            # short fill into the verse
                hit(s + 3 * BEAT, SNARE, 74)
                hit(s + 3 * BEAT + EIGHTH, SNARE, 92)
            continue
        hit(s + 2 * BEAT + EIGHTH, KICK, 76)
        hit(s + BEAT, SNARE, 96)
        if number == 19:               # fill into the last chord
            for i, velocity in enumerate((70, 80, 90, 104)):
                hit(s + 2 * BEAT + i * EIGHTH, SNARE, velocity)
        else:
            hit(s + 3 * BEAT, SNARE, 96)
    return t


# --------------------------------------------------------------------------

def build_song():
    tracks = [conductor_track(), piano_track(), bass_track(), strings_track(),
              lead_track(), drum_track()]
    end = max(track.last_tick() for track in tracks)
    data = header_chunk(1, len(tracks), TPQ)
    for track in tracks:
        data += track.encode(end)
    return data


def main(argv):
    if len(argv) > 2:
        sys.stderr.write("usage: %s [OUT]\n" % os.path.basename(argv[0]))
        return 2
    if len(argv) == 2:
        out = argv[1]
    else:
        root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
        out = os.path.join(root, "data", "demo", "demo-song.mid")
    directory = os.path.dirname(out)
    if directory:
        os.makedirs(directory, exist_ok=True)
    data = build_song()
    with open(out, "wb") as f:
        f.write(data)
    print("wrote %s (%d bytes)" % (out, len(data)))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
