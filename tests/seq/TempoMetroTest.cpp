/*
 * Exercises TTempoTrack and TMetroTrack, the reference lists into which the conductor's tempo and
 * time-signature events are sorted: their defaults when empty, events dropped because they change
 * nothing, seconds counted across tempo changes, and measure arithmetic around signatures.
 * Conductor owns every event in its TTestList and passes each raw pointer to the matching
 * reference track by category. A test must call Rebuild with the division (ticks per quarter)
 * before reading, and Rebuild returns the events it dropped.
 */
#include <gtest/gtest.h>

#include "core/Errors.h"
#include "core/Snap.h"
#include "seq/MetroTrack.h"
#include "seq/TempoTrack.h"
#include "tests/core/EventBuilders.h"

namespace cadenzo {
namespace {

using namespace test;

// The conductor track owns the events; the reference tracks only list them.
struct Conductor {
    TTestList events;
    TTempoTrack tempo;
    TMetroTrack metro;

    // Ownership stays with events; tempo or metro receives the raw pointer according to Category,
    // and events of any other category are only stored.
    template <typename T>
    T* add(std::unique_ptr<T> event) {
        T* raw = events.Add(std::move(event));
        if (raw->Category() == catTempo) tempo.Append(raw);
        if (raw->Category() == catTimeSignature) metro.Append(raw);
        return raw;
    }
};

TEST(TempoTrack, UsesTheDefaultTempoUntilOneIsSetAtTickZero) {
    Conductor song;
    song.tempo.Rebuild(480);
    EXPECT_EQ(song.tempo.Count(), 1);
    // With no tempo events, Rebuild still lists one default entry of 500000 microseconds a
    // quarter.
    EXPECT_TRUE(song.tempo.IsDefault(song.tempo[0]));
    EXPECT_EQ(song.tempo.TempoValueAt(100000), 500000u);

    song.add(Tempo(960, 400000));
    song.tempo.Rebuild(480);
    EXPECT_EQ(song.tempo.Count(), 2);
    EXPECT_EQ(song.tempo.TempoValueAt(959), 500000u);
    EXPECT_EQ(song.tempo.TempoValueAt(960), 400000u);

    // A real tempo at tick 0 takes the default's place once KeepDefault runs: the count stays at
    // two instead of rising to three.
    song.tempo.InsertAt(0, song.events.Add(Tempo(0, 600000)));
    song.tempo.KeepDefault();
    EXPECT_FALSE(song.tempo.IsDefault(song.tempo[0]));
    EXPECT_EQ(song.tempo.TempoValueAt(0), 600000u);
    EXPECT_EQ(song.tempo.Count(), 2);
}

TEST(TempoTrack, DropsTempoEventsThatChangeNothing) {
    Conductor song;
    auto* first = song.add(Tempo(0, 500000));
    auto* replaced = song.add(Tempo(480, 450000));
    // Of two tempos at tick 480 the later one wins; the one at 960 repeats 400000 and is dropped
    // too.
    auto* wins = song.add(Tempo(480, 400000));
    auto* repeat = song.add(Tempo(960, 400000));
    auto* last = song.add(Tempo(1440, 300000));
    const auto dropped = song.tempo.Rebuild(480);
    EXPECT_EQ(std::vector<TTrackEvent*>(song.tempo.begin(), song.tempo.end()),
              (std::vector<TTrackEvent*>{first, wins, last}));
    EXPECT_EQ(dropped, (std::vector<TTrackEvent*>{replaced, repeat}));
    // 480 ticks a quarter over 400 ms a quarter: 480000 / 400000 = 1.2 ticks a millisecond.
    EXPECT_DOUBLE_EQ(wins->TicksPerMs, 480000.0 / 400000);
}

TEST(TempoTrack, CountsSecondsAcrossTempoChanges) {
    Conductor song;
    song.add(Tempo(0, 500000));     // 120 BPM: a quarter is half a second
    song.add(Tempo(960, 1000000));  // 60 BPM from the third quarter
    song.tempo.Rebuild(480);
    EXPECT_DOUBLE_EQ(song.tempo.ElapsedSeconds(0), 0.0);
    // Ticks before zero count as no time at all.
    EXPECT_DOUBLE_EQ(song.tempo.ElapsedSeconds(-5), 0.0);
    EXPECT_DOUBLE_EQ(song.tempo.ElapsedSeconds(240), 0.25);
    EXPECT_DOUBLE_EQ(song.tempo.ElapsedSeconds(960), 1.0);
    // 960 ticks at 120 BPM take one second; the 240 ticks after them, at one second a quarter of
    // 480, add half a second.
    EXPECT_DOUBLE_EQ(song.tempo.ElapsedSeconds(1200), 1.5);
    // 120 beats a minute × 480 ticks / 60000 ms = 0.96 ticks a millisecond.
    EXPECT_DOUBLE_EQ(song.tempo.BpmToTicksPerMs(120), 0.96);
}

TEST(MetroTrack, StartsASignatureThatFallsInsideAMeasureAtTheNextMeasure) {
    Conductor song;
    song.add(Signature(0, 4, 4));
    // Measure 0 (4/4, 1920 ticks) is cut off at 960 and the 3/4 becomes measure 1 at beat 0, so
    // measure 2 starts 1440 ticks later, at 2400.
    auto* threeFour = song.add(Signature(960, 3, 4));  // two beats into the first 4/4 measure
    song.metro.Rebuild(480);
    EXPECT_TRUE(song.metro.HasIncompleteMeasures());
    EXPECT_EQ(threeFour->StartMeasure, 1);
    EXPECT_EQ(threeFour->StartBeat, 0);
    const TMeasureBounds first = song.metro.Bounds(0);
    EXPECT_EQ(first.End, 960);
    EXPECT_TRUE(first.CutShort);
    EXPECT_EQ(song.metro.MeasureStart(2), 960 + 1440);
    EXPECT_EQ(song.metro.MeasureLength(2), 1440);
    EXPECT_EQ(song.metro.MeasureOf(960 + 1439), 1);
    // 500 ticks into measure 2 is one full 480-tick beat plus 20 ticks.
    const TMusicalPosition p = song.metro.PositionOf(960 + 1440 + 500);
    EXPECT_EQ(p.Measure, 2);
    EXPECT_EQ(p.Beat, 1);
    EXPECT_EQ(p.Tick, 20);
    EXPECT_EQ(song.metro.TickOf({2, 1, 20}), 960 + 1440 + 500);
    EXPECT_EQ(song.metro.PositionOf(900).Beat, 1);
    // Positions are shown zero-based as measure.beat.tick with the default settings.
    EXPECT_EQ(PositionText(song.metro, 960, TDisplaySettings{}), "1.0.0");
}

TEST(MetroTrack, DropsRepeatsAndKeepsOneSignaturePerTick) {
    Conductor song;
    auto* four = song.add(Signature(0, 4, 4));
    auto* repeat = song.add(Signature(1920, 4, 4));
    auto* early = song.add(Signature(3840, 2, 4));
    auto* late = song.add(Signature(3840, 3, 4));
    // The 4/4 at 1920 repeats the one before and goes; of the two at 3840, the later one (3/4) is
    // kept, at measure 3840 / 1920 = 2.
    const auto dropped = song.metro.Rebuild(480);
    EXPECT_EQ(std::vector<TTrackEvent*>(song.metro.begin(), song.metro.end()),
              (std::vector<TTrackEvent*>{four, late}));
    EXPECT_EQ(dropped, (std::vector<TTrackEvent*>{repeat, early}));
    EXPECT_EQ(late->StartMeasure, 2);
    EXPECT_FALSE(song.metro.HasIncompleteMeasures());
    EXPECT_EQ(&song.metro.SignatureAt(5000), late);
    EXPECT_EQ(&song.metro.SignatureAt(3839), four);
}

TEST(MetroTrack, UsesTheDefaultFourFourWithoutSignatures) {
    Conductor song;
    song.metro.Rebuild(96);
    EXPECT_EQ(song.metro.Count(), 1);
    // At division 96 a 4/4 measure is 4 × 96 = 384 ticks.
    EXPECT_EQ(song.metro.MeasureStart(3), 3 * 384);
    EXPECT_EQ(song.metro.SignatureAt(0).Numerator(), 4);
    song.metro.Clear();
    // After Clear, MeasureOf and Bounds still answer with the default 4/4 (800 / 384 lands in
    // measure 2), while PositionOf throws.
    EXPECT_EQ(song.metro.MeasureOf(800), 2);
    EXPECT_EQ(song.metro.Bounds(1).Start, 384);
    EXPECT_THROW(song.metro.PositionOf(10), ECadenzoError);
    EXPECT_EQ(song.metro.Count(), 1);  // rebuilt by the failed call
}

TEST(MetroTrack, SnapsToMeasureLines) {
    Conductor song;
    song.metro.Rebuild(480);
    // Measures are 1920 ticks here: 2880 is exactly halfway and rounds back to the earlier line,
    // and 2881 rounds forward.
    EXPECT_EQ(song.metro.NearestMeasureLine(1920 + 960), 1920);  // exactly halfway: the start
    EXPECT_EQ(song.metro.NearestMeasureLine(1920 + 961), 3840);
    EXPECT_EQ(song.metro.NextMeasureLine(1920), 1920);
    EXPECT_EQ(song.metro.NextMeasureLine(1921), 3840);
    EXPECT_EQ(song.metro.NearestMeasure(1920 + 961), 2);
}

TEST(MetroTrack, SnapsTimesThroughItsMeasures) {
    Conductor song;
    song.add(Signature(0, 4, 4));
    song.add(Signature(3840, 3, 4));
    song.metro.Rebuild(480);
    TSnap snap;
    snap.Enabled = true;
    snap.Interval = siMeasure;
    int32_t step = 0;
    // 721 ticks into a 1440-tick 3/4 measure is past its half (720), so the time snaps forward to
    // the next line, and step reports that measure's length.
    EXPECT_EQ(snap.SnapTime(song.metro, 3840 + 721, step), 3840 + 1440);
    EXPECT_EQ(step, 1440);
}

}  // namespace
}  // namespace cadenzo
