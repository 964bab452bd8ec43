/*
 * Checks how the event, note and measure clipboard formats are written from a loaded song and read
 * back for pasting. The expected bytes are a serialised clip header followed by MTrk chunks. A
 * change to the header's layout therefore shows in every comparison. The readers are checked for
 * rescaling times to the paste resolution and for refusing payloads of an unwanted kind.
 */
#include "seq/ClipboardFormats.h"

#include <gtest/gtest.h>

#include "core/MidiFile.h"
#include "platform/Clipboard.h"
#include "seq/MidiSeq.h"
#include "tests/core/EventBuilders.h"
#include "tests/seq/Song.h"

namespace cadenzo {
namespace {

using namespace test;
using Bytes = std::vector<uint8_t>;

// Division 480, 4/4. Track 1: volume and program at 0, a note 2000-2100 with key pressure,
// a volume change at 2200. Track 2: a note at 2500.
void loadSong(TMidiSeq& seq) {
    TSong song;
    song.On(0).Tempo(0, 120);
    song.On(1).Control(0, 7, 100).Program(0, 3).Add(NoteOn(2000, 0, 64));
    song.Add(KeyPressure(2050, 0, 64, 9)).Add(NoteOff(2100, 0, 64)).Control(2200, 7, 90);
    song.On(2).Channel(1).Note(2500, 40, 100);
    song.LoadInto(seq);
}

// Serialises the header through WriteTo, so expectations follow the header layout instead of
// spelling out its bytes.
Bytes header(uint8_t kind, int32_t resolution, int32_t count, uint8_t firstTrack = 0,
             int32_t start = 0, int32_t end = 0, uint32_t tempo = 0,
             std::array<uint8_t, 4> signature = {}) {
    TClipHeader h;
    h.ContentKind = kind;
    h.Resolution = resolution;
    h.ListCount = count;
    h.FromFirstTrack = firstTrack;
    h.StartTime = start;
    h.EndTime = end;
    h.Tempo = tempo;
    h.TimeSignature = signature;
    TByteWriter out;
    h.WriteTo(out);
    return out.Bytes();
}

// Only the lowest length byte is filled, so each expected chunk must hold fewer than 256 event
// bytes.
Bytes chunk(const Bytes& events) {
    Bytes out = {'M', 'T', 'r', 'k', 0, 0, 0, static_cast<uint8_t>(events.size())};
    out.insert(out.end(), events.begin(), events.end());
    return out;
}

Bytes concat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

TEST(ClipboardFormats, EventFormatHoldsTheMarkedEvents) {
    TMidiSeq seq;
    loadSong(seq);
    TTrack& track = seq.Track(1);
    TMemoryClipboard clipboard;
    EXPECT_FALSE(CopyEvents(seq, track, TClipHeader::ckEventList, efRowMark, false, 1, clipboard));
    track[2]->Flags |= efRowMark;  // the note-on at 2000
    track[5]->Flags |= efRowMark;  // the volume at 2200
    ASSERT_TRUE(CopyEvents(seq, track, TClipHeader::ckEventList, efRowMark, false, 1, clipboard));
    // Deltas are MIDI variable-length numbers: 0x8F 0x50 is 15 * 128 + 80 = 2000, and 0x81 0x48
    // adds 200 to reach 2200. The unmarked pressure and note-off are left out.
    EXPECT_EQ(
        clipboard.Get(EventFormat),
        concat({header(0, 480, 1), chunk({0x8F, 0x50, 0x90, 64, 100, 0x81, 0x48, 0xB0, 7, 90})}));

    // The controller editor copies relative to the start of the measure of the first event.
    track.ClearFlagBit(efRowMark);
    track.Select(track[5]);
    // The volume at 2200 lies 280 ticks into the measure that starts at 1920, written as 0x82 0x18
    // = 2 * 128 + 24.
    ASSERT_TRUE(CopyEvents(seq, track, TClipHeader::ckControls, efSelected, true, 1, clipboard));
    EXPECT_EQ(clipboard.Get(EventFormat),
              concat({header(1, 480, 1), chunk({0x82, 0x18, 0xB0, 7, 90})}));
}

TEST(ClipboardFormats, NoteFormatHoldsSelectedNotesWithTheirChains) {
    TMidiSeq seq;
    loadSong(seq);
    TTrack& track = seq.Track(1);
    TMemoryClipboard clipboard;
    EXPECT_FALSE(CopyNotes(seq, track, clipboard));
    track.LinkNotes();
    // Only the note-on is selected, yet its pressure and note-off are copied through the links
    // LinkNotes made.
    track.Select(track[2]);
    ASSERT_TRUE(CopyNotes(seq, track, clipboard));
    Bytes expected = header(0, 480, 1);
    expected[28] = 64;  // the highest note
    // The first delta 0x50 is 80, the note-on's offset past the measure start at 1920. The
    // pressure and note-off follow 50 ticks apart.
    expected =
        concat({expected, chunk({0x50, 0x90, 64, 100, 0x32, 0xA0, 64, 9, 0x32, 0x80, 64, 64})});
    EXPECT_EQ(clipboard.Get(NoteFormat), expected);

    const auto pasted = ReadNotePayload(clipboard, 960, seq.Environment());
    ASSERT_TRUE(pasted.has_value());
    ASSERT_EQ(pasted->Events->Count(), 3);
    // Pasting at 960 doubles every time, so the note-off at 80 + 100 becomes 360.
    EXPECT_EQ((*pasted->Events)[2]->Time, 2 * (80 + 100));
    EXPECT_EQ((*pasted->Events)[0]->Partner(), (*pasted->Events)[2]);  // linked again
}

TEST(ClipboardFormats, MeasureFormatTakesTheRangeAndTheSetupsSeparately) {
    TMidiSeq seq;
    loadSong(seq);
    TMemoryClipboard clipboard;
    ASSERT_TRUE(CopyMeasures(seq, {1, 1, 1, 5}, clipboard));  // tracks beyond the last are cut
    const std::array<uint8_t, 4> fourFour = {8, 24, 2, 4};
    // These deltas count from tick 0, not from the range start 1920: 0x93 0x44 is 19 * 128 + 68 =
    // 2500, the second track's note.
    EXPECT_EQ(clipboard.Get(MeasureFormat),
              concat({header(0, 480, 4, 0, 1920, 3840, 500000, fourFour), chunk({}), chunk({}),
                      chunk({0x8F, 0x50, 0x90, 64, 100, 0x32, 0xA0, 64, 9, 0x32, 0x80, 64, 64, 0x64,
                             0xB0, 7, 90}),
                      chunk({0x93, 0x44, 0x91, 40, 100, 0x64, 0x81, 40, 64})}));
    // The volume and program at tick 0 lie before the range, so they go to a separate format.
    EXPECT_EQ(clipboard.Get(ControlInitializationFormat),
              concat({header(0, 480, 2, 0, 1920, 3840, 500000, fourFour),
                      chunk({0x00, 0xB0, 7, 100, 0x00, 0xC0, 3}), chunk({})}));

    TClipLists clips(seq.Environment());
    clips.LoadFromClipboard(clipboard, MeasureFormat);
    ASSERT_EQ(clips.Count(), 4);
    // List 2 holds track 1's note-on, key pressure, note-off and later volume change.
    EXPECT_EQ(clips.List(2).Count(), 4);
    clips.FreeAllWithEvents();
    EXPECT_FALSE(CopyMeasures(seq, {2, 1, 1, 1}, clipboard));
}

TEST(ClipboardFormats, EventPayloadsArePastedOnlyWhereTheirKindFits) {
    TMemoryClipboard clipboard;
    TEventList list;
    auto note = NoteOn(240, 0, 60);
    auto end = EndOfTrack(480);
    list.Append(note.get());
    list.Append(end.get());
    TByteWriter out;
    TClipHeader h;
    h.ContentKind = TClipHeader::ckSysEx;
    h.Resolution = 480;
    h.ListCount = 1;
    h.WriteTo(out);
    WriteEventChunk(list, out, 0);
    clipboard.Put(EventFormat, out.TakeBytes());
    const TMidiEnvironment& env = TMidiEnvironment::Default();
    // The payload's kind is sysex, so a mask holding only the controls bit yields nothing.
    EXPECT_FALSE(ReadEventPayload(clipboard, 1u << TClipHeader::ckControls, 480, env).has_value());
    const auto pasted = ReadEventPayload(clipboard, 1u << TClipHeader::ckSysEx, 960, env);
    ASSERT_TRUE(pasted.has_value());
    ASSERT_EQ(pasted->Events->Count(), 1);  // the end of track stays behind
    // Tick 240 at 480 per quarter becomes 480 at 960, and the header reports the new resolution.
    EXPECT_EQ((*pasted->Events)[0]->Time, 480);
    EXPECT_EQ(pasted->Header.Resolution, 960);
}

}  // namespace
}  // namespace cadenzo
