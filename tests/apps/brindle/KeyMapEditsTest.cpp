// The key-map editor's edits of a key map: entries changed for several keys at once, the release
// entries that follow a press entry, transposing, and clips made from a song's track.

#include <gtest/gtest.h>

#include "apps/brindle/KeyMapEdits.h"
#include "core/ByteStream.h"
#include "core/Errors.h"
#include "live/KeyMap.h"
#include "seq/MidiSeq.h"
#include "seq/Track.h"

namespace cadenzo {
namespace {

struct ReleaseCase {
    const char* name;
    uint32_t press;
    bool useNoteOff;
    uint32_t expected;  // from a release entry of 0x00123456
};

class DerivedReleaseTest : public testing::TestWithParam<ReleaseCase> {};

TEST_P(DerivedReleaseTest, FollowsThePressEntry) {
    const ReleaseCase& c = GetParam();
    EXPECT_EQ(DerivedRelease(c.press, 0x00123456, {c.useNoteOff, 50}), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DerivedReleaseTest,
    testing::Values(
        ReleaseCase{"NoteOnEndsWithNoteOnZero", KeyEntry(0x93, 60, 100), false,
                    KeyEntry(0x93, 60, 0)},
        ReleaseCase{"NoteOnEndsWithNoteOff", KeyEntry(0x93, 60, 100), true, KeyEntry(0x83, 60, 50)},
        ReleaseCase{"SustainOnGoesOff", KeyEntry(0xB1, 64, 127), false, KeyEntry(0xB1, 64, 0)},
        ReleaseCase{"SustainHalfKeepsRelease", KeyEntry(0xB1, 64, 100), false, 0x00123456},
        ReleaseCase{"VolumeIsNoSwitch", KeyEntry(0xB1, 7, 127), false, 0x00123456},
        ReleaseCase{"NoteOnZeroKeepsRelease", KeyEntry(0x90, 60, 0), false, 0x00123456},
        ReleaseCase{"ClipTriggerKeepsRelease", KeyEntry(0x90, 60, 100, ketClipTrigger), false,
                    0x00123456},
        ReleaseCase{"ProgramKeepsRelease", KeyEntry(0xC0, 5, 0), false, 0x00123456}),
    [](const testing::TestParamInfo<ReleaseCase>& info) { return info.param.name; });

TEST(KeyMapEdits, AChangeReachesEverySelectedKeyAndDerivesTheirReleases) {
    TKeyMap map;
    map.Press['A'] = KeyEntry(0x92, 60, 100);
    map.Press['B'] = KeyEntry(0x95, 62, 100);
    map.Press['C'] = KeyEntry(0x90, 64, 100);  // not selected
    const TReleaseStyle style{true, 64};

    // The function box keeps each key's own channel.
    ASSERT_TRUE(EditEntries(map, true, {'A', 'B'}, TEntryField::StatusFunction, 0xB0, style));
    EXPECT_EQ(map.Press['A'] & 0xFF, 0xB2u);
    EXPECT_EQ(map.Press['B'] & 0xFF, 0xB5u);
    EXPECT_EQ(map.Press['C'], KeyEntry(0x90, 64, 100));

    ASSERT_TRUE(EditEntries(map, true, {'A', 'B'}, TEntryField::StatusFunction, 0x90, style));
    ASSERT_TRUE(EditEntries(map, true, {'A', 'B'}, TEntryField::Channel, 9, style));
    EXPECT_EQ(map.Press['A'], KeyEntry(0x99, 60, 100));
    EXPECT_EQ(map.Release['A'], KeyEntry(0x89, 60, 64));
    EXPECT_EQ(map.Release['B'], KeyEntry(0x89, 62, 64));

    ASSERT_TRUE(EditEntries(map, true, {'A', 'B'}, TEntryField::Data1, 70, style));
    EXPECT_EQ(map.Press['B'], KeyEntry(0x99, 70, 100));
    EXPECT_EQ(map.Release['B'], KeyEntry(0x89, 70, 64));

    // A whole status byte sets every key's byte, channel included.
    ASSERT_TRUE(EditEntries(map, true, {'A', 'B'}, TEntryField::Status, 0xC3, style));
    EXPECT_EQ(map.Press['A'] & 0xFF, 0xC3u);
    EXPECT_EQ(map.Press['B'] & 0xFF, 0xC3u);
}

TEST(KeyMapEdits, DataAndChannelOfAClipEntryCannotChange) {
    TKeyMap map;
    const uint32_t trigger = KeyEntry(0x90, 60, 100, ketClipTrigger);
    const uint32_t selector = KeyEntry(0x91, 61, 100, ketClipSelector);
    map.Press['T'] = trigger;
    map.Press['S'] = selector;
    for (TEntryField field : {TEntryField::Data2, TEntryField::Data1, TEntryField::Channel})
        EXPECT_FALSE(EditEntries(map, true, {'T', 'S'}, field, 5, {}));
    EXPECT_EQ(map.Press['T'], trigger);
    EXPECT_EQ(map.Press['S'], selector);
    // A status makes it a message again.
    EXPECT_TRUE(EditEntries(map, true, {'T'}, TEntryField::Status, 0x90, {}));
    EXPECT_EQ(KeyEntryType(map.Press['T']), ketMessage);
}

TEST(KeyMapEdits, TransposingLeavesKeysThatWouldLeaveTheNoteRange) {
    TKeyMap map;
    map.Press['A'] = KeyEntry(0x90, 60, 100);
    map.Release['A'] = KeyEntry(0x80, 60, 64);
    map.Press['B'] = KeyEntry(0x90, 120, 100);
    map.Release['B'] = KeyEntry(0x80, 120, 64);
    map.Press['C'] = KeyEntry(0x90, 50, 100);
    map.Release['C'] = KeyEntry(0xB0, 64, 0);  // not a note release: stays
    map.Press['D'] = KeyEntry(0xC0, 60, 0);    // not a note

    EXPECT_EQ(TransposeNotes(map, 12), 1);
    EXPECT_EQ(map.Press['A'], KeyEntry(0x90, 72, 100));
    EXPECT_EQ(map.Release['A'], KeyEntry(0x80, 72, 64));
    EXPECT_EQ(map.Press['B'], KeyEntry(0x90, 120, 100));
    EXPECT_EQ(map.Release['B'], KeyEntry(0x80, 120, 64));
    EXPECT_EQ(map.Press['C'], KeyEntry(0x90, 50, 100));
    EXPECT_EQ(map.Press['D'], KeyEntry(0xC0, 60, 0));

    EXPECT_EQ(TransposeNotes(map, -121), 0);  // both would fall below 0
    EXPECT_EQ(map.Press['A'], KeyEntry(0x90, 72, 100));
}

// A format-1 song at 384 ticks per quarter: a conductor track and a track "Bass" with a volume
// and a pan before its first note, which starts in the third measure of 4/4.
std::vector<uint8_t> bassSong() {
    TByteWriter out;
    const auto chunk = [&out](const char* type, const std::vector<uint8_t>& data) {
        for (int i = 0; i < 4; ++i)
            out.WriteByte(uint8_t(type[i]));
        out.WriteBigEndian32(uint32_t(data.size()));
        out.WriteBytes(data);
    };
    chunk("MThd", {0, 1, 0, 2, 0x01, 0x80});
    chunk("MTrk", {0, 0xFF, 0x58, 4, 4, 2, 24, 8, 0, 0xFF, 0x2F, 0});
    // Delta 3072 ticks = 0x98 0x00 as a variable-length number; 192 = 0x81 0x40.
    chunk("MTrk", {0,    0xFF, 0x03, 4,    'B',  'a',  's', 's',  0,    0xB0, 7,    100, 0,    0xB0,
                   10,   64,   0x98, 0x00, 0x90, 40,   90,  0x81, 0x40, 0x80, 40,   64,  0x81, 0x40,
                   0x90, 47,   90,   0x81, 0x40, 0x80, 47,  64,   0,    0xFF, 0x2F, 0});
    return out.TakeBytes();
}

TEST(KeyMapEdits, AClipFromASongTrackLosesItsControlsAndEmptyMeasuresAndKeepsItsNotes) {
    TMidiSeq seq;
    ASSERT_TRUE(seq.LoadBytes(bassSong())) << seq.LastLoadError;
    const auto clip = MakeClip(seq, 1, true, true);
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->Name, "Bass");
    EXPECT_EQ(clip->RealTime.BaseNote, 40);
    std::vector<std::pair<int32_t, int>> notes;  // tick, note of each note-on
    for (const TTrackEvent* e : *clip) {
        EXPECT_NE(e->Category(), catControls) << "control at " << e->Time;
        if (e->IsNoteOn()) notes.emplace_back(e->Time, e->Data1);
    }
    // Two measures of 4/4 (3072 ticks at 384) go; times double to 768 per quarter.
    EXPECT_EQ(notes, (std::vector<std::pair<int32_t, int>>{{0, 40}, {768, 47}}));

    // Each option on its own; the setup before the first note stays with removed measures.
    struct TCase {
        bool strip, removeEmpty;
        int controls;
        int32_t firstNote;
    };
    for (const TCase& c :
         {TCase{false, false, 2, 6144}, TCase{false, true, 2, 0}, TCase{true, false, 0, 6144}}) {
        TMidiSeq song;
        ASSERT_TRUE(song.LoadBytes(bassSong()));
        const auto made = MakeClip(song, 1, c.strip, c.removeEmpty);
        int controls = 0;
        int32_t firstNote = -1;
        for (const TTrackEvent* e : *made) {
            controls += e->Category() == catControls;
            if (e->IsNoteOn() && firstNote < 0) firstNote = e->Time;
        }
        EXPECT_EQ(controls, c.controls) << c.strip << c.removeEmpty;
        EXPECT_EQ(firstNote, c.firstNote) << c.strip << c.removeEmpty;
    }
}

TEST(KeyMapEdits, AnExportedClipReadsBackAsTheSameTrack) {
    TMidiSeq seq;
    ASSERT_TRUE(seq.LoadBytes(bassSong()));
    const auto clip = MakeClip(seq, 1, true, true);
    const auto back = ReadClipFile(ClipFileBytes(*clip, KeyMapTimeBase), seq.Environment());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->Name, "Bass");
    ASSERT_EQ(back->Count(), clip->Count());
    for (int i = 0; i < clip->Count(); ++i) {
        EXPECT_EQ((*back)[i]->Time, (*clip)[i]->Time);
        EXPECT_EQ((*back)[i]->Packed(), (*clip)[i]->Packed());
    }
    // A song of other ticks per quarter comes in at 768; broken bytes are refused.
    const auto fromSong = ReadClipFile(bassSong(), seq.Environment());
    EXPECT_EQ(fromSong->Name, "Bass");
    EXPECT_THROW(ReadClipFile({'M', 'T', 'h', 'd', 0, 0}, seq.Environment()), EMidiReadError);
    std::vector<uint8_t> cut = bassSong();
    cut.resize(cut.size() - 10);
    EXPECT_THROW(ReadClipFile(cut, seq.Environment()), EMidiReadError);
}

TEST(KeyMapEdits, MovingAndTakingClipsKeepsEveryKeyOnItsClip) {
    TKeyMap map;
    for (const char* name : {"zero", "one", "two"}) {
        auto track = std::make_unique<TTrack>(TMidiEnvironment::Default());
        track->Name = name;
        map.AddClip(std::move(track));
    }
    map.ClipIndex['A'] = 0;
    map.ClipIndex['B'] = 1;
    map.ClipIndex['C'] = 2;
    map.MoveClip(0, 2);  // one, two, zero
    EXPECT_EQ(map.Clip(map.ClipIndex['A']).Name, "zero");
    EXPECT_EQ(map.Clip(map.ClipIndex['B']).Name, "one");
    EXPECT_EQ(map.Clip(map.ClipIndex['C']).Name, "two");
    map.MoveClip(2, 0);  // zero, one, two
    EXPECT_EQ(map.ClipIndex['A'], 0);
    EXPECT_EQ(map.ClipIndex['C'], 2);

    EXPECT_EQ(map.TakeClip(1)->Name, "one");
    EXPECT_EQ(map.ClipIndex['A'], 0);
    EXPECT_EQ(map.ClipIndex['B'], -1);
    EXPECT_EQ(map.Clip(map.ClipIndex['C']).Name, "two");
    EXPECT_EQ(map.TakeClip(5), nullptr);
}

}  // namespace
}  // namespace cadenzo
