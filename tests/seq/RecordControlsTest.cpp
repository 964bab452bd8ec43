// "Record Controls Enabled": while the song records, controller changes are played into the
// take (and heard at once) instead of being stored; the merge makes them events of the new
// track. Otherwise they stay ordinary edits.

#include <gtest/gtest.h>

#include <algorithm>

#include "core/ControlKinds.h"
#include "tests/seq/PlayRig.h"
#include "tests/seq/Song.h"

namespace cadenzo {
namespace {

using namespace test;

// Track 1 on channel 3: volume 100 before its notes, which last four measures.
void loadSong(TMidiSeq& seq) {
    TSong song(480);
    song.On(1).Channel(2).Control(0, 7, 100);
    for (int i = 0; i < 16; ++i)
        song.Note(i * 480, 60, 240);
    song.LoadInto(seq);
}

bool sent(const std::vector<TSent>& messages, std::vector<uint8_t> bytes) {
    return std::any_of(messages.begin(), messages.end(),
                       [&](const TSent& m) { return m.Bytes == bytes; });
}

TEST(RecordControls, ChangesWhileRecordingSoundAndGoIntoTheTakeNotTheSong) {
    TPlayRig rig("record-controls");
    loadSong(*rig.Seq);
    TMidiSeq& seq = *rig.Seq;
    TTrack& track = seq.Track(1);
    const int tracks = seq.TrackCount();
    const int undoBefore = seq.UndoCount();
    rig.Transport->RecordControls = true;
    rig.Transport->Record();
    ASSERT_TRUE(seq.RecordsControls());
    rig.Driver->Run(500);
    const int32_t first = rig.Transport->LivePosition();
    seq.SetSetupValue(track, 7, 50);                   // the track grid's volume slider
    seq.SetPatch(track, 0xFFFF0900);                   // program 9, no banks
    seq.RecordRowValue(track, ckPitchBend, 12000, 0);  // drawn in the controller editor
    seq.RecordRowValue(track, ckKeyPressure, 33, 64);
    rig.Driver->Run(250);
    const int32_t second = rig.Transport->LivePosition();
    seq.SetSetupValue(track, 7, 60);

    // Heard at once on the track's port and channel, and the song is as it was.
    const auto heard = rig.Sent();
    for (const std::vector<uint8_t>& bytes :
         std::vector<std::vector<uint8_t>>{{0xB2, 7, 50},
                                           {0xC2, 9},
                                           {0xE2, 12000 & 0x7F, 12000 >> 7},
                                           {0xA2, 64, 33},
                                           {0xB2, 7, 60}})
        EXPECT_TRUE(sent(heard, bytes)) << int(bytes[0]);
    EXPECT_EQ(seq.GetSetupValue(track, 7), 100);
    EXPECT_EQ(seq.GetSetupValue(track, ckProgramChange), -1);
    EXPECT_EQ(seq.UndoCount(), undoBefore);
    EXPECT_EQ(seq.TrackCount(), tracks);

    rig.Transport->Stop();
    ASSERT_EQ(seq.TrackCount(), tracks + 1);
    EXPECT_EQ(seq.UndoCaption(), "&Undo Record");
    const TTrack& take = seq.Track(tracks);
    EXPECT_EQ(take.Channel, 2);
    std::vector<std::pair<int32_t, uint32_t>> events;
    for (const TTrackEvent* e : take)
        if (e->IsChannelMessage()) events.emplace_back(e->Time, e->Packed() & 0xFFFFFF);
    // At one tick the track keeps its own order of controls: compare the sets of each tick.
    std::sort(events.begin(), events.end());
    const uint32_t bend = 0xE2u | uint32_t(12000 & 0x7F) << 8 | uint32_t(12000 >> 7) << 16;
    std::vector<std::pair<int32_t, uint32_t>> expected = {
        {first, 0x3207B2}, {first, 0x09C2}, {first, bend}, {first, 0x2140A2}, {second, 0x3C07B2}};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(events, expected);
    EXPECT_EQ(seq.GetSetupValue(track, 7), 100);
    seq.Undo();
    EXPECT_EQ(seq.TrackCount(), tracks);
}

struct TEditCase {
    const char* Name;
    bool Switch;
    bool Record;  // else only play
};

class RecordControlsOff : public testing::TestWithParam<TEditCase> {};

// With the switch off, or while only playing, a setup change is an ordinary edit that can be
// undone, and nothing is recorded.
TEST_P(RecordControlsOff, ASetupChangeIsAnOrdinaryUndoableEdit) {
    const TEditCase c = GetParam();
    TPlayRig rig(std::string("record-controls-") + c.Name);
    loadSong(*rig.Seq);
    TMidiSeq& seq = *rig.Seq;
    const int tracks = seq.TrackCount();
    rig.Transport->RecordControls = c.Switch;
    if (c.Record)
        rig.Transport->Record();
    else
        rig.Transport->Play();
    rig.Driver->Run(300);
    EXPECT_FALSE(seq.RecordsControls());
    EXPECT_FALSE(seq.RecordRowValue(seq.Track(1), 7, 10, 0));
    seq.SetSetupValue(seq.Track(1), 7, 50);
    EXPECT_EQ(seq.GetSetupValue(seq.Track(1), 7), 50);
    EXPECT_EQ(seq.UndoCaption(), "&Undo Control Change");
    rig.Transport->Stop();
    EXPECT_EQ(seq.TrackCount(), tracks);
    seq.Undo();
    EXPECT_EQ(seq.GetSetupValue(seq.Track(1), 7), 100);
}

INSTANTIATE_TEST_SUITE_P(Cases, RecordControlsOff,
                         testing::Values(TEditCase{"off", false, true},
                                         TEditCase{"playing", true, false}),
                         [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace cadenzo
