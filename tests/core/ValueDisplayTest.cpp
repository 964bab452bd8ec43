/*
 * Tests TDisplaySettings' text for note names, values and positions, together with the parsers
 * that read such text back. It also checks how ParseTrimmed handles spaces, bad text and numbers
 * out of range.
 */
#include "core/ValueDisplay.h"

#include <gtest/gtest.h>

#include "core/ControlKinds.h"

namespace cadenzo {
namespace {

// By default note 60 is C5, so octave 0 starts at note 0. NoteOctaveOffset -1 shifts the octaves
// down and NoteFlats spells 61 as Db. FixedNoteName ignores the settings and names 60 C3.
TEST(ValueDisplay, NamesNotesWithSharpsOrFlatsAndAMovableOctave) {
    TDisplaySettings display;
    EXPECT_EQ(display.NoteName(60), "C5");
    EXPECT_EQ(display.NoteName(0), "C0");
    EXPECT_EQ(display.NoteName(127), "G10");
    display.NoteFlats = true;
    display.NoteOctaveOffset = -1;
    EXPECT_EQ(display.NoteName(61), "Db4");
    EXPECT_EQ(FixedNoteName(60), "C3");
    EXPECT_EQ(FixedNoteName(13), "C#-1");
}

// Channels show one higher than stored and parse one lower. The hexadecimal style uses a $ prefix,
// a negative value formats as empty, and a failed parse gives -1.
TEST(ValueDisplay, FormatsAndParsesValuesInEachStyle) {
    TDisplaySettings display;
    EXPECT_EQ(display.FormatValue(dkOther, 64), "64");
    EXPECT_EQ(display.FormatValue(dkChannel, 0), "1");
    EXPECT_EQ(display.FormatValue(dkOther, -1), "");
    display.ValueStyles[dkProgramChange] = vsHexadecimal;
    EXPECT_EQ(display.FormatValue(dkProgramChange, 127), "$7F");
    EXPECT_EQ(display.FormatValue(dkProgramChange, 0), "$0");
    // Centered text shows the distance from the center, 0 - 64 = -64; a channel shows that
    // distance plus one, and the hexadecimal style shows the plain value.
    EXPECT_EQ(display.FormatCenteredValue(dkOther, 0, 64), "-64");
    EXPECT_EQ(display.FormatCenteredValue(dkChannel, 64, 64), "1");
    EXPECT_EQ(display.FormatCenteredValue(dkProgramChange, 64, 64), "$40");

    EXPECT_EQ(display.ParseValue(dkOther, "12"), 12);
    EXPECT_EQ(display.ParseValue(dkOther, "$1f"), 31);
    EXPECT_EQ(display.ParseValue(dkOther, ""), -1);
    EXPECT_EQ(display.ParseValue(dkOther, "12a"), -1);
    EXPECT_EQ(display.ParseValue(dkChannel, "10"), 9);
    EXPECT_EQ(display.ParseValue(dkChannel, "x"), -1);
    // Parsing reverses each form: -10 with center 64 gives 54, channel 1 gives 64.
    EXPECT_EQ(display.ParseCenteredValue(dkOther, "-10", 64), 54);
    EXPECT_EQ(display.ParseCenteredValue(dkChannel, "1", 64), 64);
    EXPECT_EQ(display.ParseCenteredValue(dkProgramChange, "$40", 64), 64);
    EXPECT_EQ(display.ParseCenteredValue(dkOther, "?", 64), -1);
}

// Counting from one adds 1 to each part, and the three flags pick which parts are shown. CountText
// and ParseCount follow the same base, and ParseCount trims spaces.
TEST(ValueDisplay, FormatsPositionsCountedFromZeroOrOne) {
    TDisplaySettings display;
    const TMusicalPosition start{0, 0, 0};
    EXPECT_EQ(display.FormatPosition(start, true, true, true), "0.0.0");
    display.CountFromZero = false;
    EXPECT_EQ(display.FormatPosition(start, true, true, true), "1.1.1");
    EXPECT_EQ(display.FormatPosition({3, 1, 5}, true, true, false), "4.2");
    EXPECT_EQ(display.FormatPosition({3, 1, 5}, false, true, true), "2.6");
    EXPECT_EQ(display.FormatPosition({3, 1, 5}, false, false, true), "6");
    EXPECT_EQ(display.FormatPosition({3, 1, 5}, false, false, false), "");
    EXPECT_EQ(display.CountText(0), "1");
    EXPECT_EQ(display.ParseCount(" 4 "), 3);
    EXPECT_EQ(display.ParseCount("four"), -1);
}

// On bad text the target keeps its value, and an 11-digit number is refused as out of range.
// $FFFFFFFF is read as the 32-bit pattern of -1.
TEST(ValueDisplay, ParseTrimmedKeepsTheValueOnBadText) {
    int n = 7;
    EXPECT_TRUE(ParseTrimmed("  42  ", n));
    EXPECT_EQ(n, 42);
    EXPECT_FALSE(ParseTrimmed("4 2", n));
    EXPECT_FALSE(ParseTrimmed("99999999999", n));
    EXPECT_EQ(n, 42);
    EXPECT_TRUE(ParseTrimmed("$FFFFFFFF", n));
    EXPECT_EQ(n, -1);
}

}  // namespace
}  // namespace cadenzo
