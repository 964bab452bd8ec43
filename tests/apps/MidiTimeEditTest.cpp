// The position box: typing, stepping, choosing fields and announcing a change once per press.

#include <gtest/gtest.h>

#include <ostream>

#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include "apps/seqwidgets/MidiTimeEdit.h"
#include "seq/MidiSeq.h"

namespace cadenzo {
namespace {

class MidiTimeEditTest : public testing::Test {
protected:
    // The edit is shown and given the focus because every test below drives it with key clicks and
    // mouse clicks sent to its widgets.
    MidiTimeEditTest() {
        edit.SetSequence(&seq);
        edit.show();
        edit.setFocus();
    }

    // Counting from one and the division of a new song (768 ticks per quarter).
    void countFromOne() {
        // Leaves the song's tick division as it is; FormatChanged then makes the edit take up the
        // changed display setting, as the tests do after each format change.
        env.Display.CountFromZero = false;
        edit.FormatChanged();
    }
    void type(const char* keys) { QTest::keyClicks(edit.Buttons(), keys); }
    void key(Qt::Key k) { QTest::keyClick(edit.Buttons(), k); }
    void clickField(int field) {
        QTest::mouseClick(&edit, Qt::LeftButton, {}, edit.FieldRect(field).center());
    }

    // Declared before seq because seq is built from it: members are initialised in declaration
    // order, so moving env below seq would hand seq an unbuilt environment.
    TMidiEnvironment env;
    TMidiSeq seq{env};
    TMidiTimeEdit edit;
};

// In 4/4 at 768 ticks a quarter a measure is 3072 ticks, so measure 12 counted from one is index
// 11: 11 * 3072 = 33792 ticks.
TEST_F(MidiTimeEditTest, TypedMeasureCountsFromOneAndIgnoresALeadingZero) {
    countFromOne();
    clickField(TMidiTimeEdit::fMeasure);
    type("0");
    EXPECT_EQ(edit.Time(), 0);
    type("12");
    EXPECT_EQ(edit.Text(), "12.1.1");
    EXPECT_EQ(edit.Time(), 11 * 4 * 768);
}

// In three beats to the measure a typed 5 is refused and leaves the time alone, while beat 3
// counted from one is 2 * 768 = 1536 ticks in.
TEST_F(MidiTimeEditTest, TypedBeatMustLieInsideTheMeasureOfThreeFour) {
    countFromOne();
    seq.SetTimeSignature(0, 3, 3, 4);
    edit.SetTime(0);
    clickField(TMidiTimeEdit::fBeat);
    type("5");
    EXPECT_EQ(edit.Time(), 0);
    type("3");
    EXPECT_EQ(edit.Text(), "1.3.1");
    EXPECT_EQ(edit.Time(), 2 * 768);
    // A second digit that makes no beat starts a new number of its own.
    type("2");
    EXPECT_EQ(edit.Text(), "1.2.1");
}

// Counting from zero here; 76 is kept since it lies below 768, but 768 would fill a whole quarter,
// so the 8 starts a new number.
TEST_F(MidiTimeEditTest, TypedTickBelowTheResolutionIsTakenAndLargerNumbersRestart) {
    clickField(TMidiTimeEdit::fTick);
    type("76");
    EXPECT_EQ(edit.Time(), 76);
    type("8");  // 768 is a whole quarter: the 8 begins again
    EXPECT_EQ(edit.Time(), 8);
}

TEST_F(MidiTimeEditTest, BackspaceShortensTheShownNumberUntilOneDigitIsLeft) {
    // Counting from zero: 12 * 3072 + 5 reads as measure 12, beat 0, tick 5.
    edit.SetTime(12 * 3072 + 5);  // "12.0.5"
    clickField(TMidiTimeEdit::fMeasure);
    key(Qt::Key_Backspace);
    EXPECT_EQ(edit.Text(), "1.0.5");
    // The remaining digit stays typed: the next digit extends it.
    type("4");
    EXPECT_EQ(edit.Text(), "14.0.5");
    key(Qt::Key_Backspace);
    key(Qt::Key_Backspace);
    EXPECT_EQ(edit.Text(), "1.0.5");
    // With one digit left the typing starts afresh.
    type("3");
    EXPECT_EQ(edit.Text(), "3.0.5");
}

// Counting from one, typed 100 is tick 99, and a typed 0 is refused the same way as in the measure
// field.
TEST_F(MidiTimeEditTest, PlainTicksTakeTheTypedNumberCountedFromOne) {
    countFromOne();
    env.Display.PositionFormat = pfTicks;
    edit.FormatChanged();
    EXPECT_EQ(edit.ActiveField(), TMidiTimeEdit::fTicks);
    type("0");
    EXPECT_EQ(edit.Time(), 0);
    type("100");
    EXPECT_EQ(edit.Time(), 99);
    EXPECT_EQ(edit.Text(), "100");
}

// No SetSequence call, so the edit has no time signatures and offers only the plain tick field; Up
// adds one tick.
TEST_F(MidiTimeEditTest, WithoutASongTheTimeIsAPlainTickNumber) {
    TMidiTimeEdit plain;
    plain.show();
    plain.setFocus();
    EXPECT_EQ(plain.ActiveField(), TMidiTimeEdit::fTicks);
    QTest::keyClicks(plain.Buttons(), "250");
    EXPECT_EQ(plain.Text(), "250");
    QTest::keyClick(plain.Buttons(), Qt::Key_Up);
    EXPECT_EQ(plain.Time(), 251);
}

// One arrow press: the field that takes it, the time before, the direction and the time expected
// after.
struct StepCase {
    const char* name;
    int field;
    int32_t start;
    bool up;
    int32_t expected;
};
// Test names read as the case's name.
void PrintTo(const StepCase& c, std::ostream* out) {
    *out << c.name;
}

class MidiTimeEditStepTest : public MidiTimeEditTest,
                             public testing::WithParamInterface<StepCase> {};

// Measures 0 and 1 are 4/4 (3072 ticks each), so the 3/4 measures begin at 6144; the cases below
// cross that boundary both ways.
TEST_P(MidiTimeEditStepTest, StepsTheActiveFieldThroughTheTimeSignatures) {
    // 4/4 (3072 ticks a measure) up to measure 2, 3/4 (2304) from there.
    seq.SetTimeSignature(2, 2, 3, 4);
    const StepCase& c = GetParam();
    edit.SetTime(c.start);
    clickField(c.field);
    key(c.up ? Qt::Key_Up : Qt::Key_Down);
    EXPECT_EQ(edit.Time(), c.expected);
}

// The lambda names each instantiated test after its case's name, so a failure reads as e.g.
// Cases/MidiTimeEditStepTest.StepsTheActiveFieldThroughTheTimeSignatures/MeasureUp.
INSTANTIATE_TEST_SUITE_P(
    Cases, MidiTimeEditStepTest,
    testing::Values(
        StepCase{"MeasureUp", TMidiTimeEdit::fMeasure, 100, true, 3072 + 100},
        StepCase{"MeasureDownStopsAtZero", TMidiTimeEdit::fMeasure, 100, false, 100},
        StepCase{"MeasureUpIntoThreeFour", TMidiTimeEdit::fMeasure, 3072, true, 6144},
        StepCase{"BeatUpCarriesIntoNextMeasure", TMidiTimeEdit::fBeat, 3 * 768, true, 3072},
        StepCase{"BeatDownBorrowsFromMeasure", TMidiTimeEdit::fBeat, 3072, false, 3 * 768},
        StepCase{"BeatDownStopsAtStart", TMidiTimeEdit::fBeat, 5, false, 5},
        StepCase{"BeatUpInThreeFour", TMidiTimeEdit::fBeat, 6144 + 2 * 768, true, 6144 + 2304},
        StepCase{"TickUp", TMidiTimeEdit::fTick, 767, true, 768},
        StepCase{"TickDownStopsAtZero", TMidiTimeEdit::fTick, 0, false, 0}),
    [](const testing::TestParamInfo<StepCase>& info) { return info.param.name; });

// The clicks go in an order other than left to right, so a pass cannot come from each click simply
// moving one field further.
TEST_F(MidiTimeEditTest, ClicksAndArrowKeysChooseTheField) {
    edit.SetTime(10 * 3072 + 2 * 768 + 300);  // "10.2.300"
    for (int field : {TMidiTimeEdit::fTick, TMidiTimeEdit::fMeasure, TMidiTimeEdit::fBeat}) {
        clickField(field);
        EXPECT_EQ(edit.ActiveField(), field);
    }
    // Starting from the beat field, one Right reaches the tick and the second stays there; from
    // the tick, the third Left finds the measure already chosen and stays.
    key(Qt::Key_Right);
    key(Qt::Key_Right);
    EXPECT_EQ(edit.ActiveField(), TMidiTimeEdit::fTick);
    key(Qt::Key_Left);
    key(Qt::Key_Left);
    key(Qt::Key_Left);
    EXPECT_EQ(edit.ActiveField(), TMidiTimeEdit::fMeasure);
}

// Whichever field the click chose: a click right of the text chooses the tick.
TEST_F(MidiTimeEditTest, APositionIsTypedAsItReads) {
    // Counting from one, "3.2.100" is 2 * 3072 + 768 + 99 = 7011 ticks; the time is reset before
    // each round so a leftover value cannot pass.
    countFromOne();
    for (const int field : {TMidiTimeEdit::fMeasure, TMidiTimeEdit::fBeat, TMidiTimeEdit::fTick})
        for (const char* typed : {"3.2.100", "3:2:100"}) {
            edit.SetTime(7 * 3072 + 500);
            clickField(field);
            type(typed);
            EXPECT_EQ(edit.Text(), "3.2.100") << typed << " from field " << field;
            EXPECT_EQ(edit.Time(), 2 * 3072 + 768 + 99) << typed << " from field " << field;
        }
    // The keypad's decimal key, whichever sign it gives, also ends the field.
    clickField(TMidiTimeEdit::fMeasure);
    QTest::keyClick(edit.Buttons(), Qt::Key_Comma, Qt::KeypadModifier);
    EXPECT_EQ(edit.ActiveField(), TMidiTimeEdit::fBeat);
    // The tick is the last field: a separator there leaves it.
    key(Qt::Key_Period);
    key(Qt::Key_Period);
    EXPECT_EQ(edit.ActiveField(), TMidiTimeEdit::fTick);
}

// Coming back from plain ticks, the edit is expected to land on the tick field of the measure
// format.
TEST_F(MidiTimeEditTest, ChangingToMeasuresLeavesThePlainTickField) {
    env.Display.PositionFormat = pfTicks;
    edit.FormatChanged();
    EXPECT_EQ(edit.ActiveField(), TMidiTimeEdit::fTicks);
    env.Display.PositionFormat = pfMeasuresBeatsTicks;
    edit.FormatChanged();
    EXPECT_EQ(edit.ActiveField(), TMidiTimeEdit::fTick);
}

// While the key is held the time already shows the new value but timeChanged stays silent until
// the release.
TEST_F(MidiTimeEditTest, AnnouncesOnKeyReleaseAndOnlyWhenTheValueChanged) {
    QSignalSpy changed(&edit, &TMidiTimeEdit::timeChanged);
    clickField(TMidiTimeEdit::fTick);
    QTest::keyPress(edit.Buttons(), Qt::Key_Up);
    EXPECT_EQ(edit.Time(), 1);
    EXPECT_TRUE(edit.Tracking());
    EXPECT_EQ(changed.count(), 0);
    // A running song position does not overwrite the value being edited.
    edit.SetTimeIfIdle(5000);
    EXPECT_EQ(edit.Time(), 1);
    QTest::keyRelease(edit.Buttons(), Qt::Key_Up);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toInt(), 1);
    EXPECT_FALSE(edit.Tracking());

