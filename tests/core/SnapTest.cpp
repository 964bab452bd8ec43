/*
 * Tests TSnap in three ways: its grid snapping on a measure map whose measures change length, and
 * on the overload given plain numbers in place of a map; its list of custom positions and how
 * Assign copies it; its saved byte layout and its refusal of a broken payload. The last test
 * checks PositionText's measure and tick text on the same map. The snapping tests change one
 * setting at a time on one TSnap, so each expectation depends on the settings left by the lines
 * before it.
 */
#include "core/Snap.h"

#include <gtest/gtest.h>

#include "core/ByteStream.h"
#include "core/Errors.h"
#include "core/MeasureMap.h"
#include "core/TrackEvent.h"

namespace cadenzo {
namespace {

// Measures 0 and 1 in 4/4, every later one in 3/4, at 480 ticks per quarter.
class FourThenThree final : public TMeasureMap {
public:
    int Resolution() const override { return 480; }
    int32_t MeasureStart(int32_t measure) const override {
        // Both branches give 3840 for measure 2, where the 3/4 measures begin; measure 3 starts at
        // 3840 + 1440 = 5280.
        return measure <= 2 ? measure * 1920 : 3840 + (measure - 2) * 1440;
    }
    int32_t MeasureLength(int32_t measure) const override { return measure < 2 ? 1920 : 1440; }
    TMusicalPosition PositionOf(int32_t time) const override {
        // PositionOf inverts MeasureStart: time 5780 gives measure 2 + 1940 / 1440 = 3, 500 ticks
        // in, so beat 1, tick 20.
        const int32_t measure = time < 3840 ? time / 1920 : 2 + (time - 3840) / 1440;
        const int32_t inMeasure = time - MeasureStart(measure);
        return {measure, inMeasure / 480, inMeasure % 480};
    }
};

TSnap quarterSnap() {
    TSnap snap;
    snap.Enabled = true;
    snap.Interval = siQuarter;
    return snap;
}

TEST(SnapTime, SnapsToTheNearestOrNextGridPosition) {
    const FourThenThree map;
    TSnap snap = quarterSnap();
    int32_t step = 0;
    // 239 ticks past the start of measure 1 is under half of a 480-tick quarter, so it rounds
    // down; 240 is exactly half and rounds up.
    EXPECT_EQ(snap.SnapTime(map, 1920 + 239, step), 1920);
    EXPECT_EQ(step, 480);
    EXPECT_EQ(snap.SnapTime(map, 1920 + 240, step), 2400);
    snap.SnapToNext = true;
    // With SnapToNext, a time already on the grid still moves on to the next step.
    EXPECT_EQ(snap.SnapTime(map, 1920, step), 2400);
    snap.SnapToNext = false;
    snap.Interval = siMeasure;
    EXPECT_EQ(snap.SnapTime(map, 3840 + 700, step), 3840);  // a 3/4 measure is 1440 long
    EXPECT_EQ(step, 1440);
    // 721 is past half of the 1440-tick measure, so it snaps to the start of the next one.
    EXPECT_EQ(snap.SnapTime(map, 3840 + 721, step), 3840 + 1440);
    snap.Interval = siCustom;
    // No custom positions were added, so siCustom returns the time unchanged.
    EXPECT_EQ(snap.SnapTime(map, 1234, step), 1234);
}

TEST(SnapTime, HandlesTripletsShuffleOffsetAndDisabledSnap) {
    TSnap snap = quarterSnap();
    int32_t step = 0;
    snap.Interval = siEighth;
    snap.Triplets = true;
    snap.SnapTime(0, 0, step, 480, 1920);
    // An eighth of 480 is 240, and in triplets two thirds of that is 160.
    EXPECT_EQ(step, 160);
    snap.Triplets = false;
    snap.Interval = siSixteenth;
    snap.Shuffle = 10;
    // The second sixteenth of a beat moves 40 ticks later; the steps alternate 160 and 80.
    EXPECT_EQ(snap.SnapTime(0, 0, step, 480, 1920), 0);
    EXPECT_EQ(step, 160);
    EXPECT_EQ(snap.SnapTime(120, 0, step, 480, 1920), 160);
    EXPECT_EQ(step, 80);
    snap.Shuffle = 0;
    snap.Offset = 10;
    // Offset shifts the whole grid: the sixteenths lie at 120 + 10 = 130, the point nearest to
    // 125.
    EXPECT_EQ(snap.SnapTime(125, 0, step, 480, 1920), 130);
    snap.Interval = siClock;
    snap.Offset = 0;
    // At 24 clocks per quarter one clock of 480 is 20 ticks, so 25 rounds down to 20.
    EXPECT_EQ(snap.SnapTime(25, 0, step, 480, 1920), 20);
    EXPECT_EQ(step, 20);
    snap.Enabled = false;
    EXPECT_EQ(snap.SnapTime(25, 0, step, 480, 1920), 25);
    EXPECT_EQ(step, 20);  // the step is returned all the same
    snap.Enabled = true;
    snap.Interval = siThirtySecond;
    snap.SnapTime(7, 0, step, 4, 16);  // a resolution too small for the grid
    // A thirty-second of a 4-tick quarter is under one tick, and the step comes back as 1, not 0.
    EXPECT_EQ(step, 1);
}

// AddPosition keeps the positions sorted however they are added. Assign copies them only when the
// source's CustomListFlag is set.
TEST(Snap, KeepsCustomPositionsInOrderAndCopiesThemOnlyWhenFlagged) {
    TSnap snap;
    snap.AddPosition(300);
    snap.AddPosition(100);
    snap.AddPosition(200);
    EXPECT_EQ(snap.Position(0), 100);
    EXPECT_TRUE(snap.Contains(200));
    snap.RemovePosition(200);
    EXPECT_FALSE(snap.Contains(200));
    TSnap copy;
    copy.Assign(snap);
    EXPECT_EQ(copy.PositionCount(), 0);
    snap.CustomListFlag = true;
    copy.Assign(snap);
    EXPECT_EQ(copy.PositionCount(), 2);
}

TEST(Snap, SavesAndLoadsItsSettings) {
    TSnap snap;
    snap.Enabled = true;
    snap.SnapToNext = true;
    snap.Interval = siSixteenth;
    snap.ShuffleInterval = siQuarter;
    snap.Offset = -30;
    snap.Shuffle = 7;
    for (int32_t p : {960, 10, 480})
        snap.AddPosition(p);
    TByteWriter out;
    snap.SaveTo(out);
    // Each of the three positions takes 4 bytes after the fixed part.
    ASSERT_EQ(out.Bytes().size(), TSnap::FixedSize + 12);
    EXPECT_EQ(out.Bytes()[0], siSixteenth);
    EXPECT_EQ(out.Bytes()[4], 0xE2);  // -30, little-endian
    EXPECT_EQ(out.Bytes()[15], 1);    // enabled
    EXPECT_EQ(out.Bytes()[20], 3);    // three positions

    auto event = MakeSnapSettings(snap);
    // The settings event holds the saved bytes behind 3 more bytes.
    EXPECT_EQ(event->Text.size(), 3 + out.Bytes().size());
    TSnap read;
    ASSERT_TRUE(ReadSnapSettings(*event, read));
    EXPECT_EQ(read, snap);

    // A payload that announces more positions than it holds is refused and changes nothing.
    std::vector<uint8_t> broken = out.Bytes();
    // The payload now announces 200 positions but holds only 3, so LoadFrom must throw before it
    // assigns anything.
    broken[20] = 200;
    TByteReader in(broken);
    TSnap untouched;
    EXPECT_THROW(untouched.LoadFrom(in), EMidiReadError);
    EXPECT_EQ(untouched, TSnap());
}

TEST(PositionText, ShowsMeasuresOrTicksCountedFromZeroOrOne) {
    const FourThenThree map;
    TDisplaySettings display;
    EXPECT_EQ(PositionText(map, 0, display), "0.0.0");
    // 5780 is measure 3, beat 1, tick 20, counted from zero (see PositionOf).
    EXPECT_EQ(PositionText(map, 3840 + 1440 + 500, display), "3.1.20");
    display.CountFromZero = false;
    // Counting from one adds 1 to the measure, the beat and the tick.
    EXPECT_EQ(PositionText(map, 0, display), "1.1.1");
    display.PositionFormat = pfTicks;
    // In tick format the tick count is shown, plus one when not counting from zero: 95 becomes 96.
    EXPECT_EQ(PositionText(map, 95, display), "96");
}

}  // namespace
}  // namespace cadenzo
