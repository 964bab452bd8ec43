// The message-data control: stepping and typing the status, the function box, the captions and
// name lists that follow the status, and the "On" box of the switch controllers.

#include <gtest/gtest.h>

#include <ostream>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>

#include "apps/widgets/MidiDataEdit.h"
#include "apps/widgets/NumberSpin.h"
#include "core/ControlKinds.h"
#include "core/ValueDisplay.h"

namespace cadenzo {
namespace {

// Fixture for the message-data control, with helpers that act on its boxes and spins as a user
// would and build packed messages. Each test starts with default display settings.
class MidiDataEditTest : public testing::Test {
protected:
    // As the user picks an entry of a list.
    static void choose(QComboBox* box, const QString& text) {
        const int index = box->findText(text);
        ASSERT_GE(index, 0) << text.toStdString();
        box->setCurrentIndex(index);
        // setCurrentIndex alone does not emit activated, which Qt sends only for a user's pick.
        // The signal is emitted by hand so the control reacts as it would to a user.
        emit box->activated(index);
    }
    static void typeInto(TNumberSpin* spin, const QString& text) {
        // Ctrl+A selects the spin's text, so the typed keys replace it instead of adding to it.
        QTest::keyClick(spin, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(spin, text);
    }
    static uint32_t packed(int status, int data1, int data2) {
        // Status goes in the low byte, data 1 in the next byte and data 2 in the third. For
        // example, packed(0xB5, 60, 100) is 0x643CB5.
        return static_cast<uint32_t>(status | data1 << 8 | data2 << 16);
    }

    TDisplaySettings display;
    // display is declared first, so it is built before the control that is given it.
    TMidiDataEdit edit{display};
};

struct StatusStepCase {
    int start;
    bool up;
    int expected;
};
// Prints the parameter in hexadecimal so a failing case names its status.
void PrintTo(const StatusStepCase& c, std::ostream* out) {
    *out << std::hex << c.start << (c.up ? " up" : " down");
}

class MidiDataEditStatusStepTest : public MidiDataEditTest,
                                   public testing::WithParamInterface<StatusStepCase> {};

TEST_P(MidiDataEditStatusStepTest, StepsThroughEveryStatusBetween80AndFF) {
    const StatusStepCase& c = GetParam();
    edit.SetPacked(packed(c.start, 60, 100));
    QSignalSpy changed(&edit, &TMidiDataEdit::statusChanged);
    if (c.up)
        edit.StatusSpin()->stepUp();
    else
        edit.StatusSpin()->stepDown();
    EXPECT_EQ(edit.Status(), c.expected);
    // At 0x80 stepping down and at 0xFF stepping up the status stays put and no signal is sent. A
    // value below 0x80 steps to 0x80 in either direction.
    EXPECT_EQ(changed.count(), c.start == c.expected ? 0 : 1);
    // Data 1 set to 60 survives the status step.
    EXPECT_EQ(edit.Data1(), 60);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MidiDataEditStatusStepTest,
    testing::Values(StatusStepCase{0x8F, true, 0x90}, StatusStepCase{0xFF, true, 0xFF},
                    StatusStepCase{0x90, false, 0x8F}, StatusStepCase{0x80, false, 0x80},
                    StatusStepCase{0x40, true, 0x80}, StatusStepCase{0x40, false, 0x80}));

TEST_F(MidiDataEditTest, FunctionBoxListsTheChannelTypesThenEverySystemStatus) {
    QComboBox* box = edit.FunctionBox();
    // There are seven channel types (0 to 6), then the sixteen system statuses 0xF0 to 0xFF at 7
    // to 22, so 0xFA selects entry 17.
    ASSERT_EQ(box->count(), 23);
    EXPECT_EQ(box->itemText(0), "Note Off");
    EXPECT_EQ(box->itemText(6), "Pitch Wheel Change");
    EXPECT_EQ(box->itemText(7), "System Exclusive");
    EXPECT_EQ(box->itemText(8), "Midi Time Code Qtr. Frame");
    EXPECT_EQ(box->itemText(22), "System Reset");
    edit.SetPacked(packed(0xFA, 0, 0));
    EXPECT_EQ(box->currentText(), "Start");
    edit.SetPacked(packed(0x40, 0, 0));
    // 0x40 is no status, so nothing in the box is selected.
    EXPECT_EQ(box->currentIndex(), -1);
}

TEST_F(MidiDataEditTest, ChoosingSongSelectClearsTheDataAndHidesTheSecondGroup) {
    edit.SetPacked(packed(0x93, 60, 100));
    QSignalSpy status(&edit, &TMidiDataEdit::statusChanged);
    QSignalSpy data1(&edit, &TMidiDataEdit::data1Changed);
    choose(edit.FunctionBox(), "Song Select");
    // The data bytes are cleared, so only the status 0xF3 is left, and one status signal and one
    // data 1 signal follow.
    EXPECT_EQ(edit.Packed(), 0xF3u);
    EXPECT_EQ(status.count(), 1);
    EXPECT_EQ(data1.count(), 1);
    EXPECT_TRUE(edit.Data2Group()->isHidden());
    EXPECT_FALSE(edit.Data1Group()->isHidden());
    EXPECT_EQ(edit.Data1Group()->title(), "Song Number");
    // A system status has no channel, so the channel spin is hidden.
    EXPECT_TRUE(edit.ChannelSpin()->isHidden());
    EXPECT_TRUE(edit.NameList()->isHidden());
}

TEST_F(MidiDataEditTest, ChoosingAChannelTypeKeepsTheChannelAndTheData) {
    edit.SetPacked(packed(0x95, 60, 100));
    choose(edit.FunctionBox(), "Control Change");
    // Only the high nibble changes, from 9 to B. The channel nibble 5 and both data bytes stay.
    EXPECT_EQ(edit.Packed(), packed(0xB5, 60, 100));
    EXPECT_EQ(edit.ChannelSpin()->text(), "6");  // channels count from one by default
}

struct LayoutCase {
    int status;
    int data1;
    const char* caption1;
    const char* caption2;   // nullptr: the group is hidden
    const char* listLabel;  // nullptr: no name list
    const char* listEntry;  // the entry data 1 selects
};
void PrintTo(const LayoutCase& c, std::ostream* out) {
    *out << std::hex << c.status << " " << std::dec << c.data1;
}

class MidiDataEditLayoutTest : public MidiDataEditTest,
                               public testing::WithParamInterface<LayoutCase> {};

TEST_P(MidiDataEditLayoutTest, CaptionsAndNameListFollowTheStatus) {
    const LayoutCase& c = GetParam();
    edit.SetPacked(packed(c.status, c.data1, 0));
    EXPECT_EQ(edit.Data1Group()->title(), c.caption1);
    EXPECT_EQ(edit.Data2Group()->isHidden(), c.caption2 == nullptr);
    if (c.caption2) {
        EXPECT_EQ(edit.Data2Group()->title(), c.caption2);
    }
    EXPECT_EQ(edit.NameList()->isHidden(), c.listLabel == nullptr);
    if (c.listLabel) {
        EXPECT_EQ(edit.NameListLabel()->text(), c.listLabel);
        // Each name list shown has 128 entries, one for each value of data 1, and data 1 picks the
        // current one.
        EXPECT_EQ(edit.NameList()->count(), 128);
        EXPECT_EQ(edit.NameList()->currentText(), c.listEntry);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MidiDataEditLayoutTest,
    testing::Values(
        LayoutCase{0x91, 60, "Note Number", "Velocity", "Note Name", "C5"},
        LayoutCase{0xA0, 61, "Note Number", "Pressure Value", "Note Name", "C#5"},
        LayoutCase{0xB0, 7, "Controller Number", "Channel Volume MSB", "Controller Name",
                   "Channel Volume MSB"},
        LayoutCase{0xB0, 64, "Controller Number", "<63=Off >64=On", "Controller Name",
                   "Damper Pedal On/Off"},
        LayoutCase{0xB0, 122, "Controller Number", "0=Off     127=On", "Controller Name",
                   "Local Control On/Off"},
        LayoutCase{0xB0, 126, "Controller Number", "# of Channels (0=Receiver Channels)",
                   "Controller Name", "Mono Mode On"},
        LayoutCase{0xC0, 0, "Program Number", nullptr, "GM Program Name", "Acoustic Grand Piano"},
        LayoutCase{0xCF, 127, "Program Number", nullptr, "GM Program Name", "Gunshot"},
        LayoutCase{0xD0, 0, "Pressure Value", nullptr, nullptr, nullptr},
        LayoutCase{0xE0, 0, "Pitch Wheel LSB", "Pitch Wheel MSB", nullptr, nullptr},
        LayoutCase{0xF0, 0, "Manufacturer's ID", "Exclusive Data", nullptr, nullptr},
        LayoutCase{0xF2, 0, "Song Position LSB", "Song Position MSB", nullptr, nullptr},
        LayoutCase{0xFD, 0, "Undefined", "Undefined", nullptr, nullptr},
        LayoutCase{0x40, 0, "", "", nullptr, nullptr}));

TEST_F(MidiDataEditTest, StatusesWithoutDataHideBothGroups) {
    // These statuses take no data bytes, so both groups are hidden.
    for (int status : {0xF6, 0xF8, 0xFE, 0xFF}) {
        edit.SetPacked(packed(status, 0, 0));
        EXPECT_TRUE(edit.Data1Group()->isHidden()) << status;
        EXPECT_TRUE(edit.Data2Group()->isHidden()) << status;
    }
}

TEST_F(MidiDataEditTest, SwitchControllersShowTheOnBoxCheckedAbove63) {
    // Controller 64 is a switch, and its value 64 is above 63, so the box starts checked.
    edit.SetPacked(packed(0xB0, 64, 64));
    EXPECT_FALSE(edit.OnBox()->isHidden());
    EXPECT_TRUE(edit.OnBox()->isChecked());
    QSignalSpy data2(&edit, &TMidiDataEdit::data2Changed);
    edit.OnBox()->click();
    EXPECT_EQ(edit.Data2(), 0);
    // Unchecking writes 0 and checking writes 127, each with its own data2Changed signal.
    edit.OnBox()->click();
    EXPECT_EQ(edit.Data2(), 127);
    EXPECT_EQ(data2.count(), 2);

    // Controller 7 is not a switch, so the box is hidden.
    edit.SetPacked(packed(0xB0, 7, 100));
    EXPECT_TRUE(edit.OnBox()->isHidden());
}

TEST_F(MidiDataEditTest, ChoosingAControllerByNameChangesTheValueCaption) {
    edit.SetPacked(packed(0xB2, 1, 90));
    QSignalSpy data1(&edit, &TMidiDataEdit::data1Changed);
    // Picking by name sets data 1 to that controller's number, 10. Data 2 keeps 90 while its
    // caption changes to the new controller.
    choose(edit.NameList(), "Pan MSB");
    EXPECT_EQ(edit.Data1(), 10);
    EXPECT_EQ(data1.count(), 1);
    EXPECT_EQ(edit.Data2Group()->title(), "Pan MSB");
    EXPECT_EQ(edit.Data2(), 90);
}

TEST_F(MidiDataEditTest, TypedNumbersTakeTheLowByteAndIgnoreWhatIsNoNumber) {
    edit.SetPacked(packed(0x90, 60, 100));
    // A leading $ marks hexadecimal. 0x1B3 does not fit a byte, and its low byte 0xB3 is kept.
    typeInto(edit.StatusSpin(), "$1B3");
    EXPECT_EQ(edit.Status(), 0xB3);
    typeInto(edit.StatusSpin(), "loud");
    EXPECT_EQ(edit.Status(), 0xB3);
    typeInto(edit.Data1Spin(), "7");
    EXPECT_EQ(edit.Data1(), 7);
    EXPECT_EQ(edit.Data2Group()->title(), "Channel Volume MSB");
    // Data bytes stop at 127: a larger number leaves the value as it was.
    typeInto(edit.Data2Spin(), "200");
    // keyClicks types one key at a time: 2 and 20 are taken and the last 0 is turned away, which
    // leaves 20.
    EXPECT_EQ(edit.Data2(), 20);
}

TEST_F(MidiDataEditTest, FieldsFollowTheValueDisplayStyles) {
    display.ValueStyles[dkOther] = vsHexadecimal;
    display.ValueStyles[dkProgramChange] = vsDecimalPlusOne;
    edit.SetPacked(packed(0xC3, 0, 0));
    EXPECT_EQ(edit.StatusSpin()->text(), "$C3");
    // With the plus-one style, program 0 shows as 1. The channel nibble 3 shows as 4.
    EXPECT_EQ(edit.Data1Spin()->text(), "1");
    EXPECT_EQ(edit.ChannelSpin()->text(), "4");
    // Typed back in the same style.
    typeInto(edit.Data1Spin(), "10");
    // A typed 10 in the plus-one style is stored as 9.
    EXPECT_EQ(edit.Data1(), 9);
}

TEST_F(MidiDataEditTest, ChannelAndDataSpinsStopAtTheirEnds) {
    // Channel 0xF, data 1 at 127 and data 2 at 0 are each at an end, so the three steps below
    // change nothing.
    edit.SetPacked(packed(0x9F, 127, 0));
    edit.ChannelSpin()->stepUp();
    edit.Data1Spin()->stepUp();
    edit.Data2Spin()->stepDown();
    EXPECT_EQ(edit.Packed(), packed(0x9F, 127, 0));
    edit.ChannelSpin()->stepDown();
    EXPECT_EQ(edit.Status(), 0x9E);
}

TEST_F(MidiDataEditTest, TheLockLeavesOnlyTheDataBytesChangeable) {
    // Locking disables the function box, status and channel, so the status byte cannot be changed.
    edit.SetLocked(true);
    EXPECT_FALSE(edit.FunctionBox()->isEnabled());
    EXPECT_FALSE(edit.StatusSpin()->isEnabled());
    EXPECT_FALSE(edit.ChannelSpin()->isEnabled());
    EXPECT_TRUE(edit.Data1Spin()->isEnabled());
    EXPECT_TRUE(edit.Data2Spin()->isEnabled());
}

}  // namespace
}  // namespace cadenzo