    // Each key() is a press and release: the first Down goes from 1 to 0 and is announced, the
    // second finds 0 already, changes nothing and adds no signal.
    key(Qt::Key_Down);
    key(Qt::Key_Down);  // already at 0: nothing new to announce
    EXPECT_EQ(changed.count(), 2);
    // Outside a press the running position is taken, and taking it is not announced.
    edit.SetTimeIfIdle(5000);
    EXPECT_EQ(edit.Time(), 5000);
    EXPECT_EQ(changed.count(), 2);
}

// No arrow has been used yet, so the first Space goes up; after the down arrow is clicked, Space
// goes down.
TEST_F(MidiTimeEditTest, SpaceClicksTheArrowThatWasLastPressed) {
    clickField(TMidiTimeEdit::fTick);
    edit.SetTime(10);
    key(Qt::Key_Space);
    EXPECT_EQ(edit.Time(), 11);
    QTest::mouseClick(edit.Buttons()->DownButton(), Qt::LeftButton);
    EXPECT_EQ(edit.Time(), 10);
    key(Qt::Key_Space);
    EXPECT_EQ(edit.Time(), 9);
}

// The wait allows up to ten seconds for auto-repeat to add three more steps, and the count checked
// after it shows that none of those steps was announced.
TEST_F(MidiTimeEditTest, HoldingAnArrowRepeatsAndAnnouncesOnceOnRelease) {
    QSignalSpy changed(&edit, &TMidiTimeEdit::timeChanged);
    clickField(TMidiTimeEdit::fTick);
    QToolButton* up = edit.Buttons()->UpButton();
    QTest::mousePress(up, Qt::LeftButton);
    EXPECT_EQ(edit.Time(), 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return edit.Time() >= 4; }, 10000));
    EXPECT_EQ(changed.count(), 0);
    QTest::mouseRelease(up, Qt::LeftButton);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toInt(), edit.Time());
}

}  // namespace
}  // namespace cadenzo
