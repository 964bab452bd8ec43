#include <gtest/gtest.h>

#include "core/MidiFile.h"
#include "seq/MidiSeq.h"
#include "tests/core/EventBuilders.h"
#include "tests/seq/ChangeLog.h"
#include "tests/seq/EventBrief.h"
#include "tests/seq/Song.h"

namespace cadenzo {
namespace {

using namespace test;

// Track 1: program, volume and pan at tick 0, notes from tick 480 on channel 2.
// Track 2: notes on channels 3 and 4 from tick 480 (cannot hold a setup).
void loadSong(TMidiSeq& seq, bool withReset = false) {
    TSong song;
    if (withReset) song.On(0).SysExAt(0, {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7});
    song.On(1).Channel(2).Program(0, 5).Control(0, 7, 100).Control(0, 10, 64).Note(480, 60, 480);
    song.On(2).Add(NoteOn(480, 3, 60)).Add(NoteOn(480, 4, 60));
    song.LoadInto(seq);
}

TEST(ControllerSetup, ReadsAndWritesTheSlotsOfATrack) {
    TMidiSeq seq;
    loadSong(seq);
    TTrack& track = seq.Track(1);
    EXPECT_EQ(seq.GetSetupValue(track, 7), 100);
    EXPECT_EQ(seq.GetSetupValue(track, 11), -1);
    EXPECT_EQ(seq.GetPatch(track), 0xFFFF0500u);  // program 5, no bank select

    seq.SetSetupValue(track, 7, 300);  // capped at 127
    EXPECT_EQ(seq.GetSetupValue(track, 7), 127);
    seq.SetSetupValue(track, 7, 90);  // continues the same command
    EXPECT_EQ(seq.UndoCount(), 1);
    EXPECT_EQ(seq.UndoCaption(), "&Undo Control Change");
    seq.Undo();
    EXPECT_EQ(seq.GetSetupValue(track, 7), 100);

    // A new slot's event stands with the slot before it in the setup order.
    seq.SetSetupValue(track, 11, 80);
    const TTrackEvent* expression = track.Setup.Get(11);
    ASSERT_NE(expression, nullptr);
    EXPECT_EQ(expression->Status, 0xB2);
    EXPECT_EQ(expression->Time, track.Setup.Get(10)->Time);
    seq.SetSetupValue(track, ckPitchBend, 20000);
    EXPECT_EQ(seq.GetSetupValue(track, ckPitchBend), 16383);
    seq.Undo();
    seq.Undo();
    EXPECT_EQ(seq.GetSetupValue(track, 11), -1);
    EXPECT_EQ(track.Setup.Get(11), nullptr);

    seq.SetSetupValue(track, 10, -1);  // removes the pan event
    EXPECT_EQ(seq.GetSetupValue(track, 10), -1);
    seq.Undo();
    EXPECT_EQ(seq.GetSetupValue(track, 10), 64);

    // Parameter numbers and tracks on several channels hold no setup.
    seq.SetSetupValue(track, 6, 10);
    EXPECT_EQ(seq.GetSetupValue(track, 6), -1);
    seq.SetSetupValue(seq.Track(2), 7, 10);
    EXPECT_EQ(seq.GetSetupValue(seq.Track(2), 7), -1);
}

// Volume 50 at 0 and 90 at 10 before the first note at 100: the first note hears 90. Setting
// the volume makes the new value the one heard.
TEST(ControllerSetup, SettingASlotDropsItsLaterValuesBeforeTheFirstNote) {
    TMidiSeq seq;
    TSong song;
    song.On(1).Control(0, 7, 50).Control(10, 7, 90).Control(20, 10, 64).Note(100, 60, 100);
    song.Control(300, 7, 30);  // after the first note: a change in the music, not the setup
    song.LoadInto(seq);
    TTrack& track = seq.Track(1);
    auto volumes = [&] {
        std::vector<std::string> found;
        for (const TTrackEvent* e : track)
            if ((e->Status & 0xF0) == 0xB0 && e->Data1 == 7) found.push_back(brief(*e));
        return found;
    };
    const auto before = volumes();
    seq.SetSetupValue(track, 7, 70);
    EXPECT_EQ(volumes(), (std::vector<std::string>{"0 B0 07 46", "300 B0 07 1E"}));
    seq.SetSetupValue(track, 7, 72);  // a slider dragged on: the same command
    EXPECT_EQ(seq.UndoCount(), 1);
    seq.Undo();
    EXPECT_EQ(volumes(), before);
}

TEST(ControllerSetup, SetsAPatchAsOneCommand) {
    TMidiSeq seq;
    loadSong(seq);
    TTrack& track = seq.Track(1);
    seq.SetPatch(track, (2u << 24) | (1u << 16) | (40u << 8));
    EXPECT_EQ(seq.GetPatch(track), (2u << 24) | (1u << 16) | (40u << 8));
    EXPECT_EQ(seq.UndoCount(), 1);
    EXPECT_EQ(seq.UndoCaption(), "&Undo Voice/Patch/Preset Change");
    EXPECT_TRUE(track.PatchPending);
    seq.Undo();
    EXPECT_EQ(seq.GetPatch(track), 0xFFFF0500u);
}

TEST(ControllerSetup, MovesAWholeTrackToAnotherPortOrChannel) {
    TMidiSeq seq;
    loadSong(seq);
    TTrack& track = seq.Track(1);
    seq.SetTrackChannel(track, 9);
    EXPECT_EQ(track.Channel, 9);
    for (const TTrackEvent* e : track) {
        if (e->IsChannelMessage()) {
            EXPECT_EQ(e->GetChannel(), 9);
        }
    }
    EXPECT_EQ(seq.UndoCaption(), "&Undo Channel Change");
    seq.SetTrackPort(track, 3);
    EXPECT_EQ(track.Port, 3);
    EXPECT_EQ(track[1]->Port, 3);
    ASSERT_TRUE(track[0]->IsMeta());  // the port travels in a port event at the start
    EXPECT_EQ(static_cast<TMetaEvent*>(track[0])->MetaType, mtPort);
    seq.Undo();
    EXPECT_EQ(track.Port, 0);
    EXPECT_FALSE(track[0]->IsMeta());
    seq.Undo();
    EXPECT_EQ(track.Channel, 2);
    EXPECT_EQ(track[3]->GetChannel(), 2);
}

TEST(PortEvents, AnnounceEachPortATrackChangesTo) {
    TMidiSeq seq;
    loadSong(seq);
    TTrack& track = seq.Track(1);
    TChangeLog log(seq);
    // The later notes are moved to port 1, as a recording on another port would.
    track[3]->Port = 1;
    track[4]->Port = 1;
    track.ChangedKinds |= KindBit(catPortBinding);
    seq.RegeneratePortEvents(track);
    std::vector<std::pair<int32_t, uint32_t>> ports;
    for (const TTrackEvent* e : track)
        if (e->Category() == catPortBinding)
            ports.emplace_back(e->Time, static_cast<const TMetaEvent*>(e)->MetaValue());
    EXPECT_EQ(ports, (std::vector<std::pair<int32_t, uint32_t>>{{0, 0}, {480, 1}}));
    EXPECT_TRUE(track.IsMultiPort());
    EXPECT_EQ(track.TrackType, ttMultichannel);
    EXPECT_GE(log.Count(&TSequenceChange::TrackTypes), 1);
    seq.Undo();
    for (const TTrackEvent* e : track)
        EXPECT_NE(e->Category(), catPortBinding);
}

TEST(ControllerSetup, LaysSetupsOutOneDelayApartAfterThePortsSystemExclusive) {
    TMidiSeq seq;
    loadSong(seq);
    TTrack& track = seq.Track(1);
    seq.ReplaceSetups(true);
    EXPECT_EQ(track.Setup.Get(ckProgramChange)->Time, 0);
    EXPECT_EQ(track.Setup.Get(7)->Time, 1);
    EXPECT_EQ(track.Setup.Get(10)->Time, 2);

    // A GM reset waits 200 ms (192 ticks at 120 BPM and 480 per quarter) before the setup.
    TMidiSeq withReset;
    loadSong(withReset, true);
    TTrack& t = withReset.Track(1);
    withReset.ReplaceSetups(true);
    EXPECT_EQ(t.Setup.Get(ckProgramChange)->Time, 192);
    EXPECT_EQ(t.Setup.Get(7)->Time, 193);
    EXPECT_EQ(t.Setup.Get(10)->Time, 194);
    for (int i = 1; i < t.Count(); ++i)
        EXPECT_LE(t[i - 1]->Time, t[i]->Time);
    withReset.Undo();
    EXPECT_EQ(t.Setup.Get(10)->Time, 0);
}

TEST(ControllerSetup, KeepsTheParametersSetBeforeTheFirstNoteAfterTheControls) {
    TSong song;
    song.On(1).Control(0, 101, 0).Control(0, 100, 0).Control(0, 6, 12).Control(0, 7, 100);
    song.Add(NoteOn(480, 0, 60)).Control(600, 6, 2);
    TMidiSeq seq;
    song.LoadInto(seq);
    TTrack& track = seq.Track(1);
    EXPECT_EQ(track.Params.RPN.Entries, (std::vector<uint32_t>{TPNList::Pack(0, 0, 12, 0x81)}));
    EXPECT_EQ(track.Params.Count(), 3);  // the data entry after the first note is not part of it
    seq.ReplaceSetups(true);
    // Volume first, then the parameter, each one tick apart.
    EXPECT_EQ(track.Setup.Get(7)->Time, 0);
    EXPECT_EQ(track.Params[0]->Time, 1);
    EXPECT_EQ(track.Params[1]->Time, 2);
    EXPECT_EQ(track.Params[2]->Time, 3);

    TPNList rpn(TPNList::pkRPN), nrpn(TPNList::pkNRPN);
    rpn.Store(TPNList::Pack(0, 0, 2, 0x81));
    seq.SetParameterLists(track, rpn, nrpn);
    EXPECT_EQ(seq.UndoCaption(), "&Undo RPN Change");
    EXPECT_TRUE(track.Params.RPN.Same(rpn));
    seq.Undo();
    EXPECT_EQ(track.Params.RPN.Entries, (std::vector<uint32_t>{TPNList::Pack(0, 0, 12, 0x81)}));
}

TEST(ControllerSetup, AChangedSetupIsLaidOutWhenTheViewChanges) {
    TMidiSeq seq;
    loadSong(seq);
    TTrack& track = seq.Track(1);
    const std::vector<uint8_t> untouched = seq.SaveBytes();
    EXPECT_EQ(track.Setup.Get(10)->Time, 0);  // saving an unchanged song moves nothing
    seq.SetSetupValue(track, 11, 80);
    seq.SaveBytes();
    EXPECT_EQ(track.Setup.Get(ckProgramChange)->Time, 0);
    EXPECT_EQ(track.Setup.Get(11)->Time, 3);  // after program, volume and pan
    EXPECT_NE(seq.SaveBytes(), untouched);
}

}  // namespace
}  // namespace cadenzo
