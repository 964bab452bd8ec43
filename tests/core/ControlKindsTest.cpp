/*
 * Tests the control-kind table, covering which byte of an event holds its value and how the
 * display style turns that value into text. It also covers the behaviour a control kit falls back
 * on, the sort priorities, the status templates and the controller names. Each test builds events
 * or a kit and compares against literal values.
 */
#include "core/ControlKinds.h"

#include <gtest/gtest.h>

#include "core/MidiEnvironment.h"
#include "kit/Kit.h"
#include "tests/core/EventBuilders.h"

namespace cadenzo {
namespace {

using namespace test;

// The table decides which byte holds a kind's value and in which style it is shown.
TEST(ControlKinds, EachKindIsReadFromItsOwnByteAndShownInItsOwnStyle) {
    TMidiEnvironment env;
    // Styles of the display kinds: other, channel, program, bank, control, note.
    env.Display.ValueStyles = {vsHexadecimal, vsDecimal, vsDecimalPlusOne,
                               vsHexadecimal, vsDecimal, vsDecimal};
    struct Case {
        const char* what;
        std::unique_ptr<TTrackEvent> event;
        int value;
        const char* shown;
    } cases[] = {
        {"bank select MSB", Control(0, 0, 0, 10), 10, "$A"},
        {"bank select LSB", Control(0, 0, 32, 10), 10, "$A"},
        {"volume", Control(0, 0, 7, 10), 10, "10"},
        {"pan, centred", Control(0, 0, 10, 10), 10, "-54"},
        {"program, in data 1", Program(0, 0, 10), 10, "11"},
        {"channel pressure, in data 1", TTrackEvent::Create(0, 0xD0, 10, 99), 10, "$A"},
        {"key pressure, in data 2", KeyPressure(0, 0, 60, 10), 10, "$A"},
        {"pitch bend, 14 bits", PitchBend(0, 0, 8192 + 10), 8202, "$200A"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.event->GetControlValue(), c.value) << c.what;
        EXPECT_EQ(c.event->ControlValueText(env), c.shown) << c.what;
    }
}

// A control kit without a row for a kind falls back on the kind's own behaviour.
TEST(ControlKinds, AKitWithoutARowForAKindUsesTheKindsBehaviour) {
    // The kit has no rows, so every answer below comes from the kind's own defaults.
    TKit kit;
    kit.Type = ktControls;
    EXPECT_EQ(kit.ChangeTypeOf(64), ctOnOff);
    EXPECT_EQ(kit.ChangeTypeOf(126), ctOneShotAndValue);
    EXPECT_EQ(kit.ChangeTypeOf(ckProgramChange), ctDiscrete);
    EXPECT_EQ(kit.ChangeTypeOf(7), ctContinuous);
    EXPECT_EQ(kit.DefaultOf(7), 100);
    EXPECT_EQ(kit.DefaultOf(11), 127);
    EXPECT_EQ(kit.DefaultOf(ckPitchBend), 8192);
    EXPECT_TRUE(kit.IsCentred(10));
    EXPECT_TRUE(kit.IsCentred(ckPitchBend));
    EXPECT_FALSE(kit.IsCentred(7));
}

TEST(ControlKinds, PrioritiesPutResetsFirstAndBankBeforeProgramBeforeVolume) {
    auto priority = [](int kind) { return ControlKindInfo(kind).SortPriority; };
    EXPECT_EQ(priority(121), 0);
    EXPECT_LT(priority(0), priority(32));
    EXPECT_LT(priority(32), priority(ckProgramChange));
    EXPECT_LT(priority(ckProgramChange), priority(7));
    EXPECT_LT(priority(101), priority(6));  // parameter number before its data entry
    // Key pressure value sorts last of all kinds.
    EXPECT_EQ(priority(ckKeyPressureValue), ControlKindCount - 1);
}

TEST(ControlKinds, TemplatesAndNames) {
    // A controller's template holds the controller number in the high byte and status 0xB0 in the
    // low byte, as 0x07B0 for volume; program change and pitch bend give the bare status.
    EXPECT_EQ(ControlTemplate(7), 0x07B0u);
    EXPECT_EQ(ControlTemplate(ckProgramChange), 0xC0u);
    EXPECT_EQ(ControlTemplate(ckPitchBend), 0xE0u);
    // The names are compared exactly, including the double space in some of them.
    EXPECT_STREQ(ControllerName(4), "Foot  MSB");
    EXPECT_STREQ(ControllerName(43), "Expression  LSB");
    EXPECT_STREQ(ControllerName(51), "General 4 LSB");
    EXPECT_STREQ(ControllerName(35), "Undefined");
    EXPECT_STREQ(ControllerName(84), "Portamento Control");
    EXPECT_STREQ(ControllerName(127), "Poly Mode On");
    EXPECT_STREQ(ChangeTypeName(ctOnOffHalf), "On/Off/Half");
}

}  // namespace
}  // namespace cadenzo
