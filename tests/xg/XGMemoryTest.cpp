#include "xg/XGMemory.h"

#include <gtest/gtest.h>

#include <memory>

#include <string>
#include <vector>

#include "core/TrackEvent.h"
#include "tests/xg/XGMessages.h"

namespace cadenzo {
namespace {

using namespace test;

// A memory loaded from messages, as a module takes them, that records what it sends.
struct Rig {
    const TMidiEnvironment& env = describingEnvironment();
    std::vector<std::string> sent;
    TXGMemory xg{[this](const TSysExEvent& m) { sent.push_back(m.Description(env)); }};

    explicit Rig(const std::vector<std::vector<uint8_t>>& messages, TXGCapabilities caps = {}) {
        xg.SetPort(0, caps);
        std::vector<std::unique_ptr<TSysExEvent>> events;
        std::vector<const TSysExEvent*> received;
        for (const auto& m : messages) {
            events.push_back(std::make_unique<TSysExEvent>(m, 0));
            received.push_back(events.back().get());
        }
        xg.Load(received);
    }
};

TEST(XGMemory, DefaultsFollowThePartTheDrumKitAndTheEqType) {
    Rig rig({xgOn});
    TXGMemory& xg = rig.xg;
    struct Case {
        TXGParamTables block;
        int position, note, instance, expected;
    };
    const Case cases[] = {
        {xtmultipart, 0x00, 0, 9, 0},    // Element Reserve of part 10
        {xtmultipart, 0x01, 0, 9, 127},  // Bank Select MSB of part 10
        {xtmultipart, 0x07, 0, 9, 2},    // Part Mode of part 10
        {xtmultipart, 0x00, 0, 0, 2},    {xtmultipart, 0x01, 0, 3, 0},
        {xtmultipart, 0x07, 0, 10, 0},   {xtmultipart, 0x04, 0, 5, 5},  // receive channel
        {xtmultipart, 0x09, 0, 0, 0x80},                                // Detune: two nibbles
        {xtsystem, 0x00, 0, 0, 1024},    {xteffect1, 0x40, 0, 0, 0x05 * 128},  // DELAY L,C,R
        {xteffect1, 0x42, 0, 0, 3333},                                         // its Lch Delay
        {xteffect1, 0x02, 0, 0, 18},                                           // HALL 1 Reverb Time
        {xtmultieq, 0x02, 0, 0, 12},                                           // Flat
        {xtdrumsetup, 0x05, 36, 0, 32},  // Standard Kit bass drum, position 05
        {xtmultipart, 0x80, 0, 0, -1},   // outside the block
    };
    for (const Case& c : cases) {
        EXPECT_EQ(xg.GetDefault(c.block, c.position, c.note, c.instance), c.expected)
            << XGBlock(c.block).Name << " " << c.position;
        EXPECT_EQ(xg.GetValue(c.block, c.position, c.note, c.instance), c.expected);
    }
    xg.SetKitTypeForDefaultData(0, 30);  // SFX Kit 1
    EXPECT_EQ(xg.GetDefault(xtdrumsetup, 0x05, 36, 0), 127);
    xg.LoadEqPreset(3);
    xg.SetValue(3, xtmultieq, 0, 0, 1, 0x00);
    EXPECT_EQ(xg.GetDefault(xtmultieq, 0x01, 0, 0), 71);  // Rock
    EXPECT_TRUE(xg.ChangedParameters().size() == 1);      // only the type
}

TEST(XGMemory, SetValueStoresSendsAndMarksTheMemoryChanged) {
    Rig rig({xgOn});
    EXPECT_FALSE(rig.xg.Modified());
    EXPECT_TRUE(rig.xg.SetValue(127, xtsystem, 0, 0, 1, 0x04));  // as it is: sent all the same
    EXPECT_FALSE(rig.xg.Modified());
    EXPECT_EQ(rig.sent, (std::vector<std::string>{"XG Master Volume=127"}));
    EXPECT_TRUE(rig.xg.SetValue(0x85, xtmultipart, 0, 0, 1, 0x09));  // Detune as nibbles
    EXPECT_TRUE(rig.xg.Modified());
    EXPECT_EQ(rig.sent.back(), "XG Part 1 Detune=0.5 Hz");
    EXPECT_EQ(rig.xg.GetValue(xtmultipart, 0x09), 0x85);
    // Outside the limits nothing is stored or sent.
    EXPECT_FALSE(rig.xg.SetValue(1, xteffect2, 0, 0, 1, 0x0C));  // no insertion effect
    EXPECT_FALSE(rig.xg.SetValue(1, xtdrumsetup, 92, 0, 1, 0x02));
    EXPECT_EQ(rig.sent.size(), 2u);
}

TEST(XGMemory, LoadingAnEffectTypeResetsItsParametersBeforeLaterMessages) {
    Rig rig({xgOn, param(0x02, 0x01, 0x40, {0x07, 0x00}),  // variation ECHO
             param(0x02, 0x01, 0x44, {0x00, 0x30}),        // its parameter 2
             param(0x02, 0x40, 0x00, {3}),                 // EQ type Rock
             param(0x02, 0x40, 0x05, {60})});              // band 2 gain
    const TXGMemory& xg = rig.xg;
    const auto echo = XGEffectDefaults(11);
    EXPECT_EQ(xg.GetValue(xteffect1, 0x42), echo[0]);  // reset to ECHO's parameter 1
    EXPECT_EQ(xg.GetValue(xteffect1, 0x44), 0x30);
    EXPECT_EQ(xg.GetValue(xteffect1, 0x46), echo[2]);
    EXPECT_EQ(xg.GetValue(xtmultieq, 0x01), 71);  // Rock preset
    EXPECT_EQ(xg.GetValue(xtmultieq, 0x05), 60);
    EXPECT_FALSE(xg.Modified());
    // Loading is receiving: nothing goes to the port.
    EXPECT_TRUE(rig.sent.empty());
}

TEST(XGMemory, IgnoresMessagesOutsideItsLimits) {
    Rig rig({xgOn,
             {0xF0, 0x43, 0x10, 0x4C, 0x08, 0xF7},  // too short
             param(0x08, 0x00, 0x0B, {1, 2, 3}),    // 11 bytes
             param(0x08, 0x00, 0x0B, {0x90}),       // not 7-bit
             param(0x30, 12, 0x02, {5}),            // drum note 12
             param(0x30, 92, 0x02, {5}),            // drum note 92
             param(0x38, 36, 0x02, {5}),            // drum setup 9
             param(0x03, 0x00, 0x0C, {5}),          // no insertion effect here
             param(0x10, 0x00, 0x0B, {5}),          // no A/D part
             param(0x08, 0x00, 0x7F, {1, 2}),       // past the block's end
             {0xF0, 0x43, 0x00, 0x4C, 0x00, 0x01, 0x08, 0x00, 0x0B, 0x10, 0x6D, 0xF7}});  // bulk
    EXPECT_TRUE(rig.xg.ChangedParameters().empty());
    EXPECT_EQ(rig.xg.BlockMemory(xtmultipart, 0, false), nullptr);
    EXPECT_EQ(rig.xg.BlockMemory(xtdrumsetup, 0, false, 36), nullptr);
}

TEST(XGMemory, ChecksValuesByTheParameterAndTheCurrentType) {
    Rig rig({xgOn});
    const TXGMemory& xg = rig.xg;
    const TXGParamRef reverbTime = xg.FindParam(xteffect1, 0, 0, "Reverb Parameter 1");
    EXPECT_EQ(reverbTime.Position, 0x02);
    EXPECT_TRUE(xg.IsValidValue(reverbTime, 69));
    EXPECT_FALSE(xg.IsValidValue(reverbTime, 70));  // HALL 1 Reverb Time 0-69
    EXPECT_EQ(xg.ValueText(reverbTime), "2.1 s");
    const TXGParamRef type = xg.FindParam(xteffect1, 0, 0, "Chorus Type");
    EXPECT_TRUE(xg.IsValidValue(type, 0x42 * 128 + 8));
    EXPECT_FALSE(xg.IsValidValue(type, 0x42 * 128 + 7));
    EXPECT_FALSE(xg.IsValidValue(xg.FindParam(xtmultipart, 0, 0, "Volume"), 128));
    EXPECT_EQ(xg.FindParam(xtmultipart, 0, 0, "Loudness").Block, xtunknown);
}

}  // namespace
}  // namespace cadenzo
