// The note editor's edits, as operations of the sequence: notes move with their rings, drags
// undo in one step back to the exact song, new notes end as the settings say, pastes transpose
// and snap, and out-of-range edits are refused or clamped.

#include <gtest/gtest.h>

#include <functional>

#include "core/Errors.h"
#include "core/Snap.h"

#include "core/ControlLists.h"
#include "platform/Clipboard.h"
#include "seq/ClipboardFormats.h"
#include "seq/MidiSeq.h"
#include "tests/seq/ChangeLog.h"
#include "tests/seq/EventBrief.h"
#include "tests/seq/Song.h"

namespace cadenzo {
namespace {

using namespace test;
using Lines = std::vector<std::string>;

// Collects the brief text of each channel message in list order, leaving out the end-of-track
// event and any non-channel event, so that comparisons see only what a note or control edit can
// change.
Lines briefs(const TEventList& list) {
    Lines lines;
    for (const TTrackEvent* e : list)
        if (!e->IsEndOfTrack() && e->IsChannelMessage()) lines.push_back(brief(*e));
    return lines;
}

// Returns the note-ons in track order. The tests pick notes by index into this list, so an index
// counts notes by where they sit in the track.
std::vector<TTrackEvent*> noteOns(const TTrack& track) {
    std::vector<TTrackEvent*> ons;
    for (TTrackEvent* e : track)
        if (e->IsNoteOn()) ons.push_back(e);
    return ons;
}

// Turns on portamento-control and pitch-wheel association in the environment, so that those events
// join a note's ring and move with the note.
TMidiEnvironment associating() {
    TMidiEnvironment env;
    env.AssociatePortamentoControl = true;
    env.AssociatePitchWheel = true;
    return env;
}

// A note's key pressure and the portamento control tied to it move with it; a controller value
// that the move pushes beyond 127 becomes 0.
TEST(NoteEdits, AMoveTakesTheWholeRingAcrossRows) {
    const TMidiEnvironment env = associating();
    TMidiSeq seq(env);
    TSong song;
    song.On(1).Control(0, 84, 60).Add(NoteOn(0, 0, 60)).Add(KeyPressure(120, 0, 60, 50));
    song.Add(NoteOff(480, 0, 60)).Control(960, 84, 127).Note(960, 70, 240);
    song.LoadInto(seq);
    TTrack& track = seq.Track(1);
    TChangeLog log(seq);

    ASSERT_TRUE(seq.MoveNotes(track, noteOns(track), 2, 240));
    // The ring moves by 240 ticks and 2 keys. The first control's value follows its key from 60 to
    // 62 (3E). The second control's 127 plus 2 would be 129, which comes out as 00. Note 70 (46)
    // becomes 72 (48).
    EXPECT_EQ(briefs(track), (Lines{"240 B0 54 3E", "240 90 3E 64", "360 A0 3E 32", "720 80 3E 40",
                                    "1200 B0 54 00", "1200 90 48 64", "1440 80 48 40"}));
    EXPECT_EQ(seq.UndoCaption(), "&Undo Note Moves");
    // The whole move reports one change, and that change is in the notes category.
    EXPECT_EQ(log.Changes.size(), 1u);
    EXPECT_TRUE(log.Changes.back().Has(catNotes));
}

TEST(NoteEdits, AMoveThatWouldLeaveTheKeysOrTimeIsRefused) {
    struct TCase {
        int note;
        int32_t at;
        int noteOffset;
        int32_t tickOffset;
    };
    // Each case has one note that cannot move: key 127 up one, key 0 down one, or tick 100 back
    // 101 to -1. The second note at 1000 could move, yet the whole call is refused, the track is
    // left alone and no undo step is made.
    for (const TCase c : {TCase{127, 0, 1, 0}, TCase{0, 0, -1, 0}, TCase{60, 100, 0, -101}}) {
        SCOPED_TRACE(c.note);
        TMidiSeq seq;
        TSong song;
        song.On(1).Note(c.at, c.note, 480).Note(1000, 64, 10);
        song.LoadInto(seq);
        TTrack& track = seq.Track(1);
        const Lines before = briefs(track);
        EXPECT_FALSE(seq.MoveNotes(track, noteOns(track), c.noteOffset, c.tickOffset));
        EXPECT_EQ(briefs(track), before);
        EXPECT_EQ(seq.UndoCount(), 0);
    }
}

// However many steps a drag took, one Undo gives back the song event for event, including
// the order of events that share a tick.
TEST(NoteEdits, OneUndoPutsADragBackExactly) {
    for (const TUndoKind kind : {ukNoteMove, ukDurationChange}) {
        SCOPED_TRACE(int{kind});
        TMidiSeq seq;
        TSong song;
        song.On(1).Control(0, 7, 100).Add(NoteOn(0, 0, 60)).Add(NoteOn(0, 0, 64));
        song.Add(NoteOn(480, 0, 67)).Add(KeyPressure(480, 0, 67, 20)).Control(480, 10, 64);
        song.Add(NoteOff(480, 0, 60)).Add(NoteOff(480, 0, 64)).Add(NoteOn(960, 0, 60));
        song.Add(NoteOff(960, 0, 67)).Add(NoteOff(1200, 0, 60));
        song.LoadInto(seq);
        TTrack& track = seq.Track(1);
        // These are the event pointers, not copies. The final check proves that undo restores the
        // same objects in the same order, including the order of events that share tick 0 or tick
        // 480.
        std::vector<TTrackEvent*> order(track.begin(), track.end());
        const Lines before = briefs(track);
        // The drag takes the second and third note-ons, key 64 at tick 0 and key 67 at tick 480.
        const std::vector<TTrackEvent*> dragged = {noteOns(track)[1], noteOns(track)[2]};

        TCommandHold drag = seq.BeginEventChange(track, kind, dragged, true);
        ASSERT_TRUE(drag);
        if (kind == ukNoteMove) {
            // Summed over the three steps, the drag is -2 keys and +960 ticks. Whatever the steps
            // add up to, the single undo below must restore the song.
            EXPECT_TRUE(seq.MoveNotes(track, dragged, 1, 240));
            EXPECT_TRUE(seq.MoveNotes(track, dragged, 2, -240));
            EXPECT_TRUE(seq.MoveNotes(track, dragged, -5, 960));
        } else {
            seq.SetNoteLengths(track, dragged, 1000);
            seq.SetNoteLengths(track, dragged, 10);
        }
        drag.Release();
        EXPECT_NE(briefs(track), before);
        // However many steps the drag took, the hold groups them into one undo step.
        EXPECT_EQ(seq.UndoCount(), 1);
        seq.Undo();
        EXPECT_EQ(briefs(track), before);
        EXPECT_EQ(std::vector<TTrackEvent*>(track.begin(), track.end()), order);
    }
}

// A drag that changes nothing (held and let go, or refused at every step) leaves no step in
// the history.
TEST(NoteEdits, ADragThatChangesNothingLeavesNoUndoStep) {
    TMidiSeq seq;
    TSong song;
    song.On(1).Note(0, 60, 480).Control(240, 7, 100);
    song.LoadInto(seq);
    TTrack& track = seq.Track(1);
    // This list mixes a note-on, a control and a note-off, which is why each move below is
    // refused.
    std::vector<TTrackEvent*> mixed(track.begin(), track.end());
    for (const TUndoKind kind : {ukNoteMove, ukDurationChange, ukOnVelocityChange}) {
        SCOPED_TRACE(int{kind});
        TCommandHold drag = seq.BeginEventChange(track, kind, mixed, true);
        ASSERT_TRUE(drag);
        EXPECT_FALSE(seq.MoveNotes(track, mixed, 1, 0));  // a controller is not a note
        drag.Release();
        EXPECT_EQ(seq.UndoCount(), 0);
        // With the history empty, the caption carries no edit name.
        EXPECT_EQ(seq.UndoCaption(), "&Undo");
    }
}

// Moves on the grid carry events past others that stay: the track must come out sorted, save
// as it shows, read back the same, and stay sorted through undo.
TEST(NoteEdits, SnappedMovesOfEveryKindKeepTheTrackInOrderThroughSaveAndUndo) {
    struct TCase {
        const char* name;
        std::function<void(TMidiSeq&, TTrack&)> move;
    };
    // Picks note-ons by their index in track order. The song below has note-on keys 60, 62, 64,
    // 65, 67 and 69 at ticks 0, 100, 250, 480, 1010 and 1450.
    const auto selectedOns = [](TTrack& track, std::initializer_list<int> which) {
        std::vector<TTrackEvent*> ons;
        for (int i : which)
            ons.push_back(noteOns(track)[static_cast<size_t>(i)]);
        return ons;
    };
    const TCase cases[] = {
        {"a short note one beat right, past the notes after it",
         [&](TMidiSeq& seq, TTrack& track) {
             ASSERT_TRUE(seq.MoveNotes(track, selectedOns(track, {0}), 0, 480));
         }},
        {"a drag right, then back left past its own start",
         [&](TMidiSeq& seq, TTrack& track) {
             const auto dragged = selectedOns(track, {0});
             TCommandHold drag = seq.BeginEventChange(track, ukNoteMove, dragged, true);
             ASSERT_TRUE(drag);
             EXPECT_TRUE(seq.MoveNotes(track, dragged, 0, 240));
             EXPECT_TRUE(seq.MoveNotes(track, dragged, 2, 720));
             EXPECT_TRUE(seq.MoveNotes(track, dragged, -1, -480));
             drag.Release();
         }},
        {"two notes left over the notes before them",
         [&](TMidiSeq& seq, TTrack& track) {
             // Indices 4 and 5 move from 1010 and 1450 to 50 and 490, past the notes at 100, 250
             // and 480.
             ASSERT_TRUE(seq.MoveNotes(track, selectedOns(track, {4, 5}), 0, -960));
         }},
        {"every note at once, one measure right",
         [&](TMidiSeq& seq, TTrack& track) {
             ASSERT_TRUE(seq.MoveNotes(track, noteOns(track), 0, 1920));
         }},
        {"a note with its key pressure two beats right",
         [&](TMidiSeq& seq, TTrack& track) {
             // Index 1 is key 62 at tick 100, whose key pressure at 130 must travel with it.
             ASSERT_TRUE(seq.MoveNotes(track, selectedOns(track, {1}), 1, 960));
         }},
        {"controls dragged past other controls",
         [&](TMidiSeq& seq, TTrack& track) {
             std::vector<TTrackEvent*> volumes;
             for (TTrackEvent* e : track)
                 if ((e->Status & 0xF0) == 0xB0 && e->Data1 == 7) volumes.push_back(e);
             TCommandHold drag = seq.BeginEventChange(track, ukControlTime, volumes, false);
             ASSERT_TRUE(drag);
             EXPECT_TRUE(seq.MoveControls(track, volumes, 0, 720));
             EXPECT_TRUE(seq.MoveControls(track, volumes, 0, 480));
             drag.Release();
         }},
        {"quantized starts and ends",
         [&](TMidiSeq& seq, TTrack& track) {
             TSnap snap;
             snap.Enabled = true;
             EXPECT_GT(seq.QuantizeNotes(track, snap, 100, true), 0);
         }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        TMidiSeq seq;
        TSong song;
        song.On(1).Control(0, 7, 100).Add(NoteOn(0, 0, 60)).Add(NoteOn(100, 0, 62));
        song.Add(NoteOff(120, 0, 60)).Add(KeyPressure(130, 0, 62, 40)).Add(NoteOff(200, 0, 62));
        song.Control(240, 7, 90).Add(NoteOn(250, 0, 64)).Control(300, 10, 20);
        song.Add(NoteOff(310, 0, 64)).Add(NoteOn(480, 0, 65)).Control(500, 7, 80);
        song.Add(NoteOff(580, 0, 65));
        song.Note(1010, 67, 30).Add(NoteOn(1450, 0, 69)).Bend(1500, 9000);
        song.Add(NoteOff(2150, 0, 69));
        song.LoadInto(seq);
        TTrack& track = seq.Track(1);

        c.move(seq, track);
        // CheckOrder returns nothing when the track is sorted. The string labels any report it
        // does return.
        ASSERT_EQ(track.CheckOrder("after the move"), std::nullopt);
        // Saving and loading again must give the same events and the same bytes. The writer throws
        // on a track out of order, so a bad sort would show up here too.
        const std::vector<uint8_t> saved = seq.SaveBytes();
        TMidiSeq again;
        ASSERT_TRUE(again.LoadBytes(saved)) << again.LastLoadError;
        EXPECT_EQ(briefs(again.Track(1)), briefs(track));
        EXPECT_EQ(again.SaveBytes(), saved);

        // Undoes every step, so that each reverse edit must also leave the track sorted.
        while (seq.UndoCount() > 0)
            seq.Undo();
        EXPECT_EQ(track.CheckOrder("after undo"), std::nullopt);
        EXPECT_NO_THROW(seq.SaveBytes());
    }
}

// A list out of order is a fault of the program: the writer refuses it rather than write a
// negative delta that no reader takes back.
TEST(NoteEdits, TheWriterRefusesATrackOutOfOrder) {
    TMidiSeq seq;
    TSong song;
    song.On(1).Note(0, 60, 120).Note(480, 62, 120);
    song.LoadInto(seq);
    TTrack& track = seq.Track(1);
    // The first event now lies after later events at 120 and 480.
    track[0]->Time = 600;  // what a faulty edit would leave behind
    EXPECT_THROW(seq.SaveBytes(), EMidiWriteError);
}

TEST(NoteEdits, ANewNoteEndsAsTheSettingsSayAndIsTheOnlySelection) {
    struct TCase {
        TMidiSeq::TNoteOffStyle style;
        const char* off;
    };
    // With the first field true, the end is a real note-off (83) carrying release velocity 30
    // (1E). With it false, the end is a note-on (93) with velocity 0.
    for (const TCase c : {TCase{{true, 30}, "720 83 3C 1E"}, TCase{{false, 30}, "720 93 3C 00"}}) {
        SCOPED_TRACE(c.off);
        TMidiSeq seq;
        TSong song;
        song.On(1).Channel(3).Note(0, 62, 120);
        song.LoadInto(seq);
        TTrack& track = seq.Track(1);
        // Row 62 is selected first, so the check below shows that the new note replaces that
        // selection instead of adding to it.
        seq.SelectRow(track, 62, false);
        // The new note starts at 240 and ends at 720, on key 60 (3C) with velocity 90 (5A), on the
        // track's channel 3.
        TTrackEvent* on = seq.CreateNote(track, 240, 720, 60, 90, c.style);
        ASSERT_NE(on, nullptr);
        EXPECT_EQ(briefs(track), (Lines{"0 93 3E 64", "120 83 3E 40", "240 93 3C 5A", c.off}));
        EXPECT_EQ(seq.SelectedEvents(track), std::vector<TTrackEvent*>{on});
        EXPECT_EQ(track.SelectedCount, 1);
        EXPECT_EQ(seq.UndoCaption(), "&Undo Create Note");
        seq.Undo();
        EXPECT_EQ(briefs(track), (Lines{"0 93 3E 64", "120 83 3E 40"}));
    }
}

TEST(NoteEdits, CreatingANoteRefusesBadArguments) {
    TMidiSeq seq;
    TSong song;
    song.On(1).Note(0, 62, 120);
    song.LoadInto(seq);
    TTrack& track = seq.Track(1);
    // The four calls are refused for, in turn: key 128, velocity 0, end 9 before start 10, and
    // start -1. None of them leaves an undo step or an event.
    EXPECT_EQ(seq.CreateNote(track, 0, 10, 128, 64, {}), nullptr);
    EXPECT_EQ(seq.CreateNote(track, 0, 10, 60, 0, {}), nullptr);
    EXPECT_EQ(seq.CreateNote(track, 10, 9, 60, 64, {}), nullptr);
    EXPECT_EQ(seq.CreateNote(track, -1, 9, 60, 64, {}), nullptr);
    EXPECT_EQ(seq.UndoCount(), 0);
    EXPECT_EQ(briefs(track).size(), 2u);
}

// The clipboard's highest note lands on the caret row; the pitch bend tied to a note keeps its
// value; with snapping the block keeps its place within the grid; notes pushed past the keys
// wrap around.
TEST(NoteEdits, PasteTransposesToTheCaretRowAndSnaps) {
    const TMidiEnvironment env = associating();
    struct TCase {
        bool snap;
        int caretNote;
        Lines expected;
    };
    const TCase cases[] = {
        {false,
         72,
         {"1000 95 44 64", "1100 E5 00 50", "1240 85 44 40", "1240 95 48 64", "1480 85 48 40"}},
        {true,
         72,
         {"1080 95 44 64", "1180 E5 00 50", "1320 85 44 40", "1320 95 48 64", "1560 85 48 40"}},
        {false,
         2,
         {"1000 95 7E 64", "1100 E5 00 50", "1240 85 7E 40", "1240 95 02 64", "1480 85 02 40"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.caretNote + 1000 * c.snap);
        TMidiSeq seq(env);
        TSong song;
        // The bend value 10240 is 2800 hex, sent as the 7-bit pair 00 and 50.
        song.On(1).Add(NoteOn(2040, 0, 60)).Bend(2140, 10240).Add(NoteOff(2280, 0, 60));
        song.Note(2280, 64, 240);
        song.On(2).Channel(5).Note(0, 40, 10);
        song.LoadInto(seq);
        TTrack& source = seq.Track(1);
        TEventLists lists(env);
        // The copy takes the bend only because these rings tie it to key 60.
        BuildNoteLists(source, lists);  // the note editor's rings: the bend joins the note
        seq.SelectOnly(source, noteOns(source));
        TMemoryClipboard clipboard;
        ASSERT_TRUE(CopyNotes(seq, source, clipboard));

        TTrack& target = seq.Track(2);
        TSnap snap;
        snap.Enabled = c.snap;
        // The highest copied key is 64 and the caret row is 72, so keys shift by +8: 60 becomes 68
        // (44) and 64 becomes 72 (48). The first start, 2040, lands at 1000, and later events keep
        // their distance from it. For example, the bend at 2140 lands at 1100.
        const auto pasted = seq.PasteNotes(target, clipboard, {1000, &snap, 1, c.caretNote});
        ASSERT_EQ(pasted.size(), 2u);
        Lines lines = briefs(target);
        // The target track's own note at tick 0 supplies the first two lines.
        lines.erase(lines.begin(), lines.begin() + 2);  // the track's own note
        EXPECT_EQ(lines, c.expected);
        EXPECT_EQ(seq.SelectedEvents(target), pasted);
        EXPECT_EQ(seq.UndoCaption(), "&Undo Pastes");
    }
}

TEST(NoteEdits, LengthsAndVelocitiesAreClamped) {
    TMidiSeq seq;
    TSong song;
    song.On(1).Note(100, 60, 50).Note(200, 62, 50);
    song.LoadInto(seq);
    TTrack& track = seq.Track(1);
    const auto ons = noteOns(track);
    // A note keeps one tick: a note-off at its note-on's tick would sort before it.
    seq.SetNoteLengths(track, ons, -50);
    ASSERT_NE(ons[0]->Partner(), nullptr);
    ASSERT_NE(ons[1]->Partner(), nullptr);
    EXPECT_EQ(ons[0]->Partner()->Time, 101);
    EXPECT_EQ(ons[1]->Partner()->Time, 201);
    // Velocities are clamped to the range 1 to 127: 300 gives 127 and -3 gives 1.
    seq.SetNoteVelocities(track, ons, 300);
    EXPECT_EQ(ons[0]->Data2, 127);
    seq.SetNoteVelocities(track, {ons[1]}, -3);
    EXPECT_EQ(ons[1]->Data2, 1);

    seq.SetSelected(track, ons[0], true);
    // Only ons[0] is selected, so one note changes and the call returns 1. The undo below reverts
    // just this last step, back to 127.
    EXPECT_EQ(seq.SetSelectedVelocity(track, 64), 1);
    EXPECT_EQ(ons[0]->Data2, 64);
    EXPECT_EQ(ons[1]->Data2, 1);
    EXPECT_EQ(seq.UndoCaption(), "&Undo On Velocity Change");
    seq.Undo();
    EXPECT_EQ(ons[0]->Data2, 127);
}

TEST(NoteEdits, QuantizeMovesStartsTowardsTheGridByTheStrength) {
    struct TCase {
        int strength;
        bool ends;
        bool onlySecond;
        Lines expected;
    };
    const TCase cases[] = {
        {100,
         false,
         false,
         {"0 90 3C 64", "60 A0 3C 14", "200 80 3C 40", "480 90 3E 64", "580 80 3E 40"}},
        {50,
         false,
         false,
         {"65 90 3C 64", "125 A0 3C 14", "265 80 3C 40", "490 90 3E 64", "590 80 3E 40"}},
        {100,
         true,
         false,
         {"0 90 3C 64", "60 A0 3C 14", "480 80 3C 40", "480 90 3E 64", "960 80 3E 40"}},
        {100,
         false,
         true,
         {"130 90 3C 64", "190 A0 3C 14", "330 80 3C 40", "480 90 3E 64", "580 80 3E 40"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.strength + 1000 * c.ends + 10000 * c.onlySecond);
        TMidiSeq seq;
        TSong song;
        song.On(1).Add(NoteOn(130, 0, 60)).Add(KeyPressure(190, 0, 60, 20));
        song.Add(NoteOff(330, 0, 60)).Note(500, 62, 100);
        song.LoadInto(seq);
        TTrack& track = seq.Track(1);
        const Lines before = briefs(track);
        if (c.onlySecond) seq.SetSelected(track, noteOns(track)[1], true);
        TSnap snap;  // quarter notes, not enabled: quantizing snaps all the same
        // With nothing selected every note is quantized. With one note selected only that note is
        // quantized. The return value is the count.
        EXPECT_EQ(seq.QuantizeNotes(track, snap, c.strength, c.ends), c.onlySecond ? 1 : 2);
        Lines lines = briefs(track);
        // Compares lines by their tick alone, because quantizing can change the order of events
        // within the list.
        std::sort(lines.begin(), lines.end(), [](const std::string& a, const std::string& b) {
            return std::stoi(a) < std::stoi(b);
        });
        EXPECT_EQ(lines, c.expected);
        seq.Undo();
        EXPECT_EQ(briefs(track), before);
    }
}

TEST(NoteEdits, TransposingIsRefusedAtTheEdgesAndTakesOneStepPerCall) {
    TMidiSeq seq;
    TSong song;
    song.On(1).Add(NoteOn(0, 0, 120)).Add(NoteOn(0, 0, 126)).Add(NoteOff(100, 0, 120));
    song.Add(NoteOff(100, 0, 126)).Note(200, 10, 100);
    song.LoadInto(seq);
    TTrack& track = seq.Track(1);
    EXPECT_FALSE(seq.TransposeNotes(track, 1));  // nothing selected
    seq.SelectOnly(track, {noteOns(track)[0], noteOns(track)[1]});
    // A shift of +12 would take key 126 to 138, so the call is refused for both notes and no step
    // is recorded.
    EXPECT_FALSE(seq.TransposeNotes(track, 12));
    EXPECT_EQ(seq.UndoCount(), 0);
    EXPECT_TRUE(seq.TransposeNotes(track, 1));
    // Keys 120 and 126 go to 121 and 127 and then to 109 (6D) and 115 (73). The unselected key 10
    // stays where it is. Each call is its own undo step.
    EXPECT_TRUE(seq.TransposeNotes(track, -12));
    EXPECT_EQ(seq.UndoCount(), 2);
    EXPECT_EQ(briefs(track), (Lines{"0 90 6D 64", "0 90 73 64", "100 80 6D 40", "100 80 73 40",
                                    "200 90 0A 64", "300 80 0A 40"}));
}

TEST(NoteEdits, CutTakesTheNotesWithTheirRingsAndUndoBringsThemBack) {
    TMidiSeq seq;
    TSong song;
    song.On(1).Add(NoteOn(0, 0, 60)).Add(KeyPressure(50, 0, 60, 9)).Add(NoteOff(100, 0, 60));
    song.Note(200, 62, 100);
    song.LoadInto(seq);
    TTrack& track = seq.Track(1);
    const Lines before = briefs(track);
    seq.SelectOnly(track, {noteOns(track)[0]});
    TMemoryClipboard clipboard;
    // Passing a clipboard makes the delete a cut. The key pressure at tick 50 leaves with its
    // note, and the call returns the one note removed.
    EXPECT_EQ(seq.DeleteNotes(track, {noteOns(track)[0]}, &clipboard), 1);
    EXPECT_EQ(briefs(track), (Lines{"200 90 3E 64", "300 80 3E 40"}));
    EXPECT_EQ(seq.UndoCaption(), "&Undo Cut");
    EXPECT_TRUE(clipboard.HasFormat(NoteFormat));
    seq.Undo();
    EXPECT_EQ(briefs(track), before);
}

}  // namespace
}  // namespace cadenzo
