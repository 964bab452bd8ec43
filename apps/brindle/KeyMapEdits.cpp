/*
 * Edits key-map tables and clips outside the window. An entry is a packed 32-bit word: the status
 * in the low byte, the data bytes in bits 8–15 and 16–23, and the top byte set by SetEntryType; 0
 * is empty. Press edits run each key through DerivedRelease, so a note or switch press keeps a
 * matching release. MakeClip and ReadClipFile pass tracks through their chunk bytes and rescale
 * them to KeyMapTimeBase.
 */
#include "apps/brindle/KeyMapEdits.h"

#include <algorithm>

#include "core/ByteStream.h"
#include "core/ControlKinds.h"
#include "core/Errors.h"
#include "live/KeyMap.h"
#include "seq/MetroTrack.h"
#include "seq/MidiSeq.h"
#include "seq/Track.h"

namespace cadenzo {

namespace {

// Only the status byte changes: 0x00643C90 with status 0x81 becomes 0x00643C81.
uint32_t withStatus(uint32_t entry, int status) {
    return (entry & 0xFFFFFF00u) | uint32_t(status & 0xFF);
}

// Channel voice statuses, from note-off 0x80 to pitch bend 0xEF; statuses from 0xF0 up have no
// channel nibble.
bool isChannelStatus(int status) {
    return status >= 0x80 && status <= 0xEF;
}

bool isMessage(uint32_t entry) {
    return KeyEntryType(entry) == ketMessage;
}

bool validKey(int key) {
    return key >= 0 && key < KeyCodeCount;
}

// A copy of a track through its chunk: every event, its settings and its name.
std::unique_ptr<TTrack> copyTrack(const TTrack& track, const TMidiEnvironment& env) {
    TByteWriter out;
    track.WriteChunk(out);
    const std::vector<uint8_t> bytes = out.TakeBytes();
    TByteReader in(bytes);
    auto copy = std::make_unique<TTrack>(env);
    copy->ReadChunk(in, env);
    copy->LinkNotes();
    return copy;
}

}  // namespace

bool IsNoteOnEntry(uint32_t entry) {
    // Velocity 0 ends a note, so bytes 90 3C 64 count and 90 3C 00 do not; any channel counts.
    return isMessage(entry) && (entry & 0xF0) == 0x90 && (entry >> 16 & 0xFF) > 0;
}

// A press that is not a message entry leaves release as it is.
uint32_t DerivedRelease(uint32_t press, uint32_t release, const TReleaseStyle& style) {
    if (!isMessage(press)) return release;
    const int status = int(press & 0xFF), data1 = int(press >> 8 & 0xFF),
              data2 = int(press >> 16 & 0xFF);
    const int channel = status & 0x0F;
    if (IsNoteOnEntry(press)) {
        // Channel and note are kept: press 93 3C 64 gives 83 3C 40 with UseNoteOff and OffVelocity
        // 64, and 93 3C 00 without it.
        if (style.UseNoteOff)
            return KeyEntry(uint8_t(0x80 | channel), uint8_t(data1),
                            uint8_t(std::clamp(style.OffVelocity, 0, 127)));
        return KeyEntry(uint8_t(0x90 | channel), uint8_t(data1), 0);
    }
    // A controller below 128, sent at 127, whose kind is on/off is released by the same controller
    // at 0.
    if ((status & 0xF0) == 0xB0 && data1 < 128 && data2 == 127 &&
        ControlKindInfo(data1).ChangeType == ctOnOff)
        return KeyEntry(uint8_t(status), uint8_t(data1), 0);
    return release;
}

bool EditEntries(TKeyMap& map, bool pressTable, const std::vector<int>& keys, TEntryField field,
                 int value, const TReleaseStyle& style, uint32_t emptyStart) {
    auto& table = pressTable ? map.Press : map.Release;
    bool changed = false;
    for (int key : keys) {
        if (!validKey(key)) continue;
        uint32_t& entry = table[size_t(key)];
        // An empty entry starts from emptyStart with its top byte cleared.
        uint32_t next = entry == 0 ? emptyStart & 0x00FFFFFF : entry;
        const int status = int(next & 0xFF);
        switch (field) {
            case TEntryField::Channel:
                if (isMessage(next) && isChannelStatus(status))
                    next = withStatus(next, (status & 0xF0) | (value & 0x0F));
                break;
            case TEntryField::StatusFunction:
                // For a message, 0x93 with function 0xB0 becomes 0xB3; when either status is not a
                // channel message, the value becomes the whole status and the top byte is cleared.
                if (isMessage(next) && isChannelStatus(status) && isChannelStatus(value))
                    next = withStatus(next, (value & 0xF0) | (status & 0x0F));
                else
                    next = withStatus(next & 0x00FFFFFF, value);
                break;
            case TEntryField::Status:
                next = withStatus(next & 0x00FFFFFF, value);
                break;
            case TEntryField::Data1:
                // Only 7 bits are kept (200 becomes 72); entries that are not messages keep their
                // bytes.
                if (isMessage(next)) next = (next & 0xFFFF00FFu) | uint32_t(value & 0x7F) << 8;
                break;
            case TEntryField::Data2:
                if (isMessage(next)) next = (next & 0xFF00FFFFu) | uint32_t(value & 0x7F) << 16;
                break;
        }
        if (next != entry) {
            entry = next;
            changed = true;
        }
        // The release is derived even when the press stayed the same, so a release out of step
        // with its press is brought in line.
        if (pressTable) {
            const uint32_t release = DerivedRelease(entry, map.Release[size_t(key)], style);
            if (release != map.Release[size_t(key)]) {
                map.Release[size_t(key)] = release;
                changed = true;
            }
        }
    }
    return changed;
}

bool SetEntryType(TKeyMap& map, const std::vector<int>& keys, int type) {
    bool changed = false;
    for (int key : keys) {
        if (!validKey(key)) continue;
        uint32_t& entry = map.Press[size_t(key)];
        // Only the top byte changes; the release table is untouched.
        const uint32_t next = (entry & 0x00FFFFFF) | uint32_t(type & 0xFF) << 24;
        changed |= next != entry;
        entry = next;
    }
    return changed;
}

bool ClearEntries(TKeyMap& map, const std::vector<int>& keys) {
    bool changed = false;
    for (int key : keys) {
        if (!validKey(key)) continue;
        changed |= map.Press[size_t(key)] != 0 || map.Release[size_t(key)] != 0;
        map.Press[size_t(key)] = 0;
        map.Release[size_t(key)] = 0;
    }
    return changed;
}

// The index is checked once, before any key is touched: with no clips, only -1 passes.
bool SetClipIndex(TKeyMap& map, const std::vector<int>& keys, int index) {
    // A key names a clip the map holds, or none: a map naming a missing clip is damaged.
    if (index < -1 || index >= map.ClipCount()) return false;
    bool changed = false;
    for (int key : keys) {
        if (!validKey(key)) continue;
        changed |= map.ClipIndex[size_t(key)] != index;
        map.ClipIndex[size_t(key)] = index;
    }
    return changed;
}

std::vector<int> NoteKeys(const TKeyMap& map) {
    std::vector<int> keys;
    for (int key = 0; key < KeyCodeCount; ++key)
        if (IsNoteOnEntry(map.Press[size_t(key)])) keys.push_back(key);
    return keys;
}

int TransposeNotes(TKeyMap& map, int semitones) {
    int moved = 0;
    for (int key : NoteKeys(map)) {
        uint32_t& press = map.Press[size_t(key)];
        uint32_t& release = map.Release[size_t(key)];
        const int releaseKind = int(release & 0xF0);
        // Only keys released by a note-off or a note-on move; the others are neither changed nor
        // counted.
        if (!isMessage(release) || (releaseKind != 0x80 && releaseKind != 0x90)) continue;
        const int pressNote = int(press >> 8 & 0xFF) + semitones;
        const int releaseNote = int(release >> 8 & 0xFF) + semitones;
        // Both notes stay within 0..127 or neither moves: note 120 with +12 would be 132, so the
        // key is skipped.
        if (pressNote < 0 || pressNote > 127 || releaseNote < 0 || releaseNote > 127) continue;
        press = (press & 0xFFFF00FFu) | uint32_t(pressNote) << 8;
        release = (release & 0xFFFF00FFu) | uint32_t(releaseNote) << 8;
        ++moved;
    }
    return moved;
}

// Raises bits 8–15 of any non-empty entry, whatever its status: 0x00643C90 becomes 0x00643D90.
uint32_t NextNote(uint32_t entry) {
    if (entry == 0) return 0;
    const int note = int(entry >> 8 & 0xFF) + 1;
    if (note > 127) return 0;
    return (entry & 0xFFFF00FFu) | uint32_t(note) << 8;
}

void StripClipControls(TTrack& clip) {
    // Controls are collected first and deleted afterwards, so the loop never walks a track it is
    // changing.
    std::vector<TTrackEvent*> leading;
    for (TTrackEvent* e : clip) {
        if (e->Category() == catNotes) break;
        if (e->Category() == catControls) leading.push_back(e);
    }
    for (TTrackEvent* e : leading)
        clip.Delete(clip.IndexOf(e));
}

std::unique_ptr<TTrack> MakeClip(TMidiSeq& seq, int trackIndex, bool stripControls,
                                 bool removeEmptyMeasures) {
    TTrack& source = seq.Track(trackIndex);
    if (stripControls) seq.StripControls(source);
    // Stripping runs before the measures are removed, and the copy is taken after both song edits.
    if (removeEmptyMeasures) {
        // The measures before the first note go, from the whole song, as the measures page
        // removes them; the track's setup before its first note stays with it.
        const auto first = std::find_if(source.begin(), source.end(),
                                        [](const TTrackEvent* e) { return e->IsNoteOn(); });
        if (first != source.end()) {
            const int measure = seq.MetroTrack().PositionOf((*first)->Time).Measure;
            if (measure > 0) seq.RemoveMeasures(0, measure);
        }
    }
    auto clip = copyTrack(seq.Track(trackIndex), seq.Environment());
    // 128 stands for no note-on; BaseNote then stays as copied.
    int lowest = 128;
    for (const TTrackEvent* e : *clip)
        if (e->IsNoteOn()) lowest = std::min(lowest, int(e->Data1));
    if (seq.Division != KeyMapTimeBase) clip->RescaleTimes(seq.Division, KeyMapTimeBase);
    clip->Resolution = KeyMapTimeBase;
    if (lowest < 128) clip->RealTime.BaseNote = lowest;
    return clip;
}

std::vector<uint8_t> ClipFileBytes(const TTrack& clip, int division) {
    TByteWriter out;
    for (char c : {'M', 'T', 'h', 'd'})
        out.WriteByte(uint8_t(c));
    // Header chunk: length 6, format 0, one track, then the division cut to 16 bits.
    out.WriteBigEndian32(6);
    out.WriteBigEndian16(0);
    out.WriteBigEndian16(1);
    out.WriteBigEndian16(uint16_t(division));
    clip.WriteChunk(out);
    return out.TakeBytes();
}

std::unique_ptr<TTrack> ReadClipFile(const std::vector<uint8_t>& bytes,
                                     const TMidiEnvironment& env) {
    TByteReader in(bytes);
    const auto id = [&in] {
        const auto b = in.ReadBytes(4);
        return std::string(b.begin(), b.end());
    };
    // 14 bytes hold the smallest header (id, length and three 16-bit fields); the id is read only
    // when that many bytes are there.
    if (bytes.size() < 14 || id() != "MThd") throw EMidiReadError("Not a Standard MIDI File");
    const uint32_t headerLength = in.ReadBigEndian32();
    if (headerLength < 6 || headerLength > in.Remaining())
        throw EMidiReadError("Not a Standard MIDI File");
    in.Skip(4);
    const int division = in.ReadBigEndian16();
    in.Skip(headerLength - 6);
    // A division of 0, or one with its top bit set (SMPTE frames), is refused.
    if (division <= 0 || division >= 0x8000)
        throw EMidiReadError("The file counts time in frames, not in ticks per quarter note");
    std::unique_ptr<TTrack> first;
    // Each chunk needs 8 bytes of id and length; fewer trailing bytes are ignored, and chunks
    // other than MTrk are skipped by their length.
    while (in.Remaining() >= 8) {
        const size_t start = in.Position();
        const std::string type = id();
        const uint32_t length = in.ReadBigEndian32();
        if (length > in.Remaining()) throw EMidiReadError("A track of the file is cut short");
        in.Skip(length);
        if (type != "MTrk") continue;
        // The sub-reader covers the whole chunk from its id, 8 + length bytes, in the form
        // WriteChunk writes.
        TByteReader chunk(std::span<const uint8_t>(bytes).subspan(start, 8 + size_t(length)));
        auto track = std::make_unique<TTrack>(env);
        track->ReadChunk(chunk, env);
        track->LinkNotes();
        // A track with a channel message is taken at once; until then, the first track read is
        // kept as the fallback.
        const bool playsSomething = std::any_of(
            track->begin(), track->end(), [](const auto* e) { return e->IsChannelMessage(); });
        if (playsSomething) {
            first = std::move(track);
            break;
        }
        if (!first) first = std::move(track);
    }
    if (!first) throw EMidiReadError("The file holds no track");
    if (division != KeyMapTimeBase) first->RescaleTimes(division, KeyMapTimeBase);
    first->Resolution = KeyMapTimeBase;
    return first;
}

}  // namespace cadenzo
