#include "seq/SongRenderer.h"

#include <algorithm>
#include <cmath>

#include "core/Errors.h"
#include "core/FileIO.h"
#include "platform/Dispatcher.h"
#include "play/OutputStreams.h"
#include "seq/MidiSeq.h"
#include "seq/SimulatedDriver.h"
#include "seq/Transport.h"

namespace cadenzo {

namespace {

// The synthesizer stays ours to render from while the output ports send to it.
class TSharedSynth final : public TMidiDevice {
public:
    explicit TSharedSynth(TFluidSynthDevice& synth) : synth_(synth) {}
    std::string Name() const override { return synth_.Name(); }
    bool Open(std::string&) override { return true; }
    void Close() override {}
    bool IsOpen() const override { return synth_.IsOpen(); }
    bool SendShort(uint32_t packed, std::string& error) override {
        return synth_.SendShort(packed, error);
    }
    bool SendLong(std::span<const uint8_t> bytes, std::string& error) override {
        return synth_.SendLong(bytes, error);
    }

private:
    TFluidSynthDevice& synth_;
};

}  // namespace

TRenderedAudio RenderSong(std::span<const uint8_t> fileBytes, const TRenderOptions& options) {
    TFluidSynthDevice synth(options.SoundFont, false, options.SampleRate);
    std::string error;
    if (!synth.Open(error)) throw ECadenzoError(error);

    TSimulatedClock clock;
    TManualDispatcher dispatcher;
    TMidiOutputs outputs(clock);
    std::vector<std::unique_ptr<TMidiDevice>> devices;
    devices.push_back(std::make_unique<TSharedSynth>(synth));
    outputs.Rebuild(std::move(devices), TOutputSettings{});
    TMidiEnvironment env;
    env.Ports = &outputs;
    TMidiSeq seq(env);
    if (!seq.LoadBytes(fileBytes)) throw EMidiReadError(seq.LastLoadError);

    TOutputStreams streams(outputs, clock, dispatcher);
    TTransport transport(seq, streams, false);
    TSimulatedDriver driver(transport, clock, dispatcher);

    TRenderedAudio audio;
    audio.SampleRate = options.SampleRate;
    const double songMs = seq.SecondsAt(seq.EndOfSong()) * 1000;
    audio.Samples.reserve(
        static_cast<size_t>((songMs + options.TailMs) * options.SampleRate / 1000 * 2 + 1024));
    int64_t ms = 0;
    auto renderStep = [&] {
        // The frames of this millisecond, counted exactly over the whole song.
        const auto frames =
            static_cast<int>((ms + 1) * options.SampleRate / 1000 - ms * options.SampleRate / 1000);
        const std::vector<float> block = synth.Render(frames);
        audio.Samples.insert(audio.Samples.end(), block.begin(), block.end());
        ++ms;
        if (options.Progress && ms % 1000 == 0 && songMs > 0)
            options.Progress(std::min(1.0, static_cast<double>(ms) / songMs));
    };
    transport.Play();
    if (transport.PlayState() != psPlaying)
        throw ECadenzoError("The synthesizer could not be opened: " +
                            outputs.ErrorText(outputs.LastError()));
    // A stuck song cannot run on for ever: twice its length and a minute at most.
    driver.RunUntilStopped(static_cast<int64_t>(songMs) * 2 + 60000, renderStep);
    transport.Shutdown();
    for (int i = 0; i < options.TailMs; ++i)
        renderStep();
    if (options.Progress) options.Progress(1.0);
    return audio;
}

void WriteWavFile(const std::string& path, const TRenderedAudio& audio) {
    std::vector<uint8_t> bytes;
    const auto dataBytes = static_cast<uint32_t>(audio.Samples.size() * 2);
    bytes.reserve(44 + dataBytes);
    auto text = [&](const char* four) {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<uint8_t>(four[i]));
    };
    auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    auto u16 = [&](uint32_t v) {
        bytes.push_back(static_cast<uint8_t>(v));
        bytes.push_back(static_cast<uint8_t>(v >> 8));
    };
    const auto rate = static_cast<uint32_t>(audio.SampleRate);
    text("RIFF");
    u32(36 + dataBytes);
    text("WAVE");
    text("fmt ");
    u32(16);
    u16(1);  // PCM
    u16(2);  // stereo
    u32(rate);
    u32(rate * 4);
    u16(4);
    u16(16);
    text("data");
    u32(dataBytes);
    for (float sample : audio.Samples) {
        const auto value =
            static_cast<int16_t>(std::lround(std::clamp(sample, -1.0f, 1.0f) * 32767));
        u16(static_cast<uint16_t>(value));
    }
    WriteFileAtomically(path, bytes);
}

}  // namespace cadenzo
