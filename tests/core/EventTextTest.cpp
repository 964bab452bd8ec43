/*
 * Checks the display texts of events. A table of cases, each run as its own test, is compared with
 * Description under the default environment. Separate tests cover the raw-byte DataText, the
 * channel and debug texts under changed display settings, and the names of status bytes.
 */
#include <gtest/gtest.h>

#include "tests/core/EventBuilders.h"

namespace cadenzo {
namespace {

using namespace test;

const TMidiEnvironment& env() {
    return TMidiEnvironment::Default();
}

// Builds a meta event from its bytes as a file stores them, through SetFileData.
std::unique_ptr<TMetaEvent> Meta(uint8_t type, std::initializer_list<uint8_t> fileBytes) {
    auto e = std::make_unique<TMetaEvent>(type);
    e->SetFileData(std::span<const uint8_t>(fileBytes.begin(), fileBytes.size()));
    return e;
}

struct DescriptionCase {
    const char* name;
    // shared_ptr lets the builders' unique_ptr results become a case that gtest can copy as a
    // parameter.
    std::shared_ptr<TTrackEvent> event;
    const char* description;
};

// With this, gtest prints a failing parameter by its name rather than its contents.
void PrintTo(const DescriptionCase& c, std::ostream* out) {
    *out << c.name;
}

class Descriptions : public testing::TestWithParam<DescriptionCase> {};

TEST_P(Descriptions, ReadAsTheEventListShowsThem) {
    EXPECT_EQ(GetParam().event->Description(env()), GetParam().description);
}

// Key 60 reads C5 and key 0 reads C0. Controller values centre on 64, so pan 40 reads -24, and
// pitch bend centres on 8192, so 0 reads -8192. Tempo is 60,000,000 divided by microseconds per
// quarter, rounded: 500000 gives 120, and 461538 gives 130.0003, shown as 130.
std::vector<DescriptionCase> descriptionCases() {
    // A time signature's second byte is a power of two, so 3 gives 8. Key signature 0xFD with mode
    // 1 reads C minor, while mode 7, like 0, reads major. Channel prefix 9 shows as 10. In the GS
    // rows, address, data and checksum sum to a multiple of 128: 0x40+0x01+0x33+0x50+0x3C = 256,
    // so 0x3D fails.
    std::vector<DescriptionCase> cases = {
        {"NoteOn", NoteOn(0, 0, 60, 100), "Note On C5 100"},
        {"NoteOff", NoteOff(0, 1, 61, 64), "Note Off C#5 64"},
        {"KeyPressure", KeyPressure(0, 0, 0, 5), "Polyphonic Key Pressure C0 5"},
        {"Volume", Control(0, 0, 7, 100), "Channel Volume MSB 100"},
        {"PanCentred", Control(0, 0, 10, 40), "Pan MSB -24"},
        {"Balance", Control(0, 0, 8, 64), "Balance MSB 0"},
        {"Expression", Control(0, 0, 11, 1), "Expression  MSB 1"},
        {"BankSelect", Control(0, 0, 0, 3), "Bank Select MSB 3"},
        {"UndefinedController", Control(0, 0, 3, 9), "Undefined 9"},
        {"Program", Program(0, 9, 25), "Program Change 25"},
        {"ChannelPressure", TTrackEvent::Create(0, 0xD0, 33, 0), "Channel Pressure 33"},
        {"PitchBendCentre", PitchBend(0, 0, 8192), "Pitch Wheel Change 0"},
        {"PitchBendDown", PitchBend(0, 0, 0), "Pitch Wheel Change -8192"},
        {"Tempo", Tempo(0, 500000), "Tempo 120 BPM"},
        {"TempoFraction", Tempo(0, 461538), "Tempo 130 BPM"},
        {"TempoSlow", Tempo(0, 652174), "Tempo 92 BPM"},
        {"TimeSignature", Meta(mtTimeSignature, {6, 3, 36, 8}), "Time Signature 6/8"},
        {"KeyThreeFlatsMinor", Meta(mtKeySignature, {0xFD, 1}), "Key Signature C Minor"},
        {"KeyNineSharps", Meta(mtKeySignature, {9, 0}), "Key Signature 9 Sharp(s) Major"},
        {"KeyTenFlats", Meta(mtKeySignature, {0xF6, 1}), "Key Signature 10 Flat(s) Minor"},
        {"KeyOddModeUsesMajor", Meta(mtKeySignature, {2, 7}), "Key Signature D Major"},
        {"ChannelPrefix", Meta(mtChannelPrefix, {9}), "IMA Channeel Prefix 10"},
        {"Port", Meta(mtPort, {2}), "CW Rogue Port 2"},
        {"EndOfTrack", EndOfTrack(0), "End of Track "},
        {"Smpte", Meta(mtSmpteOffset, {1, 2, 3, 4, 5}), "SMPTE Offset "},
        {"Lyric", std::make_shared<TStringEvent>(mtLyric, "la"), "Lyric "},
        {"UnknownType", std::make_shared<TStringEvent>(0x12, ""), "Unknown18 "},
        {"IllegalType", std::make_shared<TStringEvent>(0x90, ""), "Illegal Type 144 "},
        {"Empty", std::make_shared<TSysExEvent>(), "None"},
        {"GMReset", SysEx(0, {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7}), "GM Level 1 Reset"},
        {"UniversalNonRealtime", SysEx(0, {0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7}),
         "Universal Non-Realtime"},
        {"MasterVolume", SysEx(0, {0xF0, 0x7F, 0x7F, 0x04, 0x01, 0x00, 0x7F, 0xF7}),
         "Universal Realtime Device Control"},
        {"Tuning", SysEx(0, {0xF0, 0x7F, 0x7F, 0x08, 0x02, 0xF7}),
         "Universal Realtime Midi Tuning"},
        {"Korg", SysEx(0, {0xF0, 0x42, 0x30, 0xF7}), "Korg"},
        {"NamelessId", SysEx(0, {0xF0, 0x45, 0xF7}), ""},
        {"IdAbove7F", SysEx(0, {0xF0, 0x80, 0xF7}), "Unknown"},
        {"GSReset", SysEx(0, {0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41, 0xF7}),
         "GS Reset"},
        {"GSReverbLevel",
         SysEx(0, {0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x01, 0x33, 0x50, 0x3C, 0xF7}),
         "GS Reverb Level 80"},
        {"GSChecksumWrong",
         SysEx(0, {0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x01, 0x33, 0x50, 0x3D, 0xF7}),
         "GS Reverb Level 80 Checksum Failed"},
        // 40 01 3F + 0 = 0x80: a multiple of 128, so checksum 0 is right.
        {"GSChecksumZero",
         SysEx(0, {0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x01, 0x3F, 0x00, 0x00, 0xF7}),
         "GS Chorus Ch Send 0"},
        {"GSPartTenIsBlock10",
         SysEx(0, {0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x10, 0x15, 0x01, 0x1A, 0xF7}),
         "GS Part 10 Inst Type"},
        {"GSRxChannel",
         SysEx(0, {0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x11, 0x02, 0x03, 0x2A, 0xF7}),
         "GS Part 1 RX Chan4"},
        {"GSRxOff", SysEx(0, {0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x1A, 0x02, 0x10, 0x14, 0xF7}),
         "GS Part 11 RX Chan Off"},
        {"GSMasterVolume",
         SysEx(0, {0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x04, 0x7F, 0x3D, 0xF7}), "GS"},
        {"RolandOther", SysEx(0, {0xF0, 0x41, 0x10, 0x16, 0x12, 0x01, 0xF7}), "Roland"},
        {"XGWithoutTables", SysEx(0, {0xF0, 0x43, 0x10, 0x4C, 0x02, 0x01, 0x00, 0x01, 0x00, 0xF7}),
         "XG"},
        {"XGSystemOn", SysEx(0, {0xF0, 0x43, 0x10, 0x4C, 0x00, 0x00, 0x7E, 0x00, 0xF7}),
         "XG Reset"},
        {"YamahaOther", SysEx(0, {0xF0, 0x43, 0x10, 0x27, 0xF7}), "Yamaha"},
    };
    return cases;
}

// Each row's name becomes the test's suffix, so a failure names its case.
INSTANTIATE_TEST_SUITE_P(Events, Descriptions, testing::ValuesIn(descriptionCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(EventText, DataTextShowsTheRawBytes) {
    // Tempo 500000 (0x7A120) and sequence-number bytes 1, 2 (0x102) each show as a single number.
    // Time-signature bytes show one by one, with 24 as $18. The sequencer-specific string is built
    // with length 3 so its zero byte survives.
    EXPECT_EQ(Tempo(0, 500000)->DataText(env()), "$7a120");
    EXPECT_EQ(Meta(mtTimeSignature, {3, 2, 24, 8})->DataText(env()), "$3 $2 $18 $8");
    EXPECT_EQ(Meta(mtKeySignature, {0xFD, 1})->DataText(env()), "$fd $1");
    EXPECT_EQ(Meta(mtSmpteOffset, {0x60, 0, 3, 0x1D, 0})->DataText(env()), "$60 $0 $3 $1d $0 ");
    EXPECT_EQ(Meta(mtSequenceNumber, {1, 2})->DataText(env()), "$102");
    EXPECT_EQ(TStringEvent(mtMarker, "Verse").DataText(env()), "Verse");
    EXPECT_EQ(TStringEvent(mtSequencerSpecific, std::string("\x02\x9A\x00", 3)).DataText(env()),
              "$02 $9a $00 ");
}

TEST(EventText, ChannelAndDebugTextsFollowTheDisplaySettings) {
    TMidiEnvironment hex;
    // The hexadecimal style shows zero-based channel 9 as $9 where the default shows 10.
    // Decimal-plus-one turns controller value 99 into 100. A tempo has no channel, so its channel
    // text is empty.
    hex.Display.ValueStyles[dkChannel] = vsHexadecimal;
    hex.Display.ValueStyles[dkControlChange] = vsDecimalPlusOne;
    auto note = NoteOn(5, 9, 36);
    EXPECT_EQ(note->ChannelText(env()), "10");
    EXPECT_EQ(note->ChannelText(hex), "$9");
    EXPECT_EQ(Tempo(0, 500000)->ChannelText(env()), "");
    EXPECT_EQ(Control(0, 0, 7, 99)->Description(hex), "Channel Volume MSB 100");
    // Debug text joins time, description, reference count (1 after this IncRef) and port.
    note->IncRef();
    note->Port = 2;
    EXPECT_EQ(note->DebugText(env()), "5 Note On C3 100 Ref:1 P2");
}

TEST(EventText, StatusNamesCoverSystemMessages) {
    EXPECT_STREQ(StatusName(0xF1), "Midi Time Code Quarter Frame");
    EXPECT_STREQ(StatusName(0xF7), "End of Exclusive");
    EXPECT_STREQ(StatusName(0xFD), "Undefined");
    EXPECT_STREQ(StatusName(0xFF), "Reset");
    // 0xE3 still reads as pitch wheel, its low channel nibble set aside.
    EXPECT_STREQ(StatusName(0xE3), "Pitch Wheel Change");
}

}  // namespace
}  // namespace cadenzo
