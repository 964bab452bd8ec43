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

// A type of the extended modules is itself, with its own defaults: the song's values of its
// parameters are kept only where they differ from those.
TEST(XGMemory, ExtendedEffectTypesTakeTheirOwnDefaults) {
    Rig rig({xgOn, param(0x02, 0x01, 0x00, {0x01, 0x06}),  // reverb HALL M
             param(0x02, 0x01, 0x40, {0x5F, 0x00}),        // variation DISTORTION+DELAY
             param(0x02, 0x01, 0x44, {0x10, 0x00})});      // its parameter 2: 2048
    const TXGMemory& xg = rig.xg;
    EXPECT_EQ(xg.ValueText({xteffect1, 0, 0, 0x00}), "HALL M");
    EXPECT_EQ(xg.ValueText({xteffect1, 0, 0, 0x40}), "DISTORTION+DELAY");
    EXPECT_EQ(xg.GetValue(xteffect1, 0x42), 2500);  // parameter 1 at its type's default
    EXPECT_EQ(xg.GetDefault(xteffect1, 0x44), 3000);
    EXPECT_EQ(xg.ParamName({xteffect1, 0, 0, 0x02}), "Reverb Time");
    std::vector<std::string> changed;
    for (const TXGParamRef& at : xg.ChangedParameters())
        changed.push_back(xg.ParamName(at) + "=" + xg.ValueText(at));
    EXPECT_EQ(changed,
              (std::vector<std::string>{"Reverb Type=HALL M", "Variation Type=DISTORTION+DELAY",
                                        "Parameter 2=2048"}));
}

// Bulk dumps are read like the parameter changes of their bytes: of every block, with what an
// effect or EQ type brings stored under the values that follow it in the same dump.
TEST(XGMemory, ReadsBulkDumpsOfEveryBlock) {
    // Part 2 (mid 01) from position 00: element reserve, bank 0/8, program 40, receive channel
    // 3, ..., volume (0B) 90.
    std::vector<uint8_t> part = {2, 0, 8, 40, 3, 1, 1, 0, 64, 0, 8, 90};
    // Reverb type ROOM 1 (02 00 -> MSB 2, LSB 0) and then parameter 1 (position 02) 20.
    const Rig rig({xgOn, bulkDump(0x00, 0x00, 0x04, {100, 64}),  // master volume, attenuator
                   bulkDump(0x02, 0x01, 0x00, {0x02, 0x00, 20}), bulkDump(0x08, 0x01, 0x00, part),
                   bulkDump(0x31, 36, 0x00, {70, 80}),         // drum setup 2, note 36: pitch
                   bulkDump(0x02, 0x40, 0x00, {3, 64, 12})});  // EQ Rock, band 1 gain and freq
    const TXGMemory& xg = rig.xg;
    const auto room = XGEffectDefaults(
        static_cast<int>(XGEffect(e1reverb).Types[FindXGEffectType(e1reverb, 2, 0)].DefaultsRow));
    struct Case {
        TXGParamTables block;
        int position, note, instance, expected;
    };
    const Case cases[] = {
        {xtsystem, 0x04, 0, 0, 100},      {xtsystem, 0x05, 0, 0, 64},
        {xteffect1, 0x00, 0, 0, 2 * 128}, {xteffect1, 0x02, 0, 0, 20},
        {xteffect1, 0x03, 0, 0, room[1]}, {xtmultipart, 0x02, 0, 1, 8},
        {xtmultipart, 0x03, 0, 1, 40},    {xtmultipart, 0x04, 0, 1, 3},
        {xtmultipart, 0x0B, 0, 1, 90},    {xtmultipart, 0x0B, 0, 0, 100},
        {xtdrumsetup, 0x00, 36, 1, 70},   {xtdrumsetup, 0x01, 36, 1, 80},
        {xtmultieq, 0x00, 0, 0, 3},       {xtmultieq, 0x01, 0, 0, 64},
        {xtmultieq, 0x02, 0, 0, 12},      {xtmultieq, 0x03, 0, 0, XGEqPreset(3)[2]},
    };
    for (const Case& c : cases)
        EXPECT_EQ(xg.GetValue(c.block, c.position, c.note, c.instance), c.expected)
            << XGBlock(c.block).Name << " " << c.position;
    EXPECT_FALSE(xg.Modified());
    EXPECT_TRUE(rig.sent.empty());
}

