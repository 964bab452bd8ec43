#include "platform/midi/FluidSynthDevice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace cadenzo {
namespace {

float peakOf(const std::vector<float>& samples) {
    float peak = 0;
    for (float s : samples)
        peak = std::max(peak, std::fabs(s));
    return peak;
}

TEST(FluidSynthDevice, SoundsANoteAndFallsSilentWhenItEnds) {
    if (!std::filesystem::exists(TFluidSynthDevice::DefaultSoundFont))
        GTEST_SKIP() << "no General MIDI SoundFont installed";
    TFluidSynthDevice synth(TFluidSynthDevice::DefaultSoundFont, false, 44100);
    std::string error;
    ASSERT_TRUE(synth.Open(error)) << error;
    EXPECT_LT(peakOf(synth.Render(4410)), 0.001f);  // silence (but for denormal noise)
    const uint8_t gmOn[] = {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7};
    EXPECT_TRUE(synth.SendLong(gmOn, error));
    EXPECT_TRUE(synth.SendShort(0x00C0, error));    // piano
    EXPECT_TRUE(synth.SendShort(0x643C90, error));  // middle C
    EXPECT_GT(peakOf(synth.Render(4410)), 0.01f);
    EXPECT_TRUE(synth.SendShort(0x003C80, error));
    synth.Render(44100 * 3);  // the release dies away
    EXPECT_LT(peakOf(synth.Render(4410)), 0.001f);
    EXPECT_TRUE(synth.SendShort(0x003C80, error));  // a second note-off is harmless
}

TEST(FluidSynthDevice, SaysWhyItCannotOpen) {
    TFluidSynthDevice synth("/nonexistent/bank.sf2", false);
    std::string error;
    EXPECT_FALSE(synth.Open(error));
    EXPECT_NE(error.find("/nonexistent/bank.sf2"), std::string::npos);
    EXPECT_FALSE(synth.IsOpen());
    EXPECT_FALSE(synth.SendShort(0x643C90, error));
    EXPECT_EQ(error, "The synthesizer is not open");
}

}  // namespace
}  // namespace cadenzo
