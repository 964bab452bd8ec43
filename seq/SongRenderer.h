#pragma once
// Rendering a song to audio: the sequence plays from the start on a simulated clock into the
// built-in synthesizer, one millisecond at a time, and the synthesizer's output is collected.
// The timing is the players' own; only the clock runs faster than real time.

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "platform/midi/FluidSynthDevice.h"

namespace cadenzo {

struct TRenderOptions {
    std::string SoundFont = TFluidSynthDevice::DefaultSoundFont;
    int SampleRate = 44100;
    // Sound after the last event, for notes to die away.
    int TailMs = 2000;
    // Called now and then with the share of the song done (0 to 1).
    std::function<void(double done)> Progress;
};

struct TRenderedAudio {
    int SampleRate = 44100;
    std::vector<float> Samples;  // interleaved left and right, -1 to 1
    double Seconds() const { return static_cast<double>(Samples.size()) / 2 / SampleRate; }
};

// Throws EMidiReadError for a file that cannot be read and ECadenzoError when the synthesizer
// cannot start (no SoundFont).
TRenderedAudio RenderSong(std::span<const uint8_t> fileBytes, const TRenderOptions& options);

// A 16-bit stereo PCM WAV file, written atomically. Throws ECadenzoError when it cannot be.
void WriteWavFile(const std::string& path, const TRenderedAudio& audio);

}  // namespace cadenzo
