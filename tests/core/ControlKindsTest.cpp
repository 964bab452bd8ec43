#include "core/ControlKinds.h"

#include <gtest/gtest.h>

namespace cadenzo {
namespace {

struct KindRow {
    int kind;
    uint8_t displayKind, flags;
    uint16_t defaultValue;
    uint8_t changeType, widthClass, valueByte, pairedKind;
};

void PrintTo(const KindRow& c, std::ostream* out) {
    *out << c.kind;
}

class ControlKindTable : public testing::TestWithParam<KindRow> {};

TEST_P(ControlKindTable, HoldsTheFixedValuesOfEachKind) {
    const KindRow& row = GetParam();
    const TControlKind& k = ControlKindInfo(row.kind);
    EXPECT_EQ(k.DisplayKind, row.displayKind);
    EXPECT_EQ(k.Flags, row.flags);
    EXPECT_EQ(k.Default, row.defaultValue);
    EXPECT_EQ(k.ChangeType, row.changeType);
    EXPECT_EQ(k.WidthClass, row.widthClass);
    EXPECT_EQ(k.ValueByte, row.valueByte);
    EXPECT_EQ(k.PairedKind, row.pairedKind);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, ControlKindTable,
    testing::Values(
        KindRow{0, dkBankSelect, 0, 0, ctDiscrete, wcMsb, 2, 32},
        KindRow{7, dkControlChange, 0, 100, ctContinuous, wcMsb, 2, 39},
        KindRow{10, dkControlChange, cfCentred, 64, ctContinuous, wcMsb, 2, 42},
        KindRow{11, dkControlChange, 0, 127, ctContinuous, wcMsb, 2, 43},
        KindRow{32, dkBankSelect, 0, 0, ctDiscrete, wcLsb, 2, 0},
        KindRow{38, dkControlChange, 0, 0, ctDiscrete, wcLsb, 2, 6},
        KindRow{64, dkControlChange, cfPairedPedal, 0, ctOnOff, wcSingle, 2, 255},
        KindRow{67, dkControlChange, 0, 0, ctOnOff, wcSingle, 2, 255},
        KindRow{84, dkControlChange, cfNoDefault, 0, ctNote, wcSingle, 2, 255},
        KindRow{97, dkControlChange, cfNoDefault, 0, ctOneShot, wcSingle, 2, 255},
        KindRow{99, dkControlChange, cfNoDefault, 0, ctDiscrete, wcMsb, 2, 255},
        KindRow{100, dkControlChange, cfNoDefault, 0, ctDiscrete, wcLsb, 2, 255},
        KindRow{110, dkControlChange, 0, 0, ctContinuous, wcNone, 2, 255},
        KindRow{126, dkControlChange, 0, 0, ctOneShotAndValue, wcSingle, 2, 255},
        KindRow{127, dkControlChange, 0, 0, ctOneShot, wcSingle, 2, 255},
        KindRow{ckKeyPressure, dkOther, cfNoDefault, 0, ctContinuous, wcTwoBytes, 2, 129},
        KindRow{ckKeyPressureValue, dkOther, cfNoDefault, 0, ctContinuous, wcNone, 1, 255},
        KindRow{ckProgramChange, dkProgramChange, 0, 0, ctDiscrete, wcSingle, 1, 255},
        KindRow{ckChannelPressure, dkOther, 0, 0, ctContinuous, wcSingle, 1, 255},
        KindRow{ckPitchBend, dkOther, cfCentred, 8192, ctContinuous, wcTwoBytes, 2, 133}));

TEST(ControlKinds, PrioritiesPutResetsFirstAndBankBeforeProgramBeforeVolume) {
    auto priority = [](int kind) { return ControlKindInfo(kind).SortPriority; };
    EXPECT_EQ(priority(121), 0);
    EXPECT_LT(priority(0), priority(32));
    EXPECT_LT(priority(32), priority(ckProgramChange));
    EXPECT_LT(priority(ckProgramChange), priority(7));
    EXPECT_LT(priority(101), priority(6));  // parameter number before its data entry
    EXPECT_EQ(priority(ckKeyPressureValue), ControlKindCount - 1);
}

TEST(ControlKinds, TemplatesAndNames) {
    EXPECT_EQ(ControlTemplate(7), 0x07B0u);
    EXPECT_EQ(ControlTemplate(ckProgramChange), 0xC0u);
    EXPECT_EQ(ControlTemplate(ckPitchBend), 0xE0u);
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
