/*
 * Drives the FluidSynth synthesizer device: it renders a note into samples, then back to silence
 * once the note is released. It says why it cannot open a missing bank or a file that is not a
 * SoundFont. It also says why it is unavailable when no audio output opens. Tests that need the
 * default General MIDI SoundFont are skipped where it is not installed.
 */
#include "platform/midi/FluidSynthDevice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>

namespace cadenzo {
namespace {

// The largest absolute sample value, or 0 for an empty buffer.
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
    // At the rate of 44100 given above, 4410 is a tenth of a second.
    EXPECT_LT(peakOf(synth.Render(4410)), 0.001f);  // silence (but for denormal noise)
    const uint8_t gmOn[] = {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7};
    EXPECT_TRUE(synth.SendLong(gmOn, error));
    // Messages are packed low byte first: status 0xC0 with program 0 here, then note-on 0x90 with
    // key 0x3C and velocity 0x64.
    EXPECT_TRUE(synth.SendShort(0x00C0, error));    // piano
    EXPECT_TRUE(synth.SendShort(0x643C90, error));  // middle C
    EXPECT_GT(peakOf(synth.Render(4410)), 0.01f);
    // The matching note-off: status 0x80, key 0x3C, velocity 0.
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
    // After the failed Open the device still holds a reason, saying it cannot be used.
    EXPECT_NE(synth.UnavailableReason().find("cannot be used"), std::string::npos);
    EXPECT_FALSE(synth.IsOpen());
    EXPECT_FALSE(synth.SendShort(0x643C90, error));
    EXPECT_EQ(error, "The synthesizer is not open");

    const std::string notASoundFont = testing::TempDir() + "/cadenzo-not-a-soundfont.sf2";
    std::FILE* file = std::fopen(notASoundFont.c_str(), "w");
    // The file starts like a RIFF file but names another form, so loading it fails with the
    // not-a-SoundFont text.
    std::fputs("RIFF....WAVE", file);
    std::fclose(file);
    TFluidSynthDevice wrongFile(notASoundFont, false);
    EXPECT_FALSE(wrongFile.Open(error));
    EXPECT_EQ(error, "The synthesizer cannot load the SoundFont \"" + notASoundFont +
                         "\": it is not a SoundFont");
    std::remove(notASoundFont.c_str());
}

// Without an audio output it can open, the synthesizer is unavailable and says what it tried.
TEST(FluidSynthDevice, WithoutAnAudioOutputItIsUnavailable) {
    if (!std::filesystem::exists(TFluidSynthDevice::DefaultSoundFont))
        GTEST_SKIP() << "no General MIDI SoundFont installed";
    TFluidSynthDevice synth(TFluidSynthDevice::DefaultSoundFont, true);
    // Only a driver name that does not exist is offered, so no output can open.
    synth.SetAudioDrivers({"no-such-output"});
    std::string error;
    EXPECT_FALSE(synth.Open(error));
    EXPECT_FALSE(synth.IsOpen());
    EXPECT_EQ(synth.UnavailableReason(),
              "it finds no audio output it can use; start a sound server such as PipeWire or "
              "PulseAudio and play again");

    // Whatever this machine has: either one of the outputs plays, or each was tried.
    TFluidSynthDevice preferred(TFluidSynthDevice::DefaultSoundFont, true);
    // Opens with the default drivers, so the outcome depends on this machine.
    if (preferred.Open(error)) {
        EXPECT_FALSE(preferred.AudioOutput().empty());
        EXPECT_TRUE(preferred.UnavailableReason().empty());
    } else {
        EXPECT_NE(preferred.UnavailableReason().find("no audio output"), std::string::npos);
        // The error must begin with this prefix, not merely contain it.
        EXPECT_EQ(error.find("The synthesizer cannot play: "), 0u) << error;
    }
}

}  // namespace
}  // namespace cadenzo
