/*
 * Tests how a TMidiSeq tells its subscribers what changed: a TChangeLog or a Subscribe callback
 * receives each TSequenceChange, whose flags (Song, Tracks, UndoHistory, PKPNote) and Kinds bits
 * say what was touched. A grouped edit is announced once, when its scope closes. A drag is
 * announced step by step while its command stays pending. Listeners read the sequence already
 * changed, and a subscription may be reset during an announcement or after its sequence is gone.
 * Each test loads its song before it starts logging, so only the change under test is heard.
 */
#include "seq/SequenceChange.h"

#include <gtest/gtest.h>

#include "seq/MidiSeq.h"
#include "tests/seq/ChangeLog.h"
#include "tests/seq/Song.h"

namespace cadenzo {
namespace {

using namespace test;

// Track 0 is the conductor with 120 BPM and 4/4. Track 1, the piano, is on channel 0 with
// controller 7 at 90 and two notes at ticks 0 and 960. Track 2, the bass, is on channel 1. The
// division is TSong's default of 480.
void loadTwoTracks(TMidiSeq& seq) {
    TSong song;
    song.On(0).Tempo(0, 120).Meter(0, 4, 4);
    song.On(1).Name("Piano").Control(0, 7, 90).Note(0, 60, 480).Note(960, 62, 480);
    song.On(2).Channel(1).Name("Bass").Note(0, 36, 1920);
    song.LoadInto(seq);
}

TEST(SequenceChange, AGroupedEditIsAnnouncedOnceWhenItEndsWithWhatItChanged) {
    TMidiSeq seq;
    loadTwoTracks(seq);
    TChangeLog log(seq);
    {
        // Changes made while this guard lives are gathered; when it is destroyed at the closing
        // brace, one undo step and one announcement carrying both kinds follow.
        auto edit = seq.Edit(ukSetTrackProperties);
        seq.SetTrackString(seq.Track(1), tsTrackName, "Grand");
        seq.SetSetupValue(seq.Track(1), 7, 100);
        EXPECT_TRUE(log.Changes.empty());  // the edit is still open
    }
    EXPECT_EQ(seq.UndoCount(), 1);
    ASSERT_EQ(log.Changes.size(), 1u);
    const TSequenceChange& change = log.Changes[0];
    EXPECT_TRUE(change.UndoHistory);
    EXPECT_TRUE(change.Kinds & KindBit(catHeaderText));
    EXPECT_TRUE(change.Kinds & KindBit(catControls));
    // Only properties of an existing track changed, so neither the track list nor the whole song
    // is flagged.
    EXPECT_FALSE(change.Tracks);
    EXPECT_FALSE(change.Song);
}

// Each step of a drag is announced while its command stays open, so views redraw mid-drag.
TEST(SequenceChange, EachStepOfADragIsAnnounced) {
    TMidiSeq seq;
    loadTwoTracks(seq);
    TTrack& piano = seq.Track(1);
    std::vector<TTrackEvent*> notes;
    for (TTrackEvent* e : piano)
        if (e->IsNoteOn()) notes.push_back(e);
    TChangeLog log(seq);
    TCommandHold drag = seq.BeginEventChange(piano, ukNoteMove, {notes[0]}, true);
    ASSERT_TRUE(drag);
    seq.MoveNotes(piano, {notes[0]}, 1, 0);
    seq.MoveNotes(piano, {notes[0]}, 1, 120);
    // Each MoveNotes call is announced while the drag's hold keeps the command open.
    EXPECT_GE(log.CountKind(catNotes), 2);
    EXPECT_TRUE(seq.CommandPending());
    drag.Release();
    EXPECT_FALSE(seq.CommandPending());
    // However many steps the drag took, releasing the hold leaves a single undo step.
    EXPECT_EQ(seq.UndoCount(), 1);
}

TEST(SequenceChange, EveryKindOfChangeReachesTheViews) {
    struct Case {
        const char* what;
        void (*change)(TMidiSeq&);
        // Pointer to the member that must be set, read through .* below, so one table covers every
        // flag.
        bool TSequenceChange::*flag;
        int kind;  // -1: no kind of event needed
    };
    const Case cases[] = {
        {"a load", [](TMidiSeq& s) { loadTwoTracks(s); }, &TSequenceChange::Song, -1},
        {"a new song", [](TMidiSeq& s) { s.ResetToNew(); }, &TSequenceChange::Song, -1},
        {"a new track", [](TMidiSeq& s) { s.NewTrack(3); }, &TSequenceChange::Tracks, -1},
        {"a deleted track", [](TMidiSeq& s) { s.DeleteTrack(2); }, &TSequenceChange::Tracks, -1},
        {"an undo", [](TMidiSeq& s) { s.Undo(); }, &TSequenceChange::UndoHistory, catHeaderText},
        {"a tempo", [](TMidiSeq& s) { s.SetTempo(960, 400000); }, &TSequenceChange::UndoHistory,
         catTempo},
        {"measures", [](TMidiSeq& s) { s.InsertMeasures(1, 1, 3, 2); },
         &TSequenceChange::UndoHistory, catTimeSignature},
        {"the division", [](TMidiSeq& s) { s.SetDivision(960); }, &TSequenceChange::Song, -1},
        {"a key", [](TMidiSeq& s) { s.SetPKPNote(61); }, &TSequenceChange::PKPNote, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TMidiSeq seq;
        loadTwoTracks(seq);
        // Gives the undo case a track-name edit to take back, hence its expected catHeaderText.
        seq.SetTrackString(seq.Track(1), tsTrackName, "Grand");  // something to undo
        TChangeLog log(seq);
        c.change(seq);
        // Each change, a whole load included, must come as exactly one announcement.
        ASSERT_EQ(log.Changes.size(), 1u);
        EXPECT_TRUE(log.Changes[0].*c.flag);
        if (c.kind >= 0) {
            EXPECT_TRUE(log.Changes[0].Kinds & KindBit(c.kind));
        }
    }
}

TEST(SequenceChange, ListenersHearTheSongAsItIsAfterTheChange) {
    TMidiSeq seq;
    loadTwoTracks(seq);
    double secondsHeard = 0;
    std::string nameHeard;
    const TSubscription subscription = seq.Subscribe([&](const TSequenceChange&) {
        secondsHeard = seq.SecondsAt(1920);
        nameHeard = seq.Track(1).Name;
    });
    // At 480 ticks a quarter, 120 BPM puts tick 960 at 1 s; the next 960 ticks are two quarters of
    // 1 s each, so tick 1920 lands at 3 s. After the undo, 1920 ticks are four half-second
    // quarters, giving 2 s.
    seq.SetTempo(960, 1000000);  // 60 beats a minute from one second in
    EXPECT_DOUBLE_EQ(secondsHeard, 3.0);
    seq.Undo();
    EXPECT_DOUBLE_EQ(secondsHeard, 2.0);
    seq.SetTrackString(seq.Track(1), tsTrackName, "Grand");
    EXPECT_EQ(nameHeard, "Grand");
}

TEST(SequenceChange, AListenerMayLeaveOrSendAnotherAwayWhileBeingTold) {
    TMidiSeq seq;
    int first = 0, second = 0;
    TSubscription a, b;
    a = seq.Subscribe([&](const TSequenceChange&) {
        ++first;
        b.Reset();  // the second hears nothing from now on, this very change included
        a.Reset();
    });
    b = seq.Subscribe([&](const TSequenceChange&) { ++second; });
    seq.NewTrack(2);
    seq.NewTrack(3);
    // The first listener heard only the first NewTrack, having reset itself, and b was reset
    // before its turn came.
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 0);
    // A subscription may outlive its sequence.
    auto gone = std::make_unique<TMidiSeq>();
    TSubscription late = gone->Subscribe([](const TSequenceChange&) {});
    gone.reset();
    // Resetting after the sequence is destroyed must not reach back into it.
    late.Reset();
}

}  // namespace
}  // namespace cadenzo
