#include <gtest/gtest.h>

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
    TChangeLog log(seq);
    seq.BeginCommand(ukDeleteNote);
    EXPECT_EQ(seq.UndoCaption(), "&Undo Delete Note");
    seq.SetPlural(true);
    EXPECT_EQ(seq.UndoCaption(), "&Undo Delete Notes");
    seq.SetPlural(true);
    EXPECT_TRUE(log.Changes.empty());  // the command is still open
    seq.EndCommand();
    ASSERT_EQ(log.Changes.size(), 1u);
    EXPECT_TRUE(log.Changes[0].UndoHistory);
}

TEST(Undo, ReportsMisuseWithItsTexts) {
    TMidiSeq seq;
    auto text = [](auto&& call) {
        try {
            call();
        } catch (const ECadenzoError& e) {
            return std::string(e.what());
        }
        return std::string("no error");
    };
    EXPECT_EQ(text([&] { seq.AddRecord(ukCut, amLast); }), "Add to empty undo");
    seq.AddRecord(ukCut, amNew);
    EXPECT_EQ(text([&] { seq.AddRecord(ukCut, amLast); }), "Adding with no pending command");
    EXPECT_EQ(text([&] { seq.AddEventRecord(ukCut, amLast, 0, nullptr, nullptr); }),
              "Add with no undo or no command pending");
    EXPECT_EQ(text([&] { seq.UndoCommand(3); }), "Undo Command List Index out of bounds 3");
    TUndoCommand empty(ukCut, 1);
    EXPECT_EQ(text([&] { empty.First(); }), "First Undo with no undos");
    EXPECT_EQ(text([&] { empty.Record(0); }), "Undo List Index out of bounds 0");
}

TEST(Undo, ACommandRecordedWhileSuspendedHoldsNothing) {
    TMidiSeq seq;
    loadSong(seq);
    seq.SuspendUndo(true);
    seq.BeginCommand(ukCut);
    TTrack& piano = seq.Track(1);
    seq.DeleteEventWithUndo(piano[2], piano, amLast);
    seq.EndCommand();
    seq.SuspendUndo(false);
    ASSERT_EQ(seq.UndoCount(), 1);
    EXPECT_TRUE(seq.UndoCommand(0).Records.empty());
    const int count = piano.Count();
    seq.Undo();
    EXPECT_EQ(piano.Count(), count);
    EXPECT_EQ(seq.UndoCount(), 0);
}

TEST(Undo, BringsBackDeletedEventsAndOldTimes) {
    TMidiSeq seq;
    loadSong(seq);
    TTrack& piano = seq.Track(1);
    TTrackEvent* volume = piano.Setup.Get(7);
    ASSERT_NE(volume, nullptr);
    seq.BeginCommand(ukDeleteControl);
    seq.DeleteEventWithUndo(volume, piano, amLast);
    seq.EndCommand();
    EXPECT_EQ(piano.Setup.Get(7), nullptr);
    seq.Undo();
    ASSERT_EQ(piano.IndexOf(volume), 1);
    EXPECT_EQ(piano.Setup.Get(7), volume);
    EXPECT_EQ(volume->RefCount(), 1);

    TTrackEvent* off = piano[3];
    seq.BeginCommand(ukDurationChange);
    seq.ChangeEventTimeWithUndo(off, piano, 240, amLast);
    seq.EndCommand();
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
    auto pan = Control(0, 0, 10, 30);
    piano.Setup.Set(10, pan.get());
    seq.AddSetupRecord(ukControlChange, amNew, 10, -1, &piano);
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
