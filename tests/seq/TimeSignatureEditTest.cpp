/*
 * Exercises the sequence's conductor edits on time signatures: repairing measures that were cut
 * short, setting a signature over a range of measures, removing a span of conductor time, and
 * changing the division. load writes a two-track file in memory, a conductor holding the given
 * signatures, tempos and markers and a piano track of forty eighth notes, one on each quarter, and
 * loads it through LoadBytes, so every song starts with an empty undo history. The string helpers
 * render the conductor and the metronome as "tick n/d" lists. Each edit is checked for its effect,
 * for a single undo entry, and for a full undo back to where it started.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

#include "core/MidiFile.h"
#include "seq/MidiSeq.h"
#include "tests/core/EventBuilders.h"

namespace cadenzo {
namespace {

using namespace test;

// Tick, numerator and denominator of one signature to write into the conductor.
struct TSig {
    int32_t Tick;
    int Numerator;
    int Denominator;
};

// One tempo change given as microseconds per quarter.
struct TTempoMark {
    int32_t Tick;
    uint32_t MicrosecondsPerQuarter;
};

// A song of two tracks: the conductor with the signatures, tempos and markers given, and a
// piano playing an eighth note on every quarter of the first forty.
void load(TMidiSeq& seq, int division, const std::vector<TSig>& signatures,
          const std::vector<TTempoMark>& tempos = {}, const std::vector<int32_t>& markers = {}) {
    TMidiFile file;
    file.Division = static_cast<uint16_t>(division);
    for (int i = 0; i < 2; ++i)
        file.Tracks.push_back(std::make_unique<TCountedEventList>());
    TCountedEventList& conductor = *file.Tracks[0];
    // InsertSorted puts signatures, tempos and markers in tick order, so the vectors passed in
    // need not be sorted.
    for (const TSig& s : signatures) {
        auto* e = new TMetroEvent();
        e->Time = s.Tick;
        e->SetNumerator(s.Numerator);
        e->SetDenominator(s.Denominator);
        conductor.InsertSorted(e);
    }
    for (const TTempoMark& t : tempos)
        conductor.InsertSorted(Tempo(t.Tick, t.MicrosecondsPerQuarter).release());
    for (int32_t tick : markers)
        conductor.InsertSorted(new TStringEvent(mtMarker, "Mark", tick));
    TCountedEventList& piano = *file.Tracks[1];
    // The name comes first, so piano[0] is the name and the note events start at index 1; the
    // division test relies on this.
    piano.Append(new TStringEvent(mtTrackName, "Piano"));
    for (int quarter = 0; quarter < 40; ++quarter) {
        piano.Append(NoteOn(quarter * division, 0, 60).release());
        // Each note ends half a division after its start, an eighth note at any division.
        piano.Append(NoteOff(quarter * division + division / 2, 0, 60).release());
    }
    // A failed ASSERT inside a helper returns from load only; the calling test goes on with an
    // unloaded sequence.
    ASSERT_TRUE(seq.LoadBytes(file.Write())) << seq.LastLoadError;
}

std::string signatureText(const TTrackEvent* e) {
    // The cast assumes a TMetroEvent; callers filter by catTimeSignature or iterate the metronome
    // track.
    return std::to_string(e->Time) + " " + static_cast<const TMetroEvent*>(e)->EditText();
}

// The conductor track's time signatures as "tick n/d".
std::vector<std::string> conductorSignatures(const TMidiSeq& seq) {
    std::vector<std::string> result;
    for (const TTrackEvent* e : seq.Conductor())
        if (e->Category() == catTimeSignature) result.push_back(signatureText(e));
    return result;
}

// The metronome track as "tick n/d @measure", the default marked.
std::vector<std::string> metronome(const TMidiSeq& seq) {
    std::vector<std::string> result;
    // The metronome can hold a default entry that is not in the conductor, so the list marks it "
    // default".
    for (const TTrackEvent* e : seq.MetroTrack()) {
        result.push_back(signatureText(e) + " @" +
                         std::to_string(static_cast<const TMetroEvent*>(e)->StartMeasure) +
                         (seq.MetroTrack().IsDefault(e) ? " default" : ""));
    }
    return result;
}

std::vector<std::string> tempos(const TMidiSeq& seq) {
    std::vector<std::string> result;
    for (const TTrackEvent* e : seq.Conductor())
        if (e->Category() == catTempo)
            result.push_back(
                std::to_string(e->Time) + " " +
                std::to_string(static_cast<const TTempoEvent*>(e)->MicrosecondsPerQuarter()));
    return result;
}

// End-of-track events are left out so that comparisons cover only real events.
std::vector<int32_t> ticksOf(const TTrack& track) {
    std::vector<int32_t> ticks;
    for (const TTrackEvent* e : track)
        if (!e->IsEndOfTrack()) ticks.push_back(e->Time);
    return ticks;
}

// How many events of the track are not among the events it held before.
int eventsCreated(const std::vector<const TTrackEvent*>& before, const TTrack& track) {
    int count = 0;
    for (const TTrackEvent* e : track)
        count += !e->IsEndOfTrack() && std::find(before.begin(), before.end(), e) == before.end();
    return count;
}

std::vector<const TTrackEvent*> eventsOf(const TTrack& track) {
    return {track.begin(), track.end()};
}

// --- repairing ----------------------------------------------------------------------------

struct TRepairCase {
    const char* Name;
    int Division;
    std::vector<TSig> Before;
    // After is left empty where Changed is false, since the test then expects Before's list.
    std::vector<std::string> After;  // the conductor's signatures; Before's when nothing changes
    bool Changed;
};

TEST(TimeSignatureRepair, FitsShortMeasuresOrLeavesThoseNoNoteValueFits) {
    const std::vector<TRepairCase> cases = {
        {"one and a half beats of 4/4 at 96",
         96,
         {{0, 4, 4}, {144, 3, 4}},
         {"0 3/8", "144 3/4"},
         true},
        {"4/4 cut to a quarter at 768", 768, {{0, 4, 4}, {768, 3, 4}}, {"0 1/4", "768 3/4"}, true},
        {"the last of several measures is short",
         480,
         {{0, 4, 4}, {4320, 3, 4}},
         {"0 4/4", "3840 1/4", "4320 3/4"},
         true},
        {"the default's measure is short", 480, {{720, 3, 4}}, {"0 3/8", "720 3/4"}, true},
        {"two short measures in one go",
         480,
         {{0, 4, 4}, {960, 3, 4}, {4320, 2, 4}},
         {"0 2/4", "960 3/4", "3840 1/4", "4320 2/4"},
         true},
        {"a note value one step above the division",
         128,
         {{0, 4, 4}, {8, 3, 4}},
         {"0 1/64", "8 3/4"},
         true},
        {"a note value as short as a tick of the division", 64, {{0, 4, 4}, {4, 3, 4}}, {}, false},
        {"a single tick", 96, {{0, 4, 4}, {1, 3, 4}}, {}, false},
    };
    for (const TRepairCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TMidiSeq seq;
        load(seq, c.Division, c.Before);
        const std::vector<std::string> before = conductorSignatures(seq);
        const std::vector<std::string> metroBefore = metronome(seq);
        // Each song must start with a short measure, or the case would prove nothing.
        ASSERT_TRUE(seq.MetroTrack().HasIncompleteMeasures());

        EXPECT_EQ(seq.RepairTimeSignatures(), c.Changed);
        EXPECT_EQ(conductorSignatures(seq), c.Changed ? c.After : before);
        EXPECT_EQ(seq.MetroTrack().HasIncompleteMeasures(), !c.Changed);
        if (!c.Changed) {
            EXPECT_EQ(seq.UndoCount(), 0);
            EXPECT_EQ(metronome(seq), metroBefore);
            continue;
        }
        ASSERT_EQ(seq.UndoCount(), 1);
        EXPECT_EQ(seq.UndoCaption(), "&Undo Repair Time Signatures");
        // The repair puts a real signature at tick 0 in place of the default.
        EXPECT_FALSE(seq.MetroTrack().IsDefault(seq.MetroTrack()[0]));
        // Every measure line now falls where a signature's measures end.
        for (int m = 0; m < 8; ++m) {
            const TMeasureBounds b = seq.MetroTrack().Bounds(m);
            EXPECT_FALSE(b.CutShort) << "measure " << m;
            EXPECT_EQ(seq.MetroTrack().PositionOf(b.Start).Measure, m);
        }
        seq.Undo();
        EXPECT_EQ(conductorSignatures(seq), before);
        EXPECT_EQ(metronome(seq), metroBefore);
        EXPECT_TRUE(seq.MetroTrack().HasIncompleteMeasures());
    }
}

// A file may store a time signature in two bytes (clocks and 32nds, no numerator): the
// signature the repair gives it is saved whole, not cut back to those two bytes.
TEST(TimeSignatureRepair, ASignatureStoredShortIsSavedWhole) {
    TMidiFile file;
    file.Division = 480;
    file.Tracks.push_back(std::make_unique<TCountedEventList>());
    auto* shortSignature = new TMetroEvent();
    const uint8_t twoBytes[] = {24, 8};
    shortSignature->SetFileData(twoBytes);
    file.Tracks[0]->Append(shortSignature);
    auto* next = new TMetroEvent();
    next->Time = 720;
    next->SetNumerator(3);
    next->SetDenominator(4);
    file.Tracks[0]->Append(next);
    TMidiSeq seq;
    ASSERT_TRUE(seq.LoadBytes(file.Write())) << seq.LastLoadError;
    // The first measure ends at 720, a quarter and a half at 480, so whatever the two bytes held,
    // the repair must write 3/8.
    ASSERT_TRUE(seq.RepairTimeSignatures());
    EXPECT_EQ(conductorSignatures(seq), (std::vector<std::string>{"0 3/8", "720 3/4"}));
    TMidiSeq again;
    ASSERT_TRUE(again.LoadBytes(seq.SaveBytes())) << again.LastLoadError;
    EXPECT_EQ(conductorSignatures(again), conductorSignatures(seq));
}

TEST(TimeSignatureRepair, ChangesNothingInASongWithoutShortMeasures) {
    TMidiSeq seq;
    // 3840 is two 4/4 measures and 8160 - 3840 = 4320 is three 3/4 measures, so every measure is
    // full and Modified stays false.
    load(seq, 480, {{0, 4, 4}, {3840, 3, 4}, {8160, 6, 8}});
    EXPECT_FALSE(seq.RepairTimeSignatures());
    EXPECT_EQ(seq.UndoCount(), 0);
    EXPECT_FALSE(seq.Modified);
}

// --- setting a measure range --------------------------------------------------------------

struct TSetCase {
    const char* Name;
    std::vector<TSig> Before;
    int First, Last, Numerator, Denominator;
    std::vector<std::string> Metronome;  // after the edit, "tick n/d @measure"
};

// The signature covers measures First to Last, the meter in force at Last + 1 resumes after it,
// and each later signature keeps its measure number while its tick moves.
TEST(TimeSignatureSet, PlacesTheSignatureAndKeepsLaterMeasureNumbers) {
    // At 480 per quarter a 4/4 measure is 1920 ticks, 3/4 1440, 2/4 960, 5/8 1200.
    const std::vector<TSig> song = {{0, 4, 4}, {15360, 3, 4}, {24000, 4, 4}};
    const std::vector<TSetCase> cases = {
        {"a range before a later signature",
         song,
         2,
         3,
         3,
         4,
         {"0 4/4 @0", "3840 3/4 @2", "6720 4/4 @4", "14400 3/4 @8", "23040 4/4 @14"}},
        {"one measure: holds until the next signature",
         song,
         2,
         2,
         2,
         4,
         {"0 4/4 @0", "3840 2/4 @2", "9600 3/4 @8", "18240 4/4 @14"}},
        {"a range over a signature",
         song,
         6,
         9,
         5,
         8,
         {"0 4/4 @0", "11520 5/8 @6", "16320 3/4 @10", "22080 4/4 @14"}},
        {"a range that ends where a signature starts",
         song,
         6,
         7,
         5,
         8,
         {"0 4/4 @0", "11520 5/8 @6", "13920 3/4 @8", "22560 4/4 @14"}},
        {"from the first measure",
         song,
         0,
         1,
         3,
         4,
         {"0 3/4 @0", "2880 4/4 @2", "14400 3/4 @8", "23040 4/4 @14"}},
        {"a song without signatures gets a real one at tick 0",
         {},
         2,
         3,
         6,
         8,
         {"0 4/4 @0", "3840 6/8 @2", "6720 4/4 @4"}},
        {"the first measure of a song without signatures", {}, 0, 0, 3, 4, {"0 3/4 @0"}},
        {"a signature that cut a measure short goes",
         {{0, 4, 4}, {4800, 3, 4}},
         2,
         3,
         2,
         4,
         {"0 4/4 @0", "3840 2/4 @2", "5760 3/4 @4"}},
    };
    for (const TSetCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TMidiSeq seq;
        load(seq, 480, c.Before);
        const std::vector<std::string> before = conductorSignatures(seq);
        const std::vector<std::string> metroBefore = metronome(seq);
        const std::vector<int32_t> notes = ticksOf(seq.Track(1));

        seq.SetTimeSignature(c.First, c.Last, c.Numerator, c.Denominator);
        EXPECT_EQ(metronome(seq), c.Metronome);
        // The metronome lists exactly the conductor's signatures.
        std::vector<std::string> listed;
        for (const std::string& s : c.Metronome)
            listed.push_back(s.substr(0, s.find(" @")));
        EXPECT_EQ(conductorSignatures(seq), listed);
        EXPECT_FALSE(seq.MetroTrack().HasIncompleteMeasures());
        const TMetroTrack& metro = seq.MetroTrack();
        for (int m = c.First; m <= c.Last; ++m) {
            const TMeasureBounds b = metro.Bounds(m);
            // A measure is numerator × 4 quarters / denominator long, e.g. 5/8: 5 × 1920 / 8 =
            // 1200 ticks.
            EXPECT_EQ(b.End - b.Start, c.Numerator * 480 * 4 / c.Denominator) << "measure " << m;
            EXPECT_EQ(metro.SignatureAt(b.Start).EditText(),
                      std::to_string(c.Numerator) + "/" + std::to_string(c.Denominator));
        }
        EXPECT_EQ(ticksOf(seq.Track(1)), notes);  // only signatures move
        ASSERT_EQ(seq.UndoCount(), 1);
        EXPECT_EQ(seq.UndoCaption(), "&Undo Time Signature");
        // The edit closes its own command, leaving nothing open to merge with the next edit.
        EXPECT_FALSE(seq.CommandPending());

        seq.Undo();
        EXPECT_EQ(conductorSignatures(seq), before);
        EXPECT_EQ(metronome(seq), metroBefore);
    }
}

TEST(TimeSignatureSet, RefusesWhatIsNoTimeSignatureOrNoRange) {
    struct TArgs {
        int First, Last, Numerator, Denominator;
    };
    // Refused: numerators 0 and 256, denominators 0, 3 and 256, a negative first measure, a last
    // measure before the first, and a last measure two billion away.
    const std::vector<TArgs> refused = {
        {2, 2, 0, 4},   {2, 2, 256, 4}, {2, 2, 3, 3}, {2, 2, 3, 0},
        {2, 2, 3, 256}, {-1, 2, 3, 4},  {3, 2, 3, 4}, {2, 2000000000, 3, 4},
    };
    TMidiSeq seq;
    load(seq, 480, {{0, 4, 4}, {3840, 3, 4}});
    const std::vector<std::string> before = metronome(seq);
    for (const TArgs& a : refused) {
        seq.SetTimeSignature(a.First, a.Last, a.Numerator, a.Denominator);
        EXPECT_EQ(metronome(seq), before)
            << a.First << " " << a.Last << " " << a.Numerator << "/" << a.Denominator;
        EXPECT_EQ(seq.UndoCount(), 0);
    }
    // 1/128 at 480 per quarter is 1920 / 128 = 15 ticks, so measure 2 resumes its 3/4 at 1920 + 15
    // = 1935.
    seq.SetTimeSignature(1, 1, 1, 128);  // the extremes that are allowed
    EXPECT_EQ(conductorSignatures(seq),
              (std::vector<std::string>{"0 4/4", "1920 1/128", "1935 3/4"}));
}

TEST(TimeSignatureSet, UndoesOneEditAtATime) {
    TMidiSeq seq;
    load(seq, 480, {{0, 4, 4}, {15360, 3, 4}});
    const std::vector<std::string> original = metronome(seq);
    seq.SetTimeSignature(2, 3, 3, 4);
    const std::vector<std::string> first = metronome(seq);
    seq.SetTimeSignature(10, 10, 7, 8);
    EXPECT_NE(metronome(seq), first);
    seq.Undo();
    EXPECT_EQ(metronome(seq), first);
    seq.Undo();
    EXPECT_EQ(metronome(seq), original);
    // The events the undone commands created are gone; what they deleted is back and owned
    // by the conductor alone once nothing can be redone.
    seq.ClearUndo();
    for (const TTrackEvent* e : seq.Conductor())
        EXPECT_EQ(e->RefCount(), 1);
}

TEST(TimeSignatureSet, ShowsInTheMetronomeWhileTheEventListDefersRefreshing) {
    TMidiSeq seq;
    load(seq, 480, {{0, 4, 4}, {15360, 3, 4}});
    // In the event-list view, the metronome must still show the edit at once, and the edit must
    // leave no short measure for the repair to find.
    seq.SetViewMode(vmEventList);
    seq.SetTimeSignature(2, 3, 3, 4);
    EXPECT_EQ(metronome(seq),
              (std::vector<std::string>{"0 4/4 @0", "3840 3/4 @2", "6720 4/4 @4", "14400 3/4 @8"}));
    seq.SetViewMode(vmTrackList);
    EXPECT_EQ(metronome(seq),
              (std::vector<std::string>{"0 4/4 @0", "3840 3/4 @2", "6720 4/4 @4", "14400 3/4 @8"}));
    EXPECT_FALSE(seq.RepairTimeSignatures());
}

// --- removing time ------------------------------------------------------------------------

struct TRemoveCase {
    const char* Name;
    int32_t Start, End;
    std::vector<std::string> Signatures, Tempos;
    int32_t Marker;  // -1: removed with the time
    // Counts events found by pointer in the conductor afterwards but not before.
    int Created;     // signatures and tempos put in at the start
    const char* MeterAtStart;
    uint32_t TempoAtStart;
};

TEST(TimeSignatureRemoveTime, CarriesTheMeterAndTempoAtTheEndToTheStart) {
    // 4/4, then 3/4 from measure 2 and 4/4 from measure 5; three tempos; a marker at 6000.
    const std::vector<TSig> signatures = {{0, 4, 4}, {3840, 3, 4}, {8160, 4, 4}};
    const std::vector<TTempoMark> tempoMarks = {{0, 500000}, {4800, 400000}, {9000, 300000}};
    const std::vector<TRemoveCase> cases = {
        {"both change at the start",
         1920,
         5280,
         {"0 4/4", "1920 3/4", "4800 4/4"},
         {"0 500000", "1920 400000", "5640 300000"},
         2640,
         2,
         "3/4",
         400000},
        {"the meter at the end starts there",
         1920,
         3840,
         {"0 4/4", "1920 3/4", "6240 4/4"},
         {"0 500000", "2880 400000", "7080 300000"},
         4080,
         0,
         "3/4",
         500000},
        {"a signature repeating the one before goes",
         3840,
         8160,
         {"0 4/4"},
         {"0 500000", "3840 400000", "4680 300000"},
         -1,
         1,
         "4/4",
         400000},
    };
    for (const TRemoveCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TMidiSeq seq;
        load(seq, 480, signatures, tempoMarks, {6000});
        const std::vector<std::string> signaturesBefore = conductorSignatures(seq);
        const std::vector<std::string> temposBefore = tempos(seq);
        const std::vector<int32_t> notes = ticksOf(seq.Track(1));
        const auto conductorBefore = eventsOf(seq.Conductor());

        seq.RemoveConductorTime(c.Start, c.End);
        EXPECT_EQ(seq.UndoCount(), 1);
        EXPECT_EQ(conductorSignatures(seq), c.Signatures);
        EXPECT_EQ(tempos(seq), c.Tempos);
        int32_t marker = -1;
        for (const TTrackEvent* e : seq.Conductor())
            if (e->IsMeta() && static_cast<const TMetaEvent*>(e)->MetaType == mtMarker)
                marker = e->Time;
        EXPECT_EQ(marker, c.Marker);
        EXPECT_EQ(ticksOf(seq.Track(1)), notes);  // only the conductor loses time here
        EXPECT_EQ(eventsCreated(conductorBefore, seq.Conductor()), c.Created);
        EXPECT_FALSE(seq.MetroTrack().HasIncompleteMeasures());
        EXPECT_EQ(seq.TempoTrack().TempoValueAt(c.Start), c.TempoAtStart);
        EXPECT_EQ(seq.MetroTrack().SignatureAt(c.Start).EditText(), c.MeterAtStart);

        seq.Undo();
        EXPECT_EQ(conductorSignatures(seq), signaturesBefore);
        EXPECT_EQ(tempos(seq), temposBefore);
        // 8160 being measure 5 again shows the original signatures are back in place.
        EXPECT_EQ(seq.MetroTrack().MeasureOf(8160), 5);
        EXPECT_EQ(seq.TempoTrack().TempoValueAt(9000), 300000u);
    }
}

TEST(TimeSignatureRemoveTime, RestartsTheMeterWhenTheRangeEndsInsideAMeasure) {
    TMidiSeq seq;
    load(seq, 480, {{0, 4, 4}}, {{0, 500000}});
    const auto conductorBefore = eventsOf(seq.Conductor());
    // Tick 2400 lands on 960, half a measure in, so a new 4/4 there restarts the meter and leaves
    // measure 0 only 960 ticks long.
    seq.RemoveConductorTime(960, 2400);  // half a measure in to a quarter before the next line
    EXPECT_EQ(metronome(seq), (std::vector<std::string>{"0 4/4 @0", "960 4/4 @1"}));
    EXPECT_TRUE(seq.MetroTrack().HasIncompleteMeasures());
    EXPECT_EQ(eventsCreated(conductorBefore, seq.Conductor()), 1);
    EXPECT_EQ(tempos(seq), (std::vector<std::string>{"0 500000"}));
    seq.Undo();
    EXPECT_EQ(metronome(seq), (std::vector<std::string>{"0 4/4 @0"}));
}

TEST(TimeSignatureRemoveTime, MakesACommandOfItsOwnAndIgnoresEmptyRanges) {
    TMidiSeq seq;
    load(seq, 480, {{0, 4, 4}}, {{0, 500000}}, {3000});
    seq.RemoveConductorTime(1920, 1920);
    // An empty range and a reversed range both record nothing.
    seq.RemoveConductorTime(1920, 100);
    EXPECT_EQ(seq.UndoCount(), 0);
    seq.RemoveConductorTime(1920, 2880);
    ASSERT_EQ(seq.UndoCount(), 1);
    EXPECT_FALSE(seq.CommandPending());
    // The end-of-track event is last, so the marker is second to last; it moves from 3000 back by
    // 960.
    EXPECT_EQ(seq.Conductor()[seq.Conductor().Count() - 2]->Time, 2040);  // the marker
    seq.Undo();
    EXPECT_EQ(seq.Conductor()[seq.Conductor().Count() - 2]->Time, 3000);
}

// --- division -----------------------------------------------------------------------------

TEST(TimeSignatureDivision, RescalesEveryTrackAndClearsTheHistory) {
    struct TDivisionCase {
        int To;
        // Expected: third note on at 2 × To, first note off at To / 2, and the 3/4 at 3840 × To /
        // 480 = 8 × To.
        int32_t ThirdQuarter, FirstNoteOff, ThreeFour;  // ticks after the change
    };
    const std::vector<TDivisionCase> cases = {
        {960, 1920, 480, 7680}, {96, 192, 48, 768}, {100, 200, 50, 800}};
    for (const TDivisionCase& c : cases) {
        SCOPED_TRACE(c.To);
        TMidiSeq seq;
        load(seq, 480, {{0, 4, 4}, {3840, 3, 4}}, {{0, 500000}, {1920, 250000}}, {1000});
        const double secondsAtEnd = seq.SecondsAt(40 * 480);
        // An undo entry exists beforehand, so the test can see the division change clear the
        // history.
        seq.SetTimeSignature(8, 8, 5, 4);
        ASSERT_EQ(seq.UndoCount(), 1);
        const std::vector<int32_t> before = ticksOf(seq.Track(1));

        seq.SetDivision(c.To);
        EXPECT_EQ(seq.Division, c.To);
        EXPECT_EQ(seq.UndoCount(), 0);
        EXPECT_EQ(seq.UndoCaption(), "&Undo");
        EXPECT_TRUE(seq.Modified);
        const TTrack& piano = seq.Track(1);
        EXPECT_EQ(piano[1 + 4]->Time, c.ThirdQuarter);  // after the name: on, off, on, off, on
        EXPECT_EQ(piano[2]->Time, c.FirstNoteOff);
        const std::vector<int32_t> after = ticksOf(piano);
        ASSERT_EQ(after.size(), before.size());
        // Rounding at divisions such as 100 must not reorder events.
        for (size_t i = 1; i < after.size(); ++i)
            EXPECT_LE(after[i - 1], after[i]);
        // The end event stays at EndOfTime and is not rescaled.
        EXPECT_EQ(piano.EndEvent->Time, EndOfTime);

        // The meter and the tempo map follow: measure 2 starts at the 3/4, seconds stay.
        EXPECT_EQ(seq.MetroTrack().Bounds(2).Start, c.ThreeFour);
        EXPECT_EQ(seq.MetroTrack().Bounds(2).End - c.ThreeFour, 3 * c.To);
        EXPECT_EQ(seq.MetroTrack().SignatureAt(seq.MetroTrack().Bounds(8).Start).EditText(), "5/4");
        EXPECT_FALSE(seq.MetroTrack().HasIncompleteMeasures());
        // The tempos are rescaled with the ticks, so forty quarters take the same time as before.
        EXPECT_NEAR(seq.SecondsAt(40 * c.To), secondsAtEnd, 1e-9);
        EXPECT_EQ(seq.TempoTrack().TempoValueAt(4 * c.To - 1), 500000u);
        // The tempo change at the fourth quarter moves to 4 × To.
        EXPECT_EQ(seq.TempoTrack().TempoValueAt(4 * c.To), 250000u);

        TMidiSeq reloaded;
        ASSERT_TRUE(reloaded.LoadBytes(seq.SaveBytes()));
        EXPECT_EQ(reloaded.Division, c.To);
        EXPECT_EQ(ticksOf(reloaded.Track(1)), after);
    }
}

TEST(TimeSignatureDivision, IgnoresTheSameDivisionAndOnesOutOfRange) {
    TMidiSeq seq;
    load(seq, 480, {{0, 4, 4}});
    seq.SetTimeSignature(1, 1, 3, 4);
    const std::vector<int32_t> before = ticksOf(seq.Track(1));
    // The same division, zero, a negative one and 40000 are all ignored; the undo count stays at
    // one, so the history is not cleared.
    for (int division : {480, 0, -96, 40000}) {
        seq.SetDivision(division);
        EXPECT_EQ(seq.Division, 480);
        EXPECT_EQ(ticksOf(seq.Track(1)), before);
        EXPECT_EQ(seq.UndoCount(), 1);
    }
}

}  // namespace
}  // namespace cadenzo
