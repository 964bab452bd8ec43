#include <gtest/gtest.h>

#include <algorithm>

#include "core/Errors.h"
#include "core/MidiFile.h"
#include "seq/MidiSeq.h"
#include "tests/core/EventBuilders.h"
#include "tests/seq/ChangeLog.h"
#include "tests/seq/Song.h"

namespace cadenzo {
namespace {

using namespace test;

// A two-track song: a named piano with notes and a volume, a named bass with notes.
void loadSong(TMidiSeq& seq) {
    TSong song;
    song.On(0).Tempo(0, 120);
    song.On(1).Name("Piano").Control(0, 7, 100).Note(0, 60, 480);
    song.On(2).Channel(1).Name("Bass").Note(960, 40, 480);
    song.LoadInto(seq);
}

// A track's events without its end of track (which the sequence places itself).
std::vector<TTrackEvent*> eventsOf(const TTrack& track) {
    std::vector<TTrackEvent*> events;
    for (TTrackEvent* e : track)
        if (!e->IsEndOfTrack()) events.push_back(e);
    return events;
}

std::vector<std::string> names(const TMidiSeq& seq) {
    std::vector<std::string> result;
    for (int i = 0; i < seq.TrackCount(); ++i)
        result.push_back(seq.Track(i).Name);
    return result;
}

// Undoing summarises the old events anew, which derives the track's channel from them; redoing
// must still give the track the channel the command set, not the one derived before it.
TEST(Undo, RedoGivesTheTrackBackTheFieldsTheCommandLeft) {
    TMidiSeq seq;
    TSong song;
    song.On(1).Note(0, 60, 480).Channel(1).Note(480, 62, 480);
    song.LoadInto(seq);
    TTrack& track = seq.Track(1);
    ASSERT_TRUE(track.IsMultiChannel());
    seq.SetTrackChannel(track, 2);
    const uint8_t type = track.TrackType;
    ASSERT_EQ(track.Channel, 2);
    seq.Undo();
    EXPECT_TRUE(track.IsMultiChannel());
    seq.Redo();
    EXPECT_EQ(track.Channel, 2);
    EXPECT_EQ(track.TrackType, type);
}

// Saving lays out what waits (here the port events of appended tracks, in a view that left the
// setups for later) as few commands, never one per track: the appended file stays undoable.
TEST(Undo, AnAppendSavedAfterwardsIsStillUndone) {
    TMidiSeq seq;
    loadSong(seq);
    seq.UserViewMode = vmControls;
    seq.SetViewMode(vmControls);
    TMidiSeq plain;
    loadSong(plain);
    plain.UserViewMode = vmControls;
    plain.SetViewMode(vmControls);
    const std::vector<uint8_t> expected = plain.SaveBytes();
    const int before = seq.UndoCount();
    TSong appended;
    for (int track = 1; track <= 12; ++track)
        // A name before the port event: the track gets one of its own at its start.
        appended.On(track).Text(0, 3, "Part").Port(0, 0).Channel(track % 16).Note(0, 60, 480);
    ASSERT_TRUE(seq.AppendFile(appended.Bytes()));
    (void)seq.SaveBytes();
    ASSERT_LT(seq.UndoCount(), TMidiSeq::UndoLimit);
    while (seq.UndoCount() > before)
        seq.Undo();
    EXPECT_EQ(seq.SaveBytes(), expected);
}

TEST(Undo, KeepsTheLastTenCommands) {
    TMidiSeq seq;
    loadSong(seq);
    for (int i = 1; i <= 11; ++i)
        seq.SetTrackString(seq.Track(1), tsTrackName, "Piano " + std::to_string(i));
    EXPECT_EQ(seq.UndoCount(), TMidiSeq::UndoLimit);
    while (seq.UndoCount() > 0)
        seq.Undo();
    EXPECT_EQ(seq.Track(1).Name, "Piano 1");  // the first change is past undoing
    EXPECT_EQ(seq.UndoCaption(), "&Undo");
}

TEST(Undo, CaptionNamesTheLastCommandWithAPluralS) {
    TMidiSeq seq;
    loadSong(seq);
    TChangeLog log(seq);
    {
        TCommandHold hold = seq.HoldCommand(ukDeleteNote);
        ASSERT_TRUE(hold);
        EXPECT_EQ(seq.UndoCaption(), "&Undo Delete Note");
        // A change joins the held command (one that nothing joined would leave no step).
        TTrack& piano = seq.Track(1);
        for (TTrackEvent* e : piano)
            if (e->IsNoteOn()) seq.SetNoteVelocities(piano, {e}, 50);
        auto edit = seq.Edit(ukDeleteNote);
        edit.SetPlural(true);
        EXPECT_EQ(seq.UndoCaption(), "&Undo Delete Notes");
    }
    EXPECT_FALSE(seq.CommandPending());
    EXPECT_TRUE(std::any_of(log.Changes.begin(), log.Changes.end(),
                            [](const TSequenceChange& c) { return c.UndoHistory; }));
    EXPECT_EQ(seq.UndoCommand(0).Caption(), "&Undo Delete Notes");
    EXPECT_EQ(seq.RedoCaption(), "&Redo");
    seq.Undo();
    EXPECT_EQ(seq.RedoCaption(), "&Redo Delete Notes");
}

TEST(Undo, AnEditThatChangesNothingMakesNoCommandAndOneOutOfRangeIsRefused) {
    TMidiSeq seq;
    loadSong(seq);
    {
        auto edit = seq.Edit(ukDeleteEvent);
        EXPECT_EQ(edit.Remove(seq.Track(1), {}), 0);
    }
    EXPECT_EQ(seq.UndoCount(), 0);
    try {
        seq.UndoCommand(3);
        ADD_FAILURE() << "no error";
    } catch (const ECadenzoError& e) {
        EXPECT_STREQ(e.what(), "Undo Command List Index out of bounds 3");
    }
}

TEST(Undo, NothingIsKeptWhileSuspended) {
    TMidiSeq seq;
    loadSong(seq);
    seq.SuspendUndo(true);
    TTrack& piano = seq.Track(1);
    const int count = piano.Count();
    seq.Edit(ukCut).Remove(piano, {piano[2]});
    seq.SuspendUndo(false);
    EXPECT_EQ(seq.UndoCount(), 0);
    EXPECT_EQ(piano.Count(), count - 1);
}

TEST(Undo, BringsBackDeletedEventsAndOldTimes) {
    TMidiSeq seq;
    loadSong(seq);
    TTrack& piano = seq.Track(1);
    TTrackEvent* volume = piano.Setup.Get(7);
    ASSERT_NE(volume, nullptr);
    seq.Edit(ukDeleteControl).Remove(piano, {volume});
    EXPECT_EQ(piano.Setup.Get(7), nullptr);
    seq.Undo();
    ASSERT_EQ(piano.IndexOf(volume), 1);
    EXPECT_EQ(piano.Setup.Get(7), volume);
    EXPECT_EQ(volume->RefCount(), 1);  // the redo keeps the track as it was without it
    seq.Redo();
    EXPECT_EQ(piano.IndexOf(volume), -1);
    seq.Undo();

    TTrackEvent* off = piano[3];
    seq.Edit(ukDurationChange).Modify(piano, {off}, [](TTrackEvent& e) { e.Time = 240; });
    EXPECT_EQ(piano.LastNoteTime(), 240);
    seq.Undo();
    EXPECT_EQ(off->Time, 480);
    EXPECT_EQ(piano.LastNoteTime(), 480);
}

TEST(Undo, TakesBackTrackOperations) {
    TMidiSeq seq;
    loadSong(seq);
    TChangeLog log(seq);
    TTrack& added = seq.NewTrack(3);
    EXPECT_EQ(added.Channel, 2);  // the first free one
    EXPECT_EQ(seq.TrackCount(), 4);
    seq.MoveTrack(1, 2);
    EXPECT_EQ(names(seq), (std::vector<std::string>{"", "Bass", "Piano", ""}));
    seq.DeleteTrack(1);
    EXPECT_EQ(names(seq), (std::vector<std::string>{"", "Piano", ""}));
    seq.Undo();
    EXPECT_EQ(names(seq), (std::vector<std::string>{"", "Bass", "Piano", ""}));
    seq.Undo();
    EXPECT_EQ(names(seq), (std::vector<std::string>{"", "Piano", "Bass", ""}));
    seq.Undo();
    EXPECT_EQ(seq.TrackCount(), 3);
    EXPECT_EQ(log.Count(&TSequenceChange::Tracks), 6);
    EXPECT_EQ(seq.Track(2).TrackType, ttPrimary);
}

TEST(Undo, MergeTrackComesApartAgain) {
    TMidiSeq seq;
    loadSong(seq);
    const std::vector<TTrackEvent*> bass = eventsOf(seq.Track(2));
    const std::vector<TTrackEvent*> piano = eventsOf(seq.Track(1));
    seq.MergeTrack(2, 1);
    ASSERT_EQ(seq.TrackCount(), 2);
    EXPECT_EQ(eventsOf(seq.Track(1)).size(), piano.size() + 2);  // the bass notes joined
    EXPECT_TRUE(seq.Track(1).IsMultiChannel());
    EXPECT_EQ(seq.UndoCaption(), "&Undo Merge Track");
    seq.Undo();
    ASSERT_EQ(seq.TrackCount(), 3);
    EXPECT_EQ(eventsOf(seq.Track(1)), piano);
    EXPECT_EQ(eventsOf(seq.Track(2)), bass);
    seq.ClearUndo();  // nothing to redo: the track alone holds its events
    for (TTrackEvent* e : bass)
        EXPECT_EQ(e->RefCount(), 1);
    EXPECT_EQ(seq.Track(2).Name, "Bass");
    EXPECT_EQ(seq.Track(1).Channel, 0);
}

TEST(Undo, RestoresTextsAndSetupSlots) {
    TMidiSeq seq;
    loadSong(seq);
    TTrack& bass = seq.Track(2);
    seq.SetTrackString(bass, tsInstrument, "Fretless");
    EXPECT_EQ(bass.Instrument, "Fretless");
    seq.SetTrackString(bass, tsTrackName, "Low End");
    EXPECT_EQ(static_cast<TStringEvent*>(bass[0])->Text, "Low End");
    seq.Undo();
    EXPECT_EQ(bass.Name, "Bass");
    EXPECT_EQ(static_cast<TStringEvent*>(bass[0])->Text, "Bass");
    seq.Undo();
    EXPECT_EQ(bass.Instrument, "");
    for (TTrackEvent* e : bass)
        EXPECT_FALSE(e->IsMeta() && static_cast<TMetaEvent*>(e)->MetaType == mtInstrument);

    // A setup change of a slot that was empty empties it again.
    TTrack& piano = seq.Track(1);
    seq.SetSetupValue(piano, 10, 30);
    ASSERT_NE(piano.Setup.Get(10), nullptr);
    seq.Undo();
    EXPECT_EQ(piano.Setup.Get(10), nullptr);
}

TEST(Undo, NewAndDeletedTemposComeAndGo) {
    TMidiSeq seq;
    loadSong(seq);
    TChangeLog log(seq);
    TTempoEvent* faster = seq.SetTempo(960, 400000);
    EXPECT_EQ(seq.UndoCaption(), "&Undo New Tempo");
    EXPECT_EQ(seq.TempoTrack().TempoValueAt(1000), 400000u);
    EXPECT_EQ(seq.SetTempo(960, 1), faster);  // an existing tempo is handed back unchanged
    EXPECT_DOUBLE_EQ(seq.SecondsAt(1440), 1.0 + 480 * 400000 / 480e6);
    seq.Undo();
    EXPECT_EQ(seq.TempoTrack().TempoValueAt(1000), 500000u);

    TTempoEvent* first = const_cast<TTempoEvent*>(&seq.TempoTrack().TempoAt(0));
    seq.DeleteTempo(first);
    EXPECT_TRUE(seq.TempoTrack().IsDefault(&seq.TempoTrack().TempoAt(0)));
    seq.DeleteTempo(
        const_cast<TTempoEvent*>(&seq.TempoTrack().TempoAt(0)));  // the default: refused
    seq.Undo();
    EXPECT_EQ(&seq.TempoTrack().TempoAt(0), first);
    EXPECT_EQ(log.CountKind(catTempo), 4);  // two new tempos and two undos
}

}  // namespace
}  // namespace cadenzo
