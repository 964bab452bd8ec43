/*
 * Checks a MIDI capture device that writes each short or long message sent to it as a line in a
 * text file: the clock time, then the message bytes in hex. Also checks the length of a short
 * message for each kind of status byte. A stepping clock makes the written times predictable.
 */
#include "platform/midi/CaptureDevice.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>

namespace cadenzo {
namespace {

class SteppingClock final : public TMonotonicClock {
public:
    // Each reading adds 250 before returning it, so the first reading is 1250; now is mutable
    // because the clock is read through a const method.
    int64_t NowMicroseconds() const override { return now += 250; }
    mutable int64_t now = 1000;
};

std::string readAll(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(CaptureDevice, WritesEachMessageWithItsTimeAndBytes) {
    const std::string path = testing::TempDir() + "/cadenzo-capture-test.txt";
    std::remove(path.c_str());
    SteppingClock clock;
    TCaptureDevice device(path, clock);
    std::string error;
    // A send before Open fails with a text and writes nothing.
    EXPECT_FALSE(device.SendShort(0x643C90, error));
    EXPECT_EQ(error, "The capture device is not open");
    ASSERT_TRUE(device.Open(error)) << error;
    EXPECT_TRUE(device.SendShort(0x643C90, error));
    EXPECT_TRUE(device.SendShort(0x05C3, error));  // program change: two bytes
    EXPECT_TRUE(device.SendShort(0xF8, error));    // timing clock: one
    const uint8_t reset[] = {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7};
    EXPECT_TRUE(device.SendLong(reset, error));
    device.Close();
    // Each written message reads the clock once, as the times 1250 to 2000 show, and the packed
    // 0x643C90 is written low byte first as 90 3c 64.
    EXPECT_EQ(readAll(path), "1250 90 3c 64\n1500 c3 05\n1750 f8\n2000 f0 7e 7f 09 01 f7\n");
    std::remove(path.c_str());
}

TEST(CaptureDevice, SaysWhyItCannotOpen) {
    TCaptureDevice device("/nonexistent-folder/capture.txt");
    std::string error;
    EXPECT_FALSE(device.Open(error));
    EXPECT_NE(error.find("/nonexistent-folder/capture.txt"), std::string::npos);
    EXPECT_FALSE(device.IsOpen());
}

TEST(ShortMessages, HaveTheLengthOfTheirStatus) {
    EXPECT_EQ(ShortMessageLength(0x80), 3);
    EXPECT_EQ(ShortMessageLength(0xD5), 2);
    EXPECT_EQ(ShortMessageLength(0xE0), 3);
    EXPECT_EQ(ShortMessageLength(0xF1), 2);
    EXPECT_EQ(ShortMessageLength(0xF2), 3);
    EXPECT_EQ(ShortMessageLength(0xFE), 1);
}

}  // namespace
}  // namespace cadenzo
