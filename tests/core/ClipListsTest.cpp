/*
 * Tests the clip header's byte layout and TClipLists, which loads event lists from a clipboard
 * payload or a format 1 MIDI file. It also checks rescaling, linking and tempo handling on the
 * loaded lists. A payload is a TClipHeader followed by one event chunk per list, built here by
 * payload(). The tests also check that failed loads keep no lists, and that FreeAllWithEvents or
 * MoveInto empty what was loaded.
 */
#include "core/ClipLists.h"

#include <gtest/gtest.h>

#include "core/Errors.h"
#include "core/MidiFile.h"
#include "platform/Clipboard.h"
#include "tests/core/EventBuilders.h"

namespace cadenzo {
namespace {

using namespace test;

// A measure-format payload: header, then one chunk per list.
std::vector<uint8_t> payload(const TClipHeader& header,
                             const std::vector<const TEventList*>& lists) {
    // The header's ListCount is written as given and is not checked against the number of lists
    // passed, which lets a test announce more chunks than follow.
    TByteWriter out;
    header.WriteTo(out);
    for (const TEventList* list : lists)
        WriteEventChunk(*list, out, 0);
    return out.TakeBytes();
}

TEST(ClipHeader, IsThirtySixLittleEndianBytes) {
    TClipHeader header;
    header.ContentKind = TClipHeader::ckSysEx;
    header.Resolution = 480;
    header.ListCount = 2;
    header.Tempo = 500000;
    header.TimeSignature = {8, 24, 2, 3};
    header.FromFirstTrack = 1;
    header.StartTime = 1920;
    header.EndTime = 3840;
    TByteWriter out;
    header.WriteTo(out);
    const std::vector<uint8_t> expected = {3,    0,    0, 0, 0xE0, 1, 0, 0,  2, 0,    0, 0,
                                           0x20, 0xA1, 7, 0, 0,    0, 8, 24, 2, 3,    0, 0,
                                           1,    0,    0, 0, 0x80, 7, 0, 0,  0, 0x0F, 0, 0};
    EXPECT_EQ(out.Bytes(), expected);
    TByteReader in(out.Bytes());
    TClipHeader read;
    ASSERT_TRUE(read.ReadFrom(in));
    EXPECT_EQ(read.StartTime, 1920);
    EXPECT_EQ(read.TimeSignature, header.TimeSignature);
    // The first 35 of the 36 bytes, one short, so ReadFrom must refuse a truncated header.
    const std::vector<uint8_t> cut(expected.begin(), expected.begin() + 35);
    TByteReader shortIn(cut);
    EXPECT_FALSE(read.ReadFrom(shortIn));
}

TEST(ClipLists, LoadFromTheClipboardAndRescale) {
    TTestList first, second;
    first.Add(NoteOn(240, 0, 60));
    first.Add(NoteOff(480, 0, 60));
    second.Add(Control(96, 3, 7, 100));
    TClipHeader header;
    header.Resolution = 480;
    header.ListCount = 2;
    header.StartTime = 480;
    header.EndTime = 960;
    TMemoryClipboard clipboard;
    clipboard.Put("Cadenzo Measure Format", payload(header, {&first, &second}));

    TClipLists clips;
    // A format name other than the one the payload was put under loads nothing.
    clips.LoadFromClipboard(clipboard, "Cadenzo Control Initialization Format");
    EXPECT_EQ(clips.Count(), 0);
    clips.LoadFromClipboard(clipboard, "Cadenzo Measure Format");
    ASSERT_EQ(clips.Count(), 2);
    EXPECT_EQ(clips.List(0).Count(), 2);
    EXPECT_EQ(clips.CommonChannel(0), 0);
    // Each list reports the one channel its events use: 0 for the notes and 3 for the control.
    EXPECT_EQ(clips.CommonChannel(1), 3);
    // The times scale by 768/480, so the note at 240 moves to 384 and StartTime 480 moves to 768.
    clips.Rescale(768);
    EXPECT_EQ(clips.List(0)[0]->Time, 384);
    EXPECT_EQ(clips.Header.StartTime, 768);
    EXPECT_EQ(clips.Header.Resolution, 768);
    clips.LinkAll();
    // LinkAll pairs the note-on with its note-off as partners.
    EXPECT_EQ(clips.List(0)[0]->Partner(), clips.List(0)[1]);
    // Only lists 0 and 1 exist, so index 2 throws.
    EXPECT_THROW(clips.List(2), EListError);
    clips.FreeAllWithEvents();
    EXPECT_EQ(clips.Count(), 0);
}

TEST(ClipLists, PayloadWithABrokenChunkFailsAndKeepsNothing) {
    TTestList list;
    list.Add(NoteOn(0, 0, 60));
    TClipHeader header;
    header.ListCount = 3;  // announces more chunks than there are
    TClipLists clips;
    const auto bytes = payload(header, {&list, &list});
    // Two chunks are present but three are announced, so reading the third fails.
    EXPECT_THROW(clips.LoadFromPayload(bytes), EMidiReadError);
    // The two chunks read before the failure are not kept.
    EXPECT_EQ(clips.Count(), 0);
}

TEST(ClipLists, ReadClipFileTakesOnlyFormatOne) {
    TMidiFile file;
    file.Division = 120;
    file.Tracks.push_back(std::make_unique<TCountedEventList>());
    file.Tracks.back()->Append(NoteOn(5, 0, 1).release());
    file.Tracks.push_back(std::make_unique<TCountedEventList>());
    TClipLists clips;
    // Two tracks give two lists, and the file's Division 120 becomes the header's Resolution.
    EXPECT_TRUE(clips.ReadClipFile(file.Write()));
    EXPECT_EQ(clips.Count(), 2);
    EXPECT_EQ(clips.Header.Resolution, 120);
    clips.FreeAllWithEvents();
    file.Format = 0;
    EXPECT_FALSE(clips.ReadClipFile(file.Write()));
    EXPECT_EQ(clips.Count(), 0);
    const std::vector<uint8_t> junk = {'M', 'T', 'h', 'd'};
    // A bare chunk tag with nothing after it gives false rather than an exception.
    EXPECT_FALSE(clips.ReadClipFile(junk));
}

TEST(ClipLists, EnsureTempoAndSignatureAddsOnlyWhatIsMissing) {
    TClipLists clips;
    TEventList& list = clips.Add();
    list.Append(Tempo(0, 400000).release());
    list.Append(NoteOn(0, 0, 60).release());
    clips.EnsureTempoAndSignature(0);
    ASSERT_EQ(list.Count(), 3);
    // The existing tempo stays first with its 400000, and the added time signature goes between it
    // and the note.
    EXPECT_EQ(static_cast<TTempoEvent*>(list[0])->MicrosecondsPerQuarter(), 400000u);
    EXPECT_EQ(list[1]->Category(), catTimeSignature);
    // A second call finds both present and adds nothing.
    clips.EnsureTempoAndSignature(0);
    EXPECT_EQ(list.Count(), 3);

    TCountedEventList track;
    // Moves the events out of list 0, so the clip list is left empty.
    clips.MoveInto(track, 0);
    EXPECT_EQ(track.Count(), 3);
    EXPECT_EQ(clips.List(0).Count(), 0);
    track.ModifyAll(TEventList::mmResetCount, 0, 0, 0);  // the track now holds them
}

}  // namespace
}  // namespace cadenzo
