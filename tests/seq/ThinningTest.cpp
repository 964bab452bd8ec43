// Thinning a controller row: which events go, on rows built in code (one tick a millisecond),
// and through the sequence with the song's tempo map.

#include <gtest/gtest.h>

#include "seq/ControlRows.h"
#include "seq/MidiSeq.h"
#include "tests/seq/EventBrief.h"
#include "tests/seq/Song.h"

namespace cadenzo {
namespace {

using namespace test;

// A row of events of one controller (or pitch bend), millisecondsApart from each other.
struct TRow {
    TCountedEventList events;
    TRow(int index, const std::vector<int>& values, int32_t millisecondsApart) {
        int32_t at = 0;
        for (const int value : values) {
            auto e = index == ckPitchBend ? PitchBend(at, 0, value) : Control(at, 0, index, value);
            events.Append(e.release());
            at += millisecondsApart;
        }
    }
    std::vector<TTrackEvent*> all() const { return {events.begin(), events.end()}; }
    // The indexes of the chosen events in the row.
    std::vector<int> chosen(const TThinRules& rules) const {
        std::vector<int> indexes;
        for (const TTrackEvent* e : ChooseThinning(all(), rules, [](int32_t t) { return t; }))
            indexes.push_back(events.IndexOf(e));
        return indexes;
    }
};

TThinRules rulesFor(int index, int changeType, bool centred = false, int defaultValue = 0) {
    TThinRules rules;
    rules.Index = index;
    rules.ChangeType = changeType;
    rules.Centred = centred;
    rules.DefaultValue = defaultValue;
    return rules;
}

TEST(Thinning, ARunOfEqualValuesThinsToItsFirstEvent) {
    const TRow row(1, {10, 10, 10, 20, 20, 30}, 100);
    EXPECT_EQ(row.chosen(rulesFor(1, ctContinuous)), (std::vector<int>{1, 2, 4}));
    EXPECT_EQ(row.chosen(rulesFor(64, ctOnOff)), (std::vector<int>{1, 2, 4}));
    EXPECT_TRUE(row.chosen(rulesFor(0, ctDiscrete)).empty());
}

// Pitch bend compares all fourteen bits: equal high bytes are not equal values.
TEST(Thinning, PitchBendRunsCompareTheWholeValue) {
    const TRow row(ckPitchBend, {8192, 8193, 8193}, 100);
    EXPECT_EQ(row.chosen(rulesFor(ckPitchBend, ctContinuous, true)), (std::vector<int>{2}));
}

// Events 10 ms apart: every second one goes, never two neighbours; the peak at 5 and the
// valley at 12 stay although their turn came, and so does the last event.
TEST(Thinning, ARampTenMillisecondsApartKeepsPeaksValleysAndTheLast) {
    const TRow row(1, {50, 60, 70, 80, 90, 100, 90, 80, 70, 60, 50, 45, 40, 50, 60, 70}, 10);
    EXPECT_EQ(row.chosen(rulesFor(1, ctContinuous)), (std::vector<int>{1, 3, 6, 8, 10, 13}));

    // Twenty milliseconds apart is not closer than the threshold: nothing goes.
    const TRow slow(1, {50, 60, 70, 80, 90, 100, 90}, 20);
    EXPECT_TRUE(slow.chosen(rulesFor(1, ctContinuous)).empty());
}

TEST(Thinning, ASelectionLimitsWhatMayGo) {
    const TRow row(1, {50, 60, 70, 80, 90, 100, 90, 80, 70, 60, 50, 45, 40, 50, 60, 70}, 10);
    row.events[6]->SetSelected(true);
    row.events[10]->SetSelected(true);
    EXPECT_EQ(row.chosen(rulesFor(1, ctContinuous)), (std::vector<int>{6, 8, 10}));
}

// The centre of a centred row and a row's default are never thinned; pitch bend's centre is
// beyond the values that can be protected.
TEST(Thinning, ProtectedValues) {
    struct TCase {
        int index;
        bool centred;
        int defaultValue;
        std::vector<int> values;
        std::vector<int> expected;
    };
    const TCase cases[] = {
        {10, true, 64, {60, 64, 66, 68, 70, 72}, {2, 4}},   // centred pan keeps 64
        {10, false, 0, {60, 64, 66, 68, 70, 72}, {1, 3}},   // not centred: 64 goes
        {11, false, 64, {60, 64, 66, 68, 70, 72}, {2, 4}},  // the default stays
        {ckPitchBend, true, 8192, {8000, 8192, 8300, 8400, 8500, 8600}, {1, 3}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.index * 1000 + c.defaultValue);
        const TRow row(c.index, c.values, 10);
        EXPECT_EQ(row.chosen(rulesFor(c.index, ctContinuous, c.centred, c.defaultValue)),
                  c.expected);
    }
}

// Ten ticks are ten milliseconds at 120 beats a minute and sixty at 20: the tempo map decides.
TEST(Thinning, ThinningARowMeasuresTimeThroughTheTempoMap) {
    TMidiSeq seq;
    TSong song;
    song.On(0).Tempo(0, 120).Tempo(1000, 20);
    song.On(1).Control(0, 1, 10).Control(10, 1, 20).Control(20, 1, 30).Control(30, 1, 40);
    song.Control(1000, 1, 50).Control(1010, 1, 60).Control(1020, 1, 70).Control(1030, 1, 80);
    song.LoadInto(seq);
    TTrack& track = seq.Track(1);
    EXPECT_EQ(seq.ThinRow(track, 1, 20), 1);
    std::vector<int32_t> ticks;
    for (const TTrackEvent* e : seq.RowEvents(track, 1, 60))
        ticks.push_back(e->Time);
    EXPECT_EQ(ticks, (std::vector<int32_t>{0, 20, 30, 1000, 1010, 1020, 1030}));
    EXPECT_EQ(seq.UndoCaption(), "&Undo Thin Controls");
    seq.Undo();
    EXPECT_EQ(seq.RowEvents(track, 1, 60).size(), 8u);
    EXPECT_EQ(seq.ThinRow(track, 200, 20), 0);
    EXPECT_EQ(seq.ThinRow(track, 129, 20), 0);
}

}  // namespace
}  // namespace cadenzo
