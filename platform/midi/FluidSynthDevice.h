#pragma once
// The built-in synthesizer: FluidSynth with a General MIDI SoundFont, XG bank selection on.
// It plays through the system's default audio output, or (for rendering) produces samples
// that the caller asks for. FluidSynth's own messages are caught, so that a failure arrives
// with its reason.

#include <memory>
#include <string>
#include <vector>

#include "platform/midi/MidiDevice.h"

namespace cadenzo {

class TFluidSynthDevice final : public TMidiDevice {
public:
    // The distribution's General MIDI SoundFont.
    static constexpr const char* DefaultSoundFont = "/usr/share/sounds/sf2/TimGM6mb.sf2";

    // withAudio: play through the audio output; otherwise only Render makes sound.
    explicit TFluidSynthDevice(std::string soundFont = DefaultSoundFont, bool withAudio = true,
                               double sampleRate = 44100);
    ~TFluidSynthDevice() override;

    std::string Name() const override { return "Cadenzo Synthesizer"; }
    TMidiTechnology Technology() const override { return TMidiTechnology::Synthesizer; }
    bool Open(std::string& error) override;
    void Close() override;
    bool IsOpen() const override;
    bool SendShort(uint32_t packed, std::string& error) override;
    bool SendLong(std::span<const uint8_t> bytes, std::string& error) override;

    // The next frames of sound, interleaved left and right, from -1 to 1.
    std::vector<float> Render(int frames);
    double SampleRate() const { return sampleRate_; }

private:
    struct TState;
    std::string soundFont_;
    bool withAudio_;
    double sampleRate_;
    std::unique_ptr<TState> state_;
};

}  // namespace cadenzo
