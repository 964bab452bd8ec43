/*
 * Tests the editing commands that act on whole measures: inserting, removing, clearing, appending
 * a file, copying and pasting measures, arranging and moving system exclusive messages, and
 * thinning controls. Most tests build a song with TSong, load it into a TMidiSeq and run one
 * command. They then check the resulting times against worked measure starts, at 1920 ticks per
 * 4/4 measure at 480 per quarter. They finish by undoing and comparing a full snapshot with the
 * one taken before. The helpers snapshot, signatures and noteOnsOf flatten the sequence so that
 * whole tracks can be compared in a single expectation.
 */
#include <gtest/gtest.h>

#include <tuple>

#include "core/MidiFile.h"
#include "platform/Clipboard.h"
#include "seq/ClipboardFormats.h"
#include "seq/MidiSeq.h"
#include "seq/Undo.h"
#include "tests/core/EventBuilders.h"
#include "tests/seq/Song.h"

namespace cadenzo {
namespace {

using namespace test;

using Snapshot = std::vector<std::vector<std::tuple<int32_t, int, int, int>>>;

// Every track's events (but ends of track) as time, status, data 1, data 2.
Snapshot snapshot(const TMidiSeq& seq) {
    Snapshot all;
    for (int i = 0; i < seq.TrackCount(); ++i) {
        auto& events = all.emplace_back();
        for (const TTrackEvent* e : seq.Track(i)) {
            if (e->IsEndOfTrack()) continue;
            // Meta events put their meta type where a channel event has data 1 and always give 0
            // for data 2, so two snapshots compare only the fields that matter for each kind.
            const int type = e->IsMeta() ? static_cast<const TMetaEvent*>(e)->MetaType : e->Data1;
            events.emplace_back(e->Time, e->Status, type, e->IsMeta() ? 0 : e->Data2);
        }
    }
    return all;
}

std::vector<std::string> signatures(const TMidiSeq& seq) {
    std::vector<std::string> result;
    for (const TTrackEvent* e : seq.Conductor())
        if (e->Category() == catTimeSignature)
            result.push_back(std::to_string(e->Time) + " " +
                             static_cast<const TMetroEvent*>(e)->EditText());
    return result;
}

// 4/4 at 480 per quarter, 120 BPM with a tempo change at 4200; track 1 with a setup volume at 0
// and a note in every measure from measure 0 to 7.
void loadSong(TMidiSeq& seq, bool signatureEvent = true) {
    TSong song;
    // Without the meter event the song runs on the default meter, which the tests expect to be
    // 4/4, since measure 3 then starts at 5760.
    if (signatureEvent) song.Meter(0, 4, 4);
    song.Tempo(0, 120).Tempo(4200, 150);
    song.On(1).Name("Piano").Control(0, 7, 100);
    for (int m = 0; m < 8; ++m)
        song.Note(m * 1920, 60 + m, 480);
    song.LoadInto(seq);
}

TEST(MeasureOperations, InsertingMeasuresOfAnotherMeterKeepsTheMeterAfterThem) {
    TMidiSeq seq;
    loadSong(seq);
    const Snapshot before = snapshot(seq);
    // Two measures of 3/4 go in at measure 4, which starts at 7680. The last argument is 2 and
    // yields quarter notes, so it acts as a power of two. The inserted measures last 2 * 1440 =
    // 2880 ticks, so 4/4 comes back at 10560.
    seq.InsertMeasures(4, 2, 3, 2);
    EXPECT_EQ(seq.UndoCaption(), "&Undo Insert Measures");
    EXPECT_EQ(signatures(seq), (std::vector<std::string>{"0 4/4", "7680 3/4", "10560 4/4"}));
    const TTrack& piano = seq.Track(1);
    EXPECT_EQ(piano.Setup.Get(7)->Time, 0);  // the setup stays
    EXPECT_EQ(piano[2]->Time, 0);
    std::vector<int32_t> noteOns;
    for (const TTrackEvent* e : piano)
        if (e->IsNoteOn()) noteOns.push_back(e->Time);
    // Notes before measure 4 keep their times, and every note from 7680 on moves later by the 2880
    // inserted ticks.
    EXPECT_EQ(noteOns, (std::vector<int32_t>{0, 1920, 3840, 5760, 7680 + 2880, 9600 + 2880,
                                             11520 + 2880, 13440 + 2880}));
    // Measures 4 and 5 are the inserted 3/4 ones, so measure 6 is the first to start at 10560.
    EXPECT_EQ(seq.MetroTrack().PositionOf(10560).Measure, 6);
    // 400000 microseconds per quarter is 150 BPM; the change at 4200 lies before the insertion
    // point at 7680.
    EXPECT_EQ(seq.TempoTrack().TempoValueAt(5000), 400000u);  // the tempo at 4200 stays put
    seq.Undo();
    EXPECT_EQ(snapshot(seq), before);
}

TEST(MeasureOperations, InsertingMeasuresOfTheSameMeterAddsNoSignature) {
    TMidiSeq seq;
    loadSong(seq);
    seq.InsertMeasures(2, 1, 4, 2);
    EXPECT_EQ(signatures(seq), (std::vector<std::string>{"0 4/4"}));
    TMidiSeq withDefault;
    loadSong(withDefault, false);
    // In this copy the song has no meter event of its own, so the inserted 4/4 measure matches the
    // default meter.
    withDefault.InsertMeasures(2, 1, 4, 2);
    // The default meter goes on without an event of its own: nothing was needed.
    EXPECT_TRUE(signatures(withDefault).empty());
    EXPECT_EQ(withDefault.MetroTrack().MeasureStart(3), 3 * 1920);
}

TEST(MeasureOperations, RemovingMeasuresKeepsTheTempoInForceAtTheirEnd) {
    TMidiSeq seq;
    loadSong(seq);
    const Snapshot before = snapshot(seq);
    seq.RemoveMeasures(2, 1);  // 3840 to 5760, holding the tempo change at 4200
    // The change from 4200 is moved to the start of the removed range, so 3840 now plays at 150
    // BPM while 3839 stays at 120 (500000).
    EXPECT_EQ(seq.TempoTrack().TempoValueAt(3840), 400000u);
    EXPECT_EQ(seq.TempoTrack().TempoValueAt(3839), 500000u);
    std::vector<int32_t> noteOns;
    for (const TTrackEvent* e : seq.Track(1))
        if (e->IsNoteOn()) noteOns.push_back(e->Time);
    // The note at 3840 went with measure 2, and every later note moved 1920 ticks earlier.
    EXPECT_EQ(noteOns, (std::vector<int32_t>{0, 1920, 3840, 5760, 7680, 9600, 11520}));
    seq.Undo();
    EXPECT_EQ(snapshot(seq), before);
}

TEST(MeasureOperations, TheToleranceTakesATempoJustBeforeTheRangeButNotANote) {
    TSong song;
    song.On(0).Tempo(1900, 150);
    song.On(1).Add(NoteOn(0, 0, 50)).Note(1900, 60, 10);
    TMidiSeq seq;
    song.LoadInto(seq);
    seq.FineGridEnabled = true;
    // Measure 1 (1920 to 3840) is cleared on tracks 0 to 1. The tempo at 1900 lies 20 ticks before
    // it, inside the fine grid tolerance, so it is taken too.
    seq.ClearMeasures(1, 1, 0, 1);
    EXPECT_EQ(seq.TempoTrack().TempoValueAt(1900), 500000u);  // the tempo went with the measure
    int notes = 0;
    for (const TTrackEvent* e : seq.Track(1))
        notes += e->IsNote();
    // Three note events remain (the lone note on at 0 and the note at 1900), so the tolerance did
    // not take the note before the range.
    EXPECT_EQ(notes, 3);
    EXPECT_EQ(seq.UndoCaption(), "&Undo Delete Measures");
    seq.Undo();
    EXPECT_EQ(seq.TempoTrack().TempoValueAt(1900), 400000u);
}

TEST(MeasureOperations, ClearingMeasuresDeletesOnlyTheChosenTracksAndRange) {
    TMidiSeq seq;
    loadSong(seq);
    const Snapshot before = snapshot(seq);
    // This clears measures 1 and 2 on track 1 only. Unlike removing, clearing leaves later events
    // at their times, so there is a gap from 1920 to 5760.
    seq.ClearMeasures(1, 2, 1, 1);
    std::vector<int32_t> noteOns;
    for (const TTrackEvent* e : seq.Track(1))
        if (e->IsNoteOn()) noteOns.push_back(e->Time);
    EXPECT_EQ(noteOns, (std::vector<int32_t>{0, 5760, 7680, 9600, 11520, 13440}));
    EXPECT_EQ(seq.TempoTrack().TempoValueAt(5000), 400000u);  // the conductor was not chosen
    seq.Undo();
    EXPECT_EQ(snapshot(seq), before);
}

TEST(MeasureOperations, AppendingAFileStartsItAtTheNextMeasureLine) {
    TMidiSeq seq;
    // Measure 7 runs from 13440 to 15360, so the appended file begins at 15360.
    loadSong(seq);        // the last note ends at 13920, inside measure 7
    TSong appended(960);  // rescaled to the song's 480
    appended.On(0).Text(0, mtMarker, "Coda");
    appended.On(1).Channel(5).Name("Horn").Note(960, 70, 960);
    const Snapshot before = snapshot(seq);
    ASSERT_TRUE(seq.AppendFile(appended.Bytes()));
    EXPECT_EQ(seq.UndoCaption(), "&Undo Append File");
    ASSERT_EQ(seq.TrackCount(), 3);
    EXPECT_EQ(seq.Track(2).Name, "Horn");
    // The note at 960 in a file with 960 per quarter becomes 480 at 480 per quarter, then moves by
    // the 15360 offset.
    EXPECT_EQ(seq.Track(2).FirstNoteTime(), 15360 + 480);
    bool marker = false;
    for (const TTrackEvent* e : seq.Conductor())
        marker |= e->IsMeta() && static_cast<const TMetaEvent*>(e)->MetaType == mtMarker &&
                  e->Time == 15360;
    EXPECT_TRUE(marker);
    // The appended part starts with 4/4 and 120 BPM where it had none.
    EXPECT_EQ(seq.TempoTrack().TempoValueAt(15360), 500000u);
    seq.Undo();
    EXPECT_EQ(snapshot(seq), before);

    TSong format0(960, 0);
    format0.On(0).Text(0, mtMarker, "Coda");
    // A format 0 file is refused and nothing is changed, which the snapshot comparison below
    // confirms.
    EXPECT_FALSE(seq.AppendFile(format0.Bytes()));
    EXPECT_EQ(snapshot(seq), before);
}

std::vector<int32_t> noteOnsOf(const TTrack& track) {
    std::vector<int32_t> times;
    for (const TTrackEvent* e : track)
        if (e->IsNoteOn()) times.push_back(e->Time);
    return times;
}

// The copied range is given as first measure, last measure, first track and last track. Measure 1
// of track 1 holds the note at 1920 with key 61.
TEST(PasteMeasures, InsertsReplacesAndMergesCopiedMeasures) {
    struct Case {
        TMidiSeq::TPasteMode mode;
        std::vector<int32_t> noteOns;
    };
    // Measure 1 (its note at 1920) copied onto measure 5.
    const std::vector<Case> cases = {
        {TMidiSeq::pmReplace, {0, 1920, 3840, 5760, 7680, 9600, 11520, 13440}},
        {TMidiSeq::pmInsert, {0, 1920, 3840, 5760, 7680, 9600, 11520, 13440, 15360}},
        {TMidiSeq::pmMerge, {0, 1920, 3840, 5760, 7680, 9600, 9600, 11520, 13440}},
    };
    for (const Case& c : cases) {
        // Labels each failure with the mode being tested, since all three cases run in one test.
        SCOPED_TRACE(c.mode);
        TMidiSeq seq;
        loadSong(seq);
        TMemoryClipboard clipboard;
        ASSERT_TRUE(CopyMeasures(seq, {1, 1, 1, 1}, clipboard));
        const Snapshot before = snapshot(seq);
        ASSERT_TRUE(seq.PasteMeasures(clipboard, c.mode, 5, 1));
        EXPECT_EQ(noteOnsOf(seq.Track(1)), c.noteOns);
        if (c.mode == TMidiSeq::pmReplace) {
            // The pasted note replaced measure 5's own (key 65) with the copied one (key 61).
            for (const TTrackEvent* e : seq.Track(1)) {
                if (e->IsNoteOn() && e->Time == 9600) {
                    EXPECT_EQ(e->Data1, 61);
                }
            }
        }
        seq.Undo();
        EXPECT_EQ(snapshot(seq), before);
    }
}

TEST(PasteMeasures, ANewTrackThatPlaysAfterTheOthersTakesTheCopiedSetup) {
    TSong song;
    song.On(1).Control(0, 7, 90).Note(0, 60, 480);
    TMidiSeq seq;
    song.LoadInto(seq);
    TMemoryClipboard clipboard;
    // Copies measure 0 of track 1, the volume 90 setup and the note from 0 to 480. Pasting at
    // measure 4 on track 2, beyond the last track, makes a new track.
    ASSERT_TRUE(CopyMeasures(seq, {0, 0, 1, 1}, clipboard));
    ASSERT_TRUE(seq.PasteMeasures(clipboard, TMidiSeq::pmMerge, 4, 2));
    const TTrack& pasted = seq.Track(2);
    // Its note at 7680 starts long after track 1's note ends at 480 on the same channel, so it is
    // classed as Delayed and keeps a setup of its own.
    EXPECT_EQ(pasted.TrackType, ttDelayed);
    ASSERT_NE(pasted.Setup.Get(7), nullptr);
    EXPECT_EQ(pasted.Setup.Get(7)->Data2, 90);
    EXPECT_EQ(pasted.FirstNoteTime(), 4 * 1920);
}

TEST(ArrangeSysEx, SpacesTheSystemExclusiveBeforeTheFirstNote) {
    TSong song;
    song.On(0).SysExAt(0, {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7});
    song.SysExAt(0, {0xF0, 0x43, 0x10, 0x4C, 0x02, 0x01, 0x00, 0x01, 0x00, 0xF7});
    song.SysExAt(2000, {0xF0, 0x43, 0x10, 0x4C, 0x02, 0x01, 0x20, 0x41, 0x00, 0xF7});
    song.On(1).Add(NoteOn(960, 0, 60));
    TMidiSeq seq;
    song.LoadInto(seq);
    const Snapshot before = snapshot(seq);
    const TSysExTrack& port = seq.SysExTrackOfPort(0);
    // The first note is at 960, so the two messages at 0 lie before it and are spaced apart, while
    // the one at 2000 is left alone.
    EXPECT_FALSE(seq.ArrangeSysEx(0));  // the reset stays first, at 0
    // The reset waits 200 ms (192 ticks at 120 BPM); the message after the first note stays.
    EXPECT_EQ(port[0]->Time, 0);
    // At 120 BPM a quarter lasts 500 ms, so 200 ms is 0.4 of a quarter, or 0.4 * 480 = 192 ticks.
    EXPECT_EQ(port[1]->Time, 192);
    EXPECT_EQ(port[2]->Time, 2000);
    seq.Undo();
    EXPECT_EQ(snapshot(seq), before);
}

TEST(PasteMeasures, RescalesACopyFromAnotherDivision) {
    TMidiSeq source;
    loadSong(source);  // 480 per quarter
    TMemoryClipboard clipboard;
    ASSERT_TRUE(CopyMeasures(source, {1, 1, 1, 1}, clipboard));
    TMidiSeq target;
    loadSong(target);
    // After the change a 4/4 measure in the target lasts 4 * 960 = 3840 ticks, so measure 2 starts
    // at 7680 and measure 3 at 11520.
    target.SetDivision(960);
    ASSERT_TRUE(target.PasteMeasures(clipboard, TMidiSeq::pmInsert, 2, 1));
    // One measure of 4/4 at 960 per quarter goes in at measure 2; the copied note keeps its
    // place in the measure.
    std::vector<int32_t> inserted;
    for (const TTrackEvent* e : target.Track(1))
        if (e->IsNote() && e->Time >= 7680 && e->Time < 11520) inserted.push_back(e->Time);
    // The copied note began its measure and lasted a quarter, so it runs from 7680 to 7680 + 960 =
    // 8640 at the new division.
    EXPECT_EQ(inserted, (std::vector<int32_t>{7680, 8640}));
    EXPECT_EQ(target.MetroTrack().MeasureStart(3), 11520);
}

TEST(ThinControls, DeletesTheChosenControlsAsOneCommand) {
    TMidiSeq seq;
    loadSong(seq);
    TTrack& track = seq.Track(1);
    const Snapshot before = snapshot(seq);
    // release() hands the raw events to the track through InsertSorted. The test keeps the
    // pointers only so it can name the events to thin.
    auto* swell1 = Control(100, 0, 11, 10).release();
    auto* swell2 = Control(200, 0, 11, 20).release();
    track.InsertSorted(swell1);
    track.InsertSorted(swell2);
    const Snapshot withSwells = snapshot(seq);
    // Both swells go in one command, so a single Undo brings back both.
    seq.ThinControls(track, {swell1, swell2});
    EXPECT_EQ(seq.UndoCaption(), "&Undo Thin Controls");  // the name is plural already
    EXPECT_EQ(snapshot(seq), before);
    seq.Undo();
    EXPECT_EQ(snapshot(seq), withSwells);
}

TEST(MoveSysEx, MovesSystemExclusiveToAnotherPortAndTrack) {
    TSong song;
    song.On(1).SysExAt(0, {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7}).Add(NoteOn(480, 0, 60));
    song.SysExAt(960, {0xF0, 0x43, 0x10, 0x4C, 0x02, 0x01, 0x00, 0x01, 0x00, 0xF7});
    song.On(2).Add(NoteOn(0, 1, 60));
    TMidiSeq seq;
    song.LoadInto(seq);
    const Snapshot before = snapshot(seq);
    // Only the message at 0 lies before port 0's first note at 480; the one at 960 does not count
    // as initial.
    const std::vector<TTrackEvent*> initial = seq.InitialSysEx(0);
    ASSERT_EQ(initial.size(), 1u);  // the reset before the first note of the port
    // Moves the message to port 1 and to track 2, where it becomes the first event.
    seq.MoveSysEx(initial, 1, 2);
    EXPECT_EQ(seq.UndoCaption(), "&Undo Move SysEx");
    EXPECT_EQ(seq.Track(2).IndexOf(initial[0]), 0);
    EXPECT_EQ(initial[0]->Port, 1);
    EXPECT_EQ(seq.Track(1).IndexOf(initial[0]), -1);
    // Without output devices every port number plays on port 0, whose list holds both, once.
    EXPECT_EQ(seq.SysExTrackOfPort(1).Count(), 2);
    seq.Undo();
    EXPECT_EQ(snapshot(seq), before);
    // Undo restores both the message's port and its place at the front of track 1.
    EXPECT_EQ(initial[0]->Port, 0);
    EXPECT_EQ(seq.Track(1).IndexOf(initial[0]), 0);
}

// Each move is held by the history for as long as it keeps the command (for undo, then for
// redo): nine moves of one message between two tracks must neither overflow its count of
// holders nor free it early.
TEST(MoveSysEx, AMessageMovedBackAndForthComesBackWhole) {
    TSong song;
    song.On(1).SysExAt(0, {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7}).Add(NoteOn(480, 0, 60));
    song.On(2).Add(NoteOn(0, 1, 60));
    TMidiSeq seq;
    song.LoadInto(seq);
    const Snapshot before = snapshot(seq);
    // .at(0) throws if the list is empty, so the test stops rather than reading past its end.
    TTrackEvent* reset = seq.InitialSysEx(0).at(0);
    const int holders = reset->RefCount();
    constexpr int kMoves = 9;  // the history keeps ten commands
    for (int i = 0; i < kMoves; ++i)
        seq.MoveSysEx({reset}, -1, i % 2 == 0 ? 2 : 1);
    // Every command in the history holds the message once, adding one holder per move.
    EXPECT_EQ(reset->RefCount(), holders + kMoves);
    EXPECT_FALSE(reset->IsSelected());
    for (int i = 0; i < kMoves; ++i)
        seq.Undo();
    EXPECT_EQ(snapshot(seq), before);
    // Undone commands stay in the history for redo, so undoing releases no holder.
    EXPECT_EQ(reset->RefCount(), holders + kMoves);
    seq.ClearUndo();
    // Clearing the history drops every command's hold, so only the holders from before the moves
    // remain.
    EXPECT_EQ(reset->RefCount(), holders);
}

TEST(PasteMeasures, ListsBeyondTheLastTrackBecomeNewTracks) {
    TMidiSeq seq;
    loadSong(seq);
    TMemoryClipboard clipboard;
    // An empty clipboard has nothing to paste, so the call fails and changes nothing.
    EXPECT_FALSE(seq.PasteMeasures(clipboard, TMidiSeq::pmMerge, 0, 1));  // nothing to paste
    ASSERT_TRUE(CopyMeasures(seq, {0, 1, 1, 1}, clipboard));
    // The copy covered track 1 only, so pasting onto the conductor, track 0, has nothing to put
    // there.
    EXPECT_FALSE(seq.PasteMeasures(clipboard, TMidiSeq::pmMerge, 0, 0));  // no conductor data
    // Measures 0 and 1 of track 1 are pasted at measure 2 on track 2, one past the last track,
    // which creates it.
    ASSERT_TRUE(seq.PasteMeasures(clipboard, TMidiSeq::pmMerge, 2, 2));
    ASSERT_EQ(seq.TrackCount(), 3);
    EXPECT_EQ(noteOnsOf(seq.Track(2)), (std::vector<int32_t>{3840, 5760}));
    // It shares track 1's channel while track 1 plays (Reflected): it takes no setup of its
    // own and plays with track 1's.
    EXPECT_EQ(seq.Track(2).TrackType, ttReflected);
    EXPECT_EQ(seq.Track(2).Setup.Get(7), nullptr);
    // With no setup of its own, the setup value is read from track 1, which holds volume 100 from
    // loadSong.
    EXPECT_EQ(seq.GetSetupValue(seq.Track(2), 7), 100);
    seq.Undo();
    EXPECT_EQ(seq.TrackCount(), 2);
}

// A port directory with exactly two ports and no reset message for either, so that port 1 is a
// real port here.
class TwoPorts final : public TPortDirectory {
public:
    int PortCount() const override { return 2; }
    std::string PortDisplayName(int port) const override { return port ? "Synth B" : "Synth A"; }
    const TSysExEvent* PortResetMessage(int) const override { return nullptr; }
};

TEST(PasteMeasures, ANewTrackPlaysOnThePortOfTheCopiedTrack) {
    TwoPorts ports;
    TMidiEnvironment env;
    env.Ports = &ports;
    TMidiSeq seq(env);
    TSong song;
    song.On(1).Port(0, 1);
    for (int m = 0; m < 4; ++m)
        song.Note(m * 1920, 60 + m, 480);
    song.LoadInto(seq);
    ASSERT_EQ(seq.Track(1).Port, 1);
    TMemoryClipboard clipboard;
    // Measures 2 and 3 hold the notes at 3840 and 5760; pasting at measure 0 moves them to 0 and
    // 1920.
    ASSERT_TRUE(CopyMeasures(seq, {2, 3, 1, 1}, clipboard));  // a range that does not start at 0
    ASSERT_TRUE(seq.PasteMeasures(clipboard, TMidiSeq::pmMerge, 0, 2));
    ASSERT_EQ(seq.TrackCount(), 3);
    EXPECT_EQ(seq.Track(2).Port, 1);
    EXPECT_EQ(noteOnsOf(seq.Track(2)), (std::vector<int32_t>{0, 1920}));
}

TEST(RemoveMeasures, TheConductorKeepsItsNameAndCopyright) {
    TMidiSeq seq;
    TSong song;
    song.On(0).Name("Song").Text(0, mtCopyright, "(c) us").Text(0, mtMarker, "Intro");
    song.Text(1920, mtMarker, "Verse");
    song.On(1).Note(0, 60, 480).Note(1920, 62, 480);
    song.LoadInto(seq);
    seq.RemoveMeasures(0, 1);
    std::vector<std::string> texts;
    for (const TTrackEvent* e : seq.Conductor())
        if (const auto* text = dynamic_cast<const TStringEvent*>(e))
            texts.push_back(std::to_string(e->Time) + " " + text->Text);
    EXPECT_EQ(texts, (std::vector<std::string>{"0 Song", "0 (c) us", "0 Verse"}));
    EXPECT_EQ(seq.Conductor().Name, "Song");
    EXPECT_EQ(seq.Conductor().Copyright, "(c) us");
}

TEST(RemoveMeasures, WithToleranceATempoJustBeforeTheRangeGoesWithItButANoteStays) {
    for (const bool tolerance : {false, true}) {
        SCOPED_TRACE(tolerance);
        TMidiSeq seq;
        // The tolerance applies only when FineGridEnabled is set, and measure 1 runs from 1920 to
        // 3840.
        TSong song;  // 480 per quarter: the tolerance is 30 ticks
        song.On(0).Tempo(0, 120).Tempo(1910, 60).Tempo(3840, 90);
        song.On(1).Note(0, 60, 480).Note(1910, 62, 10).Note(3840, 64, 480);
        song.LoadInto(seq);
        seq.FineGridEnabled = tolerance;
        seq.RemoveMeasures(1, 1);
        std::vector<std::pair<int32_t, uint32_t>> tempos;
        for (const TTrackEvent* e : seq.TempoTrack())
            tempos.emplace_back(e->Time,
                                static_cast<const TTempoEvent*>(e)->MicrosecondsPerQuarter());
        // The tempo at 3840 moves to 1920, and 666667 is 90 BPM rounded. Only without the
        // tolerance does the 60 BPM change (1000000) at 1910 survive.
        const std::vector<std::pair<int32_t, uint32_t>> expected =
            tolerance ? std::vector<std::pair<int32_t, uint32_t>>{{0, 500000}, {1920, 666667}}
                      : std::vector<std::pair<int32_t, uint32_t>>{
                            {0, 500000}, {1910, 1000000}, {1920, 666667}};
        EXPECT_EQ(tempos, expected);
        // In both passes the note at 1910 stays, since the tolerance takes only tempos, and the
        // note at 3840 moves to 1920.
        EXPECT_EQ(noteOnsOf(seq.Track(1)), (std::vector<int32_t>{0, 1910, 1920}));
    }
}

}  // namespace
}  // namespace cadenzo
