#include "platform/midi/FluidSynthDevice.h"

#include <fluidsynth.h>

#include <mutex>

namespace cadenzo {
namespace {

// FluidSynth reports through one process-wide log function: the last error is kept for the
// caller that asked.
std::mutex logMutex;
std::string lastFluidError;

void catchLog(int, const char* message, void*) {
    std::lock_guard<std::mutex> lock(logMutex);
    lastFluidError = message ? message : "";
}

std::string takeFluidError(const std::string& fallback) {
    std::lock_guard<std::mutex> lock(logMutex);
    std::string text = lastFluidError.empty() ? fallback : lastFluidError;
    lastFluidError.clear();
    return text;
}

}  // namespace

struct TFluidSynthDevice::TState {
    fluid_settings_t* settings = nullptr;
    fluid_synth_t* synth = nullptr;
    fluid_audio_driver_t* audio = nullptr;

    ~TState() {
        if (audio) delete_fluid_audio_driver(audio);
        if (synth) delete_fluid_synth(synth);
        if (settings) delete_fluid_settings(settings);
    }
};

TFluidSynthDevice::TFluidSynthDevice(std::string soundFont, bool withAudio, double sampleRate)
    : soundFont_(std::move(soundFont)), withAudio_(withAudio), sampleRate_(sampleRate) {
    static std::once_flag once;
    std::call_once(once, [] {
        fluid_set_log_function(FLUID_PANIC, catchLog, nullptr);
        fluid_set_log_function(FLUID_ERR, catchLog, nullptr);
        fluid_set_log_function(FLUID_WARN, nullptr, nullptr);
        fluid_set_log_function(FLUID_INFO, nullptr, nullptr);
        fluid_set_log_function(FLUID_DBG, nullptr, nullptr);
    });
}

TFluidSynthDevice::~TFluidSynthDevice() {
    Close();
}

bool TFluidSynthDevice::IsOpen() const {
    return state_ != nullptr;
}

bool TFluidSynthDevice::Open(std::string& error) {
    if (state_) return true;
    auto state = std::make_unique<TState>();
    state->settings = new_fluid_settings();
    if (!state->settings) {
        error = "The synthesizer cannot start: " + takeFluidError("out of memory");
        return false;
    }
    fluid_settings_setstr(state->settings, "synth.midi-bank-select", "xg");
    fluid_settings_setnum(state->settings, "synth.sample-rate", sampleRate_);
    state->synth = new_fluid_synth(state->settings);
    if (!state->synth) {
        error = "The synthesizer cannot start: " + takeFluidError("no synthesizer");
        return false;
    }
    if (fluid_synth_sfload(state->synth, soundFont_.c_str(), 1) == FLUID_FAILED) {
        error = "The synthesizer cannot load the SoundFont \"" + soundFont_ +
                "\": " + takeFluidError("not a SoundFont");
        return false;
    }
    if (withAudio_) {
        state->audio = new_fluid_audio_driver(state->settings, state->synth);
        if (!state->audio) {
            error = "The synthesizer has no audio output: " + takeFluidError("no audio device");
            return false;
        }
    }
    state_ = std::move(state);
    return true;
}

void TFluidSynthDevice::Close() {
    state_.reset();
}

bool TFluidSynthDevice::SendShort(uint32_t packed, std::string& error) {
    if (!state_) {
        error = "The synthesizer is not open";
        return false;
    }
    fluid_synth_t* synth = state_->synth;
    const int status = packed & 0xFF, channel = status & 0x0F;
    const int data1 = (packed >> 8) & 0x7F, data2 = (packed >> 16) & 0x7F;
    int result = FLUID_OK;
    switch (status & 0xF0) {
        case 0x80:
            result = fluid_synth_noteoff(synth, channel, data1);
            break;
        case 0x90:
            result = data2 ? fluid_synth_noteon(synth, channel, data1, data2)
                           : fluid_synth_noteoff(synth, channel, data1);
            break;
        case 0xA0:
            result = fluid_synth_key_pressure(synth, channel, data1, data2);
            break;
        case 0xB0:
            result = fluid_synth_cc(synth, channel, data1, data2);
            break;
        case 0xC0:
            result = fluid_synth_program_change(synth, channel, data1);
            break;
        case 0xD0:
            result = fluid_synth_channel_pressure(synth, channel, data1);
            break;
        case 0xE0:
            result = fluid_synth_pitch_bend(synth, channel, data2 * 128 + data1);
            break;
        default:
            break;  // system messages mean nothing to the synthesizer
    }
    // A note-off for a note that is not sounding is no failure worth reporting.
    if (result == FLUID_FAILED && (status & 0xF0) != 0x80 && !((status & 0xF0) == 0x90 && !data2)) {
        error = "The synthesizer refused a message: " + takeFluidError("invalid message");
        return false;
    }
    takeFluidError({});
    return true;
}

bool TFluidSynthDevice::SendLong(std::span<const uint8_t> bytes, std::string& error) {
    if (!state_) {
        error = "The synthesizer is not open";
        return false;
    }
    // FluidSynth takes the message without its F0 and F7.
    if (bytes.size() < 2 || bytes.front() != 0xF0) return true;
    const size_t length = bytes.size() - (bytes.back() == 0xF7 ? 2 : 1);
    fluid_synth_sysex(state_->synth, reinterpret_cast<const char*>(bytes.data() + 1),
                      static_cast<int>(length), nullptr, nullptr, nullptr, 0);
    return true;
}

std::vector<float> TFluidSynthDevice::Render(int frames) {
    std::vector<float> samples(static_cast<size_t>(frames) * 2, 0.0f);
    if (state_ && frames > 0)
        fluid_synth_write_float(state_->synth, frames, samples.data(), 0, 2, samples.data(), 1, 2);
    return samples;
}

}  // namespace cadenzo
