/*
 * Checks the names an XG describer gives system-exclusive events: parameter changes are named by
 * the block their address falls in, bulk dumps by the address that follows their byte count, and a
 * QS300 voice dump by its model and the voice name in its data. Each message becomes a TSysExEvent
 * whose Description takes its texts from the environment's SysExTexts, and the address map's
 * FindXGArea is also checked directly.
 */
#include "xg/XGDescriber.h"

#include <gtest/gtest.h>

#include "core/TrackEvent.h"
#include "xg/XGAddressMap.h"

namespace cadenzo {
namespace {

std::string describe(std::initializer_list<uint8_t> bytes) {
    // Static, so one describer serves every call and outlives the environment that only points to
    // it.
    static const TXGDescriber texts;
    TMidiEnvironment env;
    env.SysExTexts = &texts;
    // The span covers the initializer list's bytes for the length of this full expression, which
    // is all the description needs.
    return TSysExEvent(std::span<const uint8_t>(bytes.begin(), bytes.size())).Description(env);
}

// The address is the three bytes after F0 43 1n 4C; the two 0x08 cases share a part number and
// differ only in the low byte, so the part letter follows the low address.
TEST(XGDescriber, NamesTheBlockOfAParameterChange) {
    EXPECT_EQ(describe({0xF0, 0x43, 0x10, 0x4C, 0x02, 0x01, 0x00, 0x01, 0x00, 0xF7}),
              "XG Reverb Change");
    EXPECT_EQ(describe({0xF0, 0x43, 0x10, 0x4C, 0x02, 0x01, 0x44, 0x10, 0xF7}),
              "XG Variation Change");
    EXPECT_EQ(describe({0xF0, 0x43, 0x10, 0x4C, 0x08, 0x0F, 0x13, 0x28, 0xF7}),
              "XG Multi Part A Change");  // any part
    EXPECT_EQ(describe({0xF0, 0x43, 0x10, 0x4C, 0x08, 0x00, 0x7A, 0x28, 0xF7}),
              "XG Multi Part D Change");
    EXPECT_EQ(describe({0xF0, 0x43, 0x10, 0x4C, 0x31, 0x24, 0x0B, 0x40, 0xF7}),
              "XG Drum Setup Change");  // drum setup 2, any note
    EXPECT_EQ(describe({0xF0, 0x43, 0x10, 0x4C, 0x11, 0x00, 0x63, 0x01, 0xF7}),
              "XG A/D System Change");
    EXPECT_EQ(describe({0xF0, 0x43, 0x10, 0x4C, 0x07, 0x00, 0x00, 0x01, 0xF7}),
              "XG Unknown Change");  // the display bitmap never matches
    EXPECT_EQ(describe({0xF0, 0x43, 0x10, 0x4C, 0x00, 0x00, 0x7E, 0x00, 0xF7}), "XG Reset");
}

// The checksum 0x7A makes the summed bytes 0+2+2+1+0+1+0 = 6 reach a multiple of 128, since 6 +
// 122 = 128.
TEST(XGDescriber, ReadsTheAddressOfABulkDumpFurtherOn) {
    // Bulk dump of the reverb block: byte count 0 2, address 02 01 00.
    EXPECT_EQ(
        describe({0xF0, 0x43, 0x00, 0x4C, 0x00, 0x02, 0x02, 0x01, 0x00, 0x01, 0x00, 0x7A, 0xF7}),
        "XG Reverb Bulk Dump");
}

// The event overload gives area 0 while the bare address 00 00 07 gives the last area, so the
// event's length takes part in the choice.
TEST(XGAddressMap, CountsANineByteMessageAtSystemSevenAsSystem) {
    const uint8_t bytes[] = {0xF0, 0x43, 0x10, 0x4C, 0x00, 0x00, 0x07, 0x01, 0xF7};
    EXPECT_EQ(FindXGArea(TSysExEvent(bytes)), 0);
    EXPECT_EQ(FindXGArea(0x00, 0x00, 0x07), XGAddressAreaCount - 1);
    EXPECT_EQ(XGArea(FindXGArea(0x03, 0x05, 0x35)).Block, xteffect2);
    EXPECT_EQ(XGArea(FindXGArea(0x0A, 0x02, 0x11)).Block, xtmultipartadd);
}

TEST(XGDescriber, NamesAQS300VoiceDump) {
    TSysExEvent dump;
    dump.SetSize(391);
    const char name[] = "Warm Pad  ";
    const uint8_t head[] = {0x43, 0x00, 0x4B, 0x02, 0x7D, 0x11, 0x02, 0x00};
    std::copy(std::begin(head), std::end(head), dump.SysExData + 1);
    std::copy(name, name + 10, dump.SysExData + 9);
    dump.SysExData[391] = 0xF7;
    // A describer of its own, because describe() takes only an initializer list and this dump is
    // built in place.
    static const TXGDescriber texts;
    TMidiEnvironment env;
    env.SysExTexts = &texts;
    EXPECT_EQ(dump.Description(env), "Yamaha QS300 3 Warm Pad  ");
    // A message too short to hold a voice name is described by its model alone.
    EXPECT_EQ(describe({0xF0, 0x43, 0x10, 0x4B, 0x00, 0xF7}), "Yamaha QS300");
}

}  // namespace
}  // namespace cadenzo
