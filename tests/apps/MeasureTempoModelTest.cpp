// What the Measures and Tempo pages add to the sequence: the counts and marks of the measure
// grid, cell rectangles as measure ranges, typed time signatures, the tempo editor's geometry
// and the tempo drags with their undo.

#include <gtest/gtest.h>

#include "apps/cadenzo/measures/MeasureCounts.h"
#include "apps/cadenzo/tempo/TempoGeometry.h"
#include "seq/MidiSeq.h"
#include "tests/seq/Song.h"

namespace cadenzo {
namespace {

using test::TSong;

// --- the measure grid -----------------------------------------------------------------------

TEST(MeasureCounts, CountsEventsPerTrackAndMeasureAndMarksShortMeasures) {
    // 4/4 at 480: measures of 1920 ticks. A 3/4 two beats into measure 1 cuts it short.
    TSong song;
    // The 3/4 sits at tick 2880, half way through measure 1 (1920 to 3840 in 4/4), so measure 1
    // ends after only 960 ticks and the 3/4 begins measure 2.
    song.On(0).Meter(0, 4, 4).Meter(1920 + 960, 3, 4);
    // The notes at 0 and 480 each end by 720, so all four of their on and off events fall in
    // measure 0. The note at 2020 ends at 2120, inside the short measure 1, giving it 2 events.
    song.On(1).Note(0, 60, 240).Note(480, 62, 240).Note(1920 * 1 + 100, 64, 100);
    song.On(2).Control(0, 7, 100);
    TMidiSeq seq;
    song.LoadInto(seq);
    TMeasureCounts counts;
    // Recount fills the table from the sequence, so it has to run before any Count, SignatureText
    // or Mismatch query.
    counts.Recount(seq);

    EXPECT_EQ(counts.Count(1, 0), 4);  // two notes, on and off each
    EXPECT_EQ(counts.Count(1, 1), 2);
    EXPECT_EQ(counts.Count(2, 0), 1);  // the end of track is not counted
    EXPECT_EQ(counts.Count(2, 1), 0);
    EXPECT_EQ(counts.Count(0, 0), 1);  // the 4/4
    EXPECT_EQ(counts.Count(9, 0), 0);  // outside the table
    EXPECT_EQ(counts.SignatureText(0), "4/4");
    // An empty text marks a measure where no meter starts.
    EXPECT_EQ(counts.SignatureText(1), "");
    EXPECT_EQ(counts.SignatureText(2), "3/4");  // the 3/4 starts the next measure
    EXPECT_FALSE(counts.Mismatch(0));
    // Only measure 1 is flagged, because it holds two beats where its 4/4 asks for four. The 3/4
    // measure that follows is full.
    EXPECT_TRUE(counts.Mismatch(1));
    EXPECT_FALSE(counts.Mismatch(2));
}

TEST(MeasureCounts, CountsAnEventOnAMeasureLineInTheMeasureItStarts) {
    TSong song;
    // The note runs from 1920 to 3840. Its off event lands exactly on the line of measure 2 and is
    // counted there, so the table needs three measures, 0 to 2.
    song.On(1).Note(1920, 60, 1920);  // on at the start of measure 1, off at the start of 2
    TMidiSeq seq;
    song.LoadInto(seq);
    TMeasureCounts counts;
    counts.Recount(seq);
    EXPECT_EQ(counts.Count(1, 0), 0);
    EXPECT_EQ(counts.Count(1, 1), 1);
    EXPECT_EQ(counts.Count(1, 2), 1);
    EXPECT_EQ(counts.MeasureCount(), 3);
}

// Each case pairs a rectangle of grid cells with a track count and the measure and track range it
// should give.
struct TCellCase {
    TCellRect Cells;
    int Tracks;
    TMeasureRange Expected;
};

TEST(MeasureCells, MapToTheMeasuresAndTracksTheyCover) {
    const TCellCase cases[] = {
        {{5, 8, 1, 1}, 4, {4, 7, 0, 0}},  // columns 5-8 of the conductor row: measures 4-7
        {{8, 5, 3, 2}, 4, {4, 7, 1, 2}},  // corners in any order
        {{0, 0, 0, 0}, 4, {0, 0, 0, 0}},  // the name column and the header row
        {{2, 3, 2, 9}, 4, {1, 2, 1, 3}},  // rows beyond the last track are dropped
    };
    for (const TCellCase& c : cases) {
        // Column 0 is the name column and row 0 the header, so column 5 gives measure 4 and row 1
        // gives track 0. Rows are cut at Tracks - 1: rows 2 to 9 with 4 tracks give tracks 1 to 3.
        const auto range = RangeOfCells(c.Cells, c.Tracks);
        ASSERT_TRUE(range);
        EXPECT_EQ(range->FirstMeasure, c.Expected.FirstMeasure);
        EXPECT_EQ(range->LastMeasure, c.Expected.LastMeasure);
        EXPECT_EQ(range->FirstTrack, c.Expected.FirstTrack);
        EXPECT_EQ(range->LastTrack, c.Expected.LastTrack);
    }
    // With no tracks there is no range to give.
    EXPECT_FALSE(RangeOfCells({1, 1, 1, 1}, 0));
}

TEST(TypedSignature, TakesDigitsAroundTheSlashAndRefusesWhatIsNoSignature) {
    const struct {
        const char* Text;
        int Numerator;  // 0: refused
        int Denominator;
    } cases[] = {
        {"3/4", 3, 4},   {"12/8", 12, 8},   {"1/1", 1, 1}, {"7/128", 7, 128},
        {"x3/4y", 3, 4}, {"255/2", 255, 2}, {"3/5", 0, 0}, {"0/4", 0, 0},
        {"3/256", 0, 0}, {"256/4", 0, 0},   {"/4", 0, 0},  {"3/", 0, 0},
        {"3", 0, 0},     {"", 0, 0},        {"3/0", 0, 0}, {"99999999999/4", 0, 0},
        {"3/4/2", 0, 0},  // the digits after the first slash: 42
    };
    // The cases show the rule. A numerator from 1 to 255 and a power-of-two denominator up to 128
    // are accepted, and characters around the digits are ignored. An empty side, an overflowing
    // number or a bad denominator is refused.
    for (const auto& c : cases) {
        const auto signature = ParseTypedSignature(c.Text);
        if (c.Numerator == 0) {
            EXPECT_FALSE(signature) << c.Text;
            continue;
        }
        ASSERT_TRUE(signature) << c.Text;
        EXPECT_EQ(signature->Numerator, c.Numerator) << c.Text;
        EXPECT_EQ(signature->Denominator, c.Denominator) << c.Text;
    }
}

// --- the tempo editor -----------------------------------------------------------------------

TEST(TempoGeometry, ShowsAtLeast32To240AndWidensToTheSongsTempos) {
    const struct {
        std::vector<double> Tempos;
        double Lowest, Highest;
    } cases[] = {
        {{60, 200}, 32, 240},
        {{300, 120}, 32, 300},
        {{20}, 20, 240},
        {{}, 32, 240},  // the default 120 only
    };
    // Tempos are laid 480 ticks apart. The range shown is 32 to 240 widened to take in the lowest
    // and highest tempo, so 300 raises the top and 20 lowers the bottom.
    for (const auto& c : cases) {
        TSong song;
        int32_t at = 0;
        for (const double bpm : c.Tempos) {
            song.On(0).Tempo(at, bpm);
            at += 480;
        }
        song.On(1).Note(0, 60, 100);
        TMidiSeq seq;
        song.LoadInto(seq);
        const TTempoRange range = DisplayedTempoRange(seq.TempoTrack());
        EXPECT_NEAR(range.Lowest, c.Lowest, 0.01);
        EXPECT_NEAR(range.Highest, c.Highest, 0.01);
    }
}

TEST(TempoGeometry, MapsTempoToHeightAndBackClampedToTheRange) {
    // 32 to 240 spread over pixels 10 to 218 is one BPM per pixel, with the top pixel at the
    // highest tempo: 136 lands at 10 + (240 - 136) = 114.
    const TTempoRange range{32, 240};
    EXPECT_EQ(YOfTempo(240, 10, 218, range), 10);
    EXPECT_EQ(YOfTempo(32, 10, 218, range), 218);
    EXPECT_EQ(YOfTempo(136, 10, 218, range), 114);
    EXPECT_NEAR(TempoOfY(114, 10, 218, range), 136, 1e-9);
    // Heights outside 10 to 218 are clamped to the range's ends.
    EXPECT_EQ(TempoOfY(0, 10, 218, range), 240);   // above the top
    EXPECT_EQ(TempoOfY(500, 10, 218, range), 32);  // below the bottom
    // 60,000,000 microseconds a minute divided by 120 beats gives 500000 per quarter note.
    EXPECT_EQ(MicrosecondsOfBpm(120), 500000u);
}

TEST(TempoGeometry, HitsASegmentsHeightOrTheStartOfAnyButTheFirst) {
    // Segment 0 covers x 0 to 100 at height 50, and segment 1 covers x 100 to 300 at height 80. A
    // point 2 pixels off a height hits it, while one 20 off hits nothing.
    const std::vector<TTempoSegment> segments = {{0, 100, 50}, {100, 300, 80}};
    const struct {
        int X, Y;
        TTempoHitKind Kind;
        int Index;
    } cases[] = {
        {50, 52, thValue, 0},  {200, 78, thValue, 1},
        {101, 30, thTime, 1},  {1, 30, thNone, -1},    // the first segment's start does not move
        {200, 60, thNone, -1}, {100, 50, thValue, 0},  // on a height wins over a start
    };
    for (const auto& c : cases) {
        const TTempoHit hit = HitTestTempo(segments, c.X, c.Y);
        EXPECT_EQ(hit.Kind, c.Kind) << c.X << "," << c.Y;
        EXPECT_EQ(hit.Index, c.Index) << c.X << "," << c.Y;
    }
}

// Three tempos of 100, 80 and 60 BPM start measures 0, 1 and 2. The note spans four measures.
class TempoDrag : public ::testing::Test {
protected:
    void SetUp() override {
        TSong song;
        song.On(0).Tempo(0, 100).Tempo(1920, 80).Tempo(3840, 60);
        song.On(1).Note(0, 60, 7680);
        song.LoadInto(seq);
    }
    TTempoEvent* tempo(int index) { return static_cast<TTempoEvent*>(seq.TempoTrack()[index]); }
    // Takes a snapshot of every tempo as tick and whole BPM, so the state before a drag can be
    // compared after the undo.
    std::vector<std::pair<int32_t, int>> tempos() {
        std::vector<std::pair<int32_t, int>> list;
        for (int i = 0; i < seq.TempoTrack().Count(); ++i)
            list.emplace_back(tempo(i)->Time, tempo(i)->GetBPM());
        return list;
    }
    TMidiSeq seq;
};

TEST_F(TempoDrag, AValueDragOfManyStepsIsOneUndo) {
    const auto before = tempos();
    TTempoEvent* event = tempo(1);
    for (const double bpm : {90.0, 120.0, 150.0})
        event = seq.DragTempoValue(event, MicrosecondsOfBpm(bpm));
    // EndTempoDrag closes the drag, and the steps since it began make the single undo step checked
    // below.
    seq.EndTempoDrag();
    EXPECT_EQ(tempos()[1], (std::pair<int32_t, int>{1920, 150}));
    ASSERT_EQ(seq.UndoCount(), 1);
    EXPECT_EQ(seq.LastCommand()->Kind, ukTempoChange);
    // The map follows: 4 beats at 100, then 4 at 150.
    EXPECT_NEAR(seq.SecondsAt(3840), 2.4 + 1.6, 1e-6);
    seq.Undo();
    EXPECT_EQ(tempos(), before);
}

TEST_F(TempoDrag, ATimeDragStaysBetweenItsNeighboursAndUndoes) {
    const auto before = tempos();
    const struct {
        int32_t To, Expected;
    } steps[] = {{2500, 2500}, {-50, 1}, {5000, 3839}, {2000, 2000}};
    TTempoEvent* event = tempo(1);
    for (const auto& step : steps) {
        event = seq.DragTempoTime(event, step.To);
        EXPECT_EQ(event->Time, step.Expected) << step.To;
    }
    seq.EndTempoDrag();
    ASSERT_EQ(seq.UndoCount(), 1);
    EXPECT_EQ(seq.LastCommand()->Kind, ukTempoTime);
    seq.Undo();
    EXPECT_EQ(tempos(), before);
}

TEST_F(TempoDrag, TheFirstTempoDoesNotMove) {
    // The tempo at tick 0 keeps its time. Because nothing changed, ending the drag records no undo
    // step.
    EXPECT_EQ(seq.DragTempoTime(tempo(0), 500)->Time, 0);
    seq.EndTempoDrag();
    EXPECT_EQ(seq.UndoCount(), 0);
}

TEST(TempoDragWithoutStartingTempo, CreatesOneAtTickZeroAndUndoRemovesIt) {
    TSong song;
    song.On(0).Tempo(1920, 80);
    song.On(1).Note(0, 60, 3840);
    TMidiSeq seq;
    song.LoadInto(seq);
    // The conductor's only tempo is at 1920, so entry 0 of the tempo track is the built-in
    // default. Its 120 BPM comes back after the undo below.
    auto* builtIn = static_cast<TTempoEvent*>(seq.TempoTrack()[0]);
    ASSERT_TRUE(seq.TempoTrack().IsDefault(builtIn));
    // Dragging the built-in tempo creates a real tempo event at tick 0 and returns it in its
    // place.
    TTempoEvent* event = seq.DragTempoValue(builtIn, MicrosecondsOfBpm(90));
    ASSERT_NE(event, builtIn);
    event = seq.DragTempoValue(event, MicrosecondsOfBpm(70));
    seq.EndTempoDrag();
    EXPECT_EQ(event->Time, 0);
    EXPECT_EQ(seq.TempoTrack().TempoAt(0).GetBPM(), 70);
    EXPECT_EQ(seq.Conductor().IndexOf(event) >= 0, true);
    ASSERT_EQ(seq.UndoCount(), 1);
    EXPECT_EQ(seq.LastCommand()->Kind, ukNewTempo);
    seq.Undo();
    // Undo removes the created event, so tick 0 falls back to the built-in tempo.
    EXPECT_TRUE(seq.TempoTrack().IsDefault(&seq.TempoTrack().TempoAt(0)));
    EXPECT_EQ(seq.TempoTrack().TempoAt(0).GetBPM(), 120);
}

}  // namespace
}  // namespace cadenzo
