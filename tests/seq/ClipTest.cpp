/*
 * Checks two real-time settings computations: mapping a clip note through the transposition type,
 * interval set and note limits, and folding a playback position into the loop. The transposition
 * cases all use base note 60, and -1 marks a case where no note sounds.
 */
#include <gtest/gtest.h>

#include "seq/Track.h"

namespace cadenzo {
namespace {

struct TransposeCase {
    const char* name;
    uint8_t type;
    uint16_t scale;
    int lowest, highest;
    int clipNote, key, sounds;
};

// Lets googletest print only the case name when a parameterised case fails.
void PrintTo(const TransposeCase& c, std::ostream* out) {
    *out << c.name;
}

class ClipTransposition : public testing::TestWithParam<TransposeCase> {};

TEST_P(ClipTransposition, GivesTheNoteTheKeyMakesOfTheClipNote) {
    const TransposeCase& c = GetParam();
    TRealTimeSettings settings;
    settings.TranspositionType = c.type;
    settings.IntervalSet = c.scale;
    settings.BaseNote = 60;
    settings.LowestNote = c.lowest;
    settings.HighestNote = c.highest;
    EXPECT_EQ(settings.TransposeClipNote(c.clipNote, c.key), c.sounds);
}

constexpr uint16_t major = 0xAB5;  // 0, 2, 4, 5, 7, 9, 11

// In the chromatic case the note moves by key minus base: 64 + (62 - 60) = 66. The limit cases
// move by whole octaves: 20 is raised to 44 for lowest 40, 90 is lowered to 66 for highest 70, and
// 60 climbs 8329 octaves to 100008.
INSTANTIATE_TEST_SUITE_P(
    Settings, ClipTransposition,
    testing::Values(TransposeCase{"None", 0, 0, 0, 0, 64, 50, 64},
                    TransposeCase{"Chromatic", 1, 0, 0, 0, 64, 62, 66},
                    TransposeCase{"ScaleThirdFromD", 2, major, 0, 0, 64, 62, 65},
                    TransposeCase{"ScaleRootFromE", 2, major, 0, 0, 60, 64, 64},
                    TransposeCase{"ScaleOctaveUp", 2, major, 0, 0, 76, 60, 76},
                    TransposeCase{"ScaleWrapsIntoNextOctave", 2, major, 0, 0, 71, 62, 72},
                    TransposeCase{"KeyOutsideScale", 2, major, 0, 0, 64, 61, -1},
                    TransposeCase{"ClipNoteOutsideScale", 2, major, 0, 0, 61, 60, -1},
                    TransposeCase{"ClipNoteBelowBase", 2, major, 0, 0, 59, 60, -1},
                    TransposeCase{"EmptyScale", 2, 0, 0, 0, 60, 60, -1},
                    TransposeCase{"UnknownType", 3, major, 0, 0, 60, 60, -1},
                    TransposeCase{"RaisedToLowest", 1, 0, 40, 0, 60, 20, 44},
                    TransposeCase{"LoweredToHighest", 1, 0, 0, 70, 60, 90, 66},
                    TransposeCase{"FarBelowLowest", 1, 0, 100000, 0, 60, 60, 100008}));

// The loop bounds are on the 768 grid while positions use 480, so the loop spans 480 to 1440 here.
// That is why 1440 folds to 480, 1500 folds to 540, and 100 is kept.
TEST(ClipLooping, FoldsPositionsIntoTheLoop) {
    TRealTimeSettings settings;
    EXPECT_EQ(settings.FoldLoopPosition(5000, 480), 5000);  // looping off
    settings.LoopingEnabled = 1;
    settings.LoopStart = 768;    // one quarter on the 768 grid
    settings.LoopEnd = 768 * 3;  // three quarters
    EXPECT_EQ(settings.FoldLoopPosition(100, 480), 100);
    EXPECT_EQ(settings.FoldLoopPosition(480, 480), 480);
    EXPECT_EQ(settings.FoldLoopPosition(1440, 480), 480);
    EXPECT_EQ(settings.FoldLoopPosition(1500, 480), 540);
    settings.LoopEnd = settings.LoopStart;
    EXPECT_FALSE(settings.Loops());
    EXPECT_EQ(settings.FoldLoopPosition(1500, 480), 1500);
}

}  // namespace
}  // namespace cadenzo