TEST(XGMemory, SkipsABulkDumpWithAWrongChecksumAndSaysWhich) {
    TXGMemory xg;
    const TSysExEvent good(bulkDump(0x08, 0x00, 0x0B, {90}));
    const TSysExEvent bad(bulkDump(0x08, 0x01, 0x0B, {70}, true));
    const TXGReadReport report = xg.Load({&good, &bad});
    EXPECT_EQ(report.BulkDumps, 1);
    EXPECT_EQ(report.BadChecksums, std::vector<size_t>{1});
    EXPECT_EQ(xg.GetValue(xtmultipart, 0x0B, 0, 0), 90);
    EXPECT_EQ(xg.GetValue(xtmultipart, 0x0B, 0, 1), 100);  // untouched
    // The bad one stays in a song: the memory does not hold what it meant to set.
    EXPECT_TRUE(xg.Replaces(good));
    EXPECT_FALSE(xg.Replaces(bad));
    EXPECT_TRUE(XGBulkDumpChecksumRight(good));
    EXPECT_FALSE(XGBulkDumpChecksumRight(bad));
}

// A set-up read from a file goes over what the memory holds and is to be written back.
TEST(XGMemory, ReceivingOnTopMarksTheMemoryChangedOnlyWhenAValueChanged) {
    TXGMemory xg;
    const TSysExEvent volume(param(0x08, 0x00, 0x0B, {90}));
    xg.Load({&volume});
    const TSysExEvent same(bulkDump(0x08, 0x00, 0x0B, {90}));
    xg.Receive({&same});
    EXPECT_FALSE(xg.Modified());
    const TSysExEvent pan(bulkDump(0x08, 0x00, 0x0E, {20}));
    EXPECT_EQ(xg.Receive({&pan}).BulkDumps, 1);
    EXPECT_TRUE(xg.Modified());
    EXPECT_EQ(xg.GetValue(xtmultipart, 0x0B, 0, 0), 90);  // kept
    EXPECT_EQ(xg.GetValue(xtmultipart, 0x0E, 0, 0), 20);
}

// The editors refresh from what the memory announces: each stored value, a load once.
TEST(XGMemory, AnnouncesEachStoredChangeAndALoadOnce) {
    Rig rig({});
    std::vector<TXGChange> heard;
    auto subscription = rig.xg.Subscribe([&](const TXGChange& c) { heard.push_back(c); });
    rig.xg.SetValue(0x80, xtmultipart, 0, 2, 2, 0x09);  // Detune: two bytes
    rig.xg.SetValue(40, xtdrumsetup, 36, 1, 1, 0x02);
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_TRUE(heard[0].Touches(xtmultipart, 2, 0, 0x09));
    EXPECT_TRUE(heard[0].Touches(xtmultipart, 2, 0, 0x0A));
    EXPECT_FALSE(heard[0].Touches(xtmultipart, 2, 0, 0x0B));
    EXPECT_FALSE(heard[0].Touches(xtmultipart, 3, 0, 0x09));
    EXPECT_TRUE(heard[1].Touches(xtdrumsetup, 1, 36, 0x02));
    EXPECT_FALSE(heard[1].Touches(xtdrumsetup, 1, 37, 0x02));
    // A kit for default data changes every default of the setup.
    rig.xg.SetKitTypeForDefaultData(1, 5);
    ASSERT_EQ(heard.size(), 3u);
    EXPECT_TRUE(heard[2].Touches(xtdrumsetup, 1, 80, 0x0F));
    EXPECT_FALSE(heard[2].Touches(xtdrumsetup, 0, 80, 0x0F));
    // A load, EQ presets and effect types within it included, is one notice of everything.
    std::vector<std::unique_ptr<TSysExEvent>> events;
    events.push_back(std::make_unique<TSysExEvent>(param(0x02, 0x40, 0x00, {3}), 0));
    events.push_back(std::make_unique<TSysExEvent>(param(0x02, 0x01, 0x40, {0x07, 0x00}), 0));
    rig.xg.Load({events[0].get(), events[1].get()});
    ASSERT_EQ(heard.size(), 4u);
    EXPECT_TRUE(heard[3].Everything());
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
