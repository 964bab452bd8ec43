#pragma once
// The built-in synthesizer: FluidSynth with a General MIDI SoundFont, XG bank selection on.
// It plays through the first audio output that works of those this FluidSynth offers
// (PipeWire, PulseAudio, JACK, ALSA, in that order), or (for rendering) produces samples that
// the caller asks for. FluidSynth's own messages are caught, so that a failure arrives with
// its reason; when no audio output works, or the SoundFont cannot be read, the synthesizer is
// unavailable and says why, and the other output ports play on without it.

#include <memory>
#include <string>
#include <vector>

#include "platform/midi/MidiDevice.h"

namespace cadenzo {

class TFluidSynthDevice final : public TSoundDevice {
public:
    // The distribution's General MIDI SoundFont.
    static constexpr const char* DefaultSoundFont = "/usr/share/sounds/sf2/TimGM6mb.sf2";

    // withAudio: play through the audio output; otherwise only Render makes sound.
    explicit TFluidSynthDevice(std::string soundFont = DefaultSoundFont, bool withAudio = true,
                               int sampleRate = 44100);
    ~TFluidSynthDevice() override;

    // The audio outputs tried, in order, by their FluidSynth names; those this FluidSynth does
    // not offer are left out.
    static const std::vector<std::string>& PreferredAudioDrivers();

    std::string Name() const override { return "Cadenzo Synthesizer"; }
    TMidiTechnology Technology() const override { return TMidiTechnology::Synthesizer; }
    bool Open(std::string& error) override;
    std::string UnavailableReason() const override { return unavailable_; }
    // In place of PreferredAudioDrivers(), for a program that offers the choice.
    void SetAudioDrivers(std::vector<std::string> drivers) { audioDrivers_ = std::move(drivers); }
    // The audio output playing ("PulseAudio", ...); empty while closed or without audio.
    const std::string& AudioOutput() const { return audioOutput_; }
    void Close() override;
    bool IsOpen() const override;
    bool SendShort(uint32_t packed, std::string& error) override;
    bool SendLong(std::span<const uint8_t> bytes, std::string& error) override;
    std::string SoundBank() const override { return soundFont_; }

    // For rendering (without audio output): see TSoundDevice.
    int SampleRate() const override { return sampleRate_; }
    void Render(std::span<float> interleaved) override;
    // The next frames of sound, interleaved left and right, from -1 to 1.
    std::vector<float> Render(int frames);

private:
    struct TState;
    bool openAudio(std::string& error);

    std::string soundFont_;
    bool withAudio_;
    std::vector<std::string> audioDrivers_ = PreferredAudioDrivers();
    std::string audioOutput_;
    std::string unavailable_;
    int sampleRate_;
    std::unique_ptr<TState> state_;
};

}  // namespace cadenzo
