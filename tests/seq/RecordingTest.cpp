// A take merged into the song: one new track per port and channel, named after the keyboard
// track, and one step of undo.

#include <gtest/gtest.h>

#include "seq/MidiSeq.h"
#include "tests/seq/EventBrief.h"
#include "tests/seq/PlayRig.h"
#include "tests/seq/Song.h"

namespace cadenzo {
namespace {

TEST(Recording, ATakeOnTwoChannelsBecomesTwoNamedTracksAndOneUndoStep) {
    TMidiSeq seq;
    test::TSong song(480);
    song.On(1).Note(0, 60, 480);
    song.LoadInto(seq);
    const int tracksBefore = seq.TrackCount();
    const std::vector<TRecordedMessage> take = {
        {100, 0x643C90},                   // port 0, channel 1: note on
        {120, 0x503E93},                   // channel 4
        {200, 0xF0},                       // not a channel message: left out
        {300, 0x003C90},                   // the first note ends
        {310, 0x003E93}, {320, 0x7F01B0},  // modulation on channel 1
    };
    EXPECT_EQ(seq.MergeRecording(take), 2);
    ASSERT_EQ(seq.TrackCount(), tracksBefore + 2);
    const TTrack& first = seq.Track(tracksBefore);
    const TTrack& second = seq.Track(tracksBefore + 1);
    EXPECT_EQ(first.Name, "Record 1");
    EXPECT_EQ(second.Name, "Record 2");
    EXPECT_EQ(first.Channel, 0);
    EXPECT_EQ(first.Port, 0);
    EXPECT_EQ(second.Channel, 3);
    std::vector<std::string> events;
    for (const TTrackEvent* e : first)
        if (e->IsChannelMessage()) events.push_back(test::brief(*e));
    EXPECT_EQ(events.size(), 3u);
    const TTrackEvent* on = nullptr;
    for (const TTrackEvent* e : first)
        if (e->IsNoteOn()) on = e;
    ASSERT_NE(on, nullptr);
    ASSERT_NE(on->Partner(), nullptr);  // the note is linked
    EXPECT_EQ(on->Partner()->Time, 300);
    EXPECT_EQ(seq.UndoCaption(), "&Undo Record");

    seq.Undo();
    EXPECT_EQ(seq.TrackCount(), tracksBefore);
    EXPECT_EQ(seq.MergeRecording({{0, 0xF7}}), 0);  // nothing to merge: nothing changes
    EXPECT_EQ(seq.TrackCount(), tracksBefore);

    // Played on the keyboard's channel, the take sounds as the keyboard did: its voice, its
    // controls and its parameters.
    TKeyboardTrack& keyboard = seq.KeyboardTrack();
    keyboard.Name = "Keys";
    keyboard.Channel = 0;
    keyboard.Program = 24;
    keyboard.Values[7] = 90;
    keyboard.Values[91] = 12;
    keyboard.Params.RPN.Store(TPNList::Pack(0, 0, 12, 129));  // a pitch-bend range of an octave
    keyboard.Params.NRPN.Store(TPNList::Pack(1, 8, 70, 129));
    seq.MergeRecording({{480, 0x643C90}});
    const TTrack& played = seq.Track(tracksBefore);
    EXPECT_EQ(played.Name, "Keys Record 3");
    EXPECT_EQ(seq.GetPatch(played) >> 8 & 0xFF, 24u);
    EXPECT_EQ(seq.GetSetupValue(played, 7), 90);
    EXPECT_EQ(seq.GetSetupValue(played, 10), 64);  // pan, as the keyboard has it
    EXPECT_EQ(seq.GetSetupValue(played, 91), 12);
    EXPECT_EQ(seq.GetSetupValue(played, 93), -1);  // left at its default: not in the setup
    EXPECT_TRUE(played.Params.RPN.Same(keyboard.Params.RPN));
    EXPECT_TRUE(played.Params.NRPN.Same(keyboard.Params.NRPN));
    for (const TTrackEvent* e : played)  // all before the note
        if (e->IsChannelMessage() && !e->IsNoteOn()) EXPECT_LT(e->Time, 480);
    seq.Undo();  // one step takes the track and its sound
    EXPECT_EQ(seq.TrackCount(), tracksBefore);
}

// What is played while the song records lands where the song was when it was played; the take
// is merged when play stops, and what is played while not recording is not kept.
TEST(Recording, MessagesPlayedWhileRecordingBecomeATrackWhenPlayStops) {
    test::TPlayRig rig("record");
    test::TSong song(480);
    song.On(1).Note(0, 60, 7680);
    song.LoadInto(*rig.Seq);
    const int tracks = rig.Seq->TrackCount();
    rig.Transport->RecordMessage(0x643C90);  // stopped: not kept
    rig.Transport->Record();
    ASSERT_EQ(rig.Transport->PlayState(), psPlaying);
    rig.Driver->Run(500);  // 480 ticks at 120 beats a minute
    const int32_t at = rig.Transport->LivePosition();
    rig.Transport->RecordMessage(0x643E91);
    rig.Driver->Run(250);
    rig.Transport->RecordMessage(0x003E91);
    rig.Transport->Stop();
    EXPECT_FALSE(rig.Transport->Recording);
    ASSERT_EQ(rig.Seq->TrackCount(), tracks + 1);
    const TTrack& take = rig.Seq->Track(tracks);
    const TTrackEvent* on = nullptr;
    for (const TTrackEvent* e : take)
        if (e->IsNoteOn()) on = e;
    ASSERT_NE(on, nullptr);
    EXPECT_EQ(on->Time, at);
    EXPECT_NEAR(at, 480, 48);
    ASSERT_NE(on->Partner(), nullptr);
    EXPECT_NEAR(on->Partner()->Time - on->Time, 240, 24);

    rig.Transport->Play();  // not recording: nothing new
    rig.Transport->RecordMessage(0x643C90);
    rig.Transport->Stop();
    EXPECT_EQ(rig.Seq->TrackCount(), tracks + 1);
}

// A note still held when recording stops ends where the song stopped; a note played twice
// over ends twice.
TEST(Recording, NotesHeldWhenRecordingStopsEndWhereItStopped) {
    test::TPlayRig rig("record-held");
    test::TSong song(480);
    song.On(1).Note(0, 60, 7680);
    song.LoadInto(*rig.Seq);
    const int tracks = rig.Seq->TrackCount();
    rig.Transport->Record();
    rig.Driver->Run(250);
    rig.Transport->RecordMessage(0x643C90);
    rig.Transport->RecordMessage(0x643C90);
    rig.Transport->RecordMessage(0x504091 | 1u << 24);  // port 1, channel 2
    rig.Driver->Run(500);
    const int32_t stop = rig.Transport->LivePosition();
    rig.Transport->Stop();
    ASSERT_EQ(rig.Seq->TrackCount(), tracks + 2);
    for (int track : {tracks, tracks + 1}) {
        int open = 0;
        for (const TTrackEvent* e : rig.Seq->Track(track)) {
            if (e->IsNoteOn()) ++open;
            if (e->IsNoteOff()) {
                --open;
                EXPECT_EQ(e->Time, stop);
                EXPECT_EQ(e->Port, track == tracks ? 0 : 1);
            }
        }
        EXPECT_EQ(open, 0) << track;
    }
}

// Record from a loop plays the song and records it; Record while the song plays stops it, and
// the keyboard switch comes back as the musician left it, whichever way the recording went.
TEST(Recording, RecordFromALoopRecordsAndTheKeyboardSwitchComesBackAsItWas) {
    for (const bool keyboard : {false, true}) {
        SCOPED_TRACE(keyboard);
        test::TPlayRig rig("record-from-loop");
        test::TSong song(480);
        song.On(1).Note(0, 60, 7680);
        song.LoadInto(*rig.Seq);
        const int tracks = rig.Seq->TrackCount();
        rig.Transport->KeyboardEnabled = keyboard;

        rig.Transport->Loop(0, 1920);
        ASSERT_EQ(rig.Transport->PlayState(), psLive);
        rig.Transport->Record();
        ASSERT_EQ(rig.Transport->PlayState(), psPlaying);
        EXPECT_TRUE(rig.Transport->Recording);
        EXPECT_TRUE(rig.Transport->KeyboardEnabled);
        rig.Driver->Run(250);
        rig.Transport->RecordMessage(0x643C90);
        rig.Transport->Stop();
        EXPECT_EQ(rig.Seq->TrackCount(), tracks + 1);
        EXPECT_EQ(rig.Transport->KeyboardEnabled, keyboard);

        rig.Transport->Play();
        rig.Transport->Record();  // stops the song: nothing was recording
        EXPECT_EQ(rig.Transport->PlayState(), psStopped);
        EXPECT_FALSE(rig.Transport->Recording);
        EXPECT_EQ(rig.Transport->KeyboardEnabled, keyboard);
    }
}

}  // namespace
}  // namespace cadenzo
