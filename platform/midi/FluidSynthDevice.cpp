#include "platform/midi/FluidSynthDevice.h"

#include <alsa/asoundlib.h>
#include <fluidsynth.h>
#include <glib.h>
#include <jack/jack.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string_view>
#include <utility>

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

// JACK's messages go to the terminal as JACK itself would print them, except while the
// synthesizer tries its audio outputs.
std::atomic<bool> jackQuiet{false};

void jackMessage(const char* text) {
    if (!jackQuiet) std::fprintf(stderr, "%s\n", text);
}

extern "C" void quietAlsa(const char*, int, const char*, int, const char*, ...) {}

void quietGlib(const gchar*, GLogLevelFlags, const gchar*, gpointer) {}

// While the synthesizer starts, the libraries under it write to the terminal: glib's messages
// from the SoundFont loaders, ALSA's and JACK's from the audio outputs that fail. What matters
// arrives through FluidSynth's own log; the rest is held back.
class TQuietLibraries {
public:
    TQuietLibraries() : glib_(g_log_set_default_handler(quietGlib, nullptr)) {
        snd_lib_error_set_handler(quietAlsa);
        jackQuiet = true;
    }
    ~TQuietLibraries() {
        jackQuiet = false;
        snd_lib_error_set_handler(nullptr);
        g_log_set_default_handler(glib_, nullptr);
    }
    TQuietLibraries(const TQuietLibraries&) = delete;
    TQuietLibraries& operator=(const TQuietLibraries&) = delete;

private:
    GLogFunc glib_;
};

// What is wrong with a file given as the SoundFont, in plain words; empty when it is a RIFF
// SoundFont ("sfbk") or DLS bank. Looked at before FluidSynth loads it: its loaders complain
// on the terminal about files that are neither.
std::string soundFontProblem(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return std::strerror(errno);
    char header[12] = {};
    const size_t got = std::fread(header, 1, sizeof header, file);
    std::fclose(file);
    const std::string_view kind(header + 8, 4);
    if (got == sizeof header && std::string_view(header, 4) == "RIFF" &&
        (kind == "sfbk" || kind == "DLS "))
        return {};
    return "it is not a SoundFont";
}

// "PulseAudio" for "pulseaudio": the names a user knows.
std::string audioOutputName(const std::string& driver) {
    static const std::pair<const char*, const char*> names[] = {
        {"pipewire", "PipeWire"}, {"pulseaudio", "PulseAudio"}, {"jack", "JACK"}, {"alsa", "ALSA"}};
    for (const auto& [fluid, shown] : names)
        if (driver == fluid) return shown;
    return driver;
}

bool offersAudioDriver(fluid_settings_t* settings, const std::string& driver) {
    struct TSearch {
        const std::string* wanted;
        bool found = false;
    } search{&driver};
    fluid_settings_foreach_option(settings, "audio.driver", &search,
                                  [](void* data, const char*, const char* option) {
                                      auto* s = static_cast<TSearch*>(data);
                                      s->found |= option && *s->wanted == option;
                                  });
    return search.found;
}

}  // namespace

const std::vector<std::string>& TFluidSynthDevice::PreferredAudioDrivers() {
    static const std::vector<std::string> drivers = {"pipewire", "pulseaudio", "jack", "alsa"};
    return drivers;
}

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

TFluidSynthDevice::TFluidSynthDevice(std::string soundFont, bool withAudio, int sampleRate)
    : soundFont_(std::move(soundFont)), withAudio_(withAudio), sampleRate_(sampleRate) {
    static std::once_flag once;
    std::call_once(once, [] {
        fluid_set_log_function(FLUID_PANIC, catchLog, nullptr);
        fluid_set_log_function(FLUID_ERR, catchLog, nullptr);
        fluid_set_log_function(FLUID_WARN, nullptr, nullptr);
        fluid_set_log_function(FLUID_INFO, nullptr, nullptr);
        fluid_set_log_function(FLUID_DBG, nullptr, nullptr);
        jack_set_error_function(jackMessage);
        jack_set_info_function(jackMessage);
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
    unavailable_.clear();
    if (const std::string problem = soundFontProblem(soundFont_); !problem.empty()) {
        unavailable_ = "the SoundFont \"" + soundFont_ + "\" cannot be used: " + problem;
        error = "The synthesizer cannot load the SoundFont \"" + soundFont_ + "\": " + problem;
        return false;
    }
    const TQuietLibraries quiet;
    auto state = std::make_unique<TState>();
    state->settings = new_fluid_settings();
    if (!state->settings) {
        error = "The synthesizer cannot start: " + takeFluidError("out of memory");
        return false;
    }
    fluid_settings_setstr(state->settings, "synth.midi-bank-select", "xg");
    fluid_settings_setnum(state->settings, "synth.sample-rate", sampleRate_);
    // Four periods of 64 frames (under 6 ms at 44.1 kHz) rather than the library's sixteen: a
    // key played on the computer keyboard sounds within 10 ms where the audio output allows it.
    fluid_settings_setint(state->settings, "audio.period-size", 64);
    fluid_settings_setint(state->settings, "audio.periods", 4);
    state->synth = new_fluid_synth(state->settings);
    if (!state->synth) {
        error = "The synthesizer cannot start: " + takeFluidError("no synthesizer");
        return false;
    }
    if (fluid_synth_sfload(state->synth, soundFont_.c_str(), 1) == FLUID_FAILED) {
        takeFluidError({});
        unavailable_ = "the SoundFont \"" + soundFont_ + "\" cannot be used: it is damaged";
        error = "The synthesizer cannot load the SoundFont \"" + soundFont_ +
                "\": it is damaged or not a SoundFont";
        return false;
    }
    state_ = std::move(state);
    if (withAudio_ && !openAudio(error)) {
        state_.reset();
        return false;
    }
    return true;
}

// Tries the audio outputs in turn; the first that opens plays.
bool TFluidSynthDevice::openAudio(std::string& error) {
    // A JACK client would otherwise start a JACK server of its own.
    setenv("JACK_NO_START_SERVER", "1", 0);
    std::vector<std::string> tried;
    std::string reasons;
    for (const std::string& driver : audioDrivers_) {
        if (!offersAudioDriver(state_->settings, driver)) continue;
        fluid_settings_setstr(state_->settings, "audio.driver", driver.c_str());
        state_->audio = new_fluid_audio_driver(state_->settings, state_->synth);
        const std::string reason = takeFluidError("it cannot be opened");
        if (state_->audio) {
            audioOutput_ = audioOutputName(driver);
            return true;
        }
        tried.push_back(audioOutputName(driver));
        reasons += "; " + tried.back() + ": " + reason;
    }
    std::string list;
    for (size_t i = 0; i < tried.size(); ++i)
        list += (i == 0 ? "" : i + 1 == tried.size() ? " and " : ", ") + tried[i];
    unavailable_ = (tried.empty() ? "it finds no audio output it can use"
                                  : "no audio output could be opened (it tried " + list + ")") +
                   std::string(
                       "; start a sound server such as PipeWire or PulseAudio and "
                       "play again");
    error = "The synthesizer cannot play: " + unavailable_ + reasons;
    return false;
}

void TFluidSynthDevice::Close() {
    state_.reset();
    audioOutput_.clear();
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

void TFluidSynthDevice::Render(std::span<float> interleaved) {
    const auto frames = static_cast<int>(interleaved.size() / 2);
    if (!state_) {
        std::fill(interleaved.begin(), interleaved.end(), 0.0f);
    } else if (frames > 0) {
        float* samples = interleaved.data();
        fluid_synth_write_float(state_->synth, frames, samples, 0, 2, samples, 1, 2);
    }
}

std::vector<float> TFluidSynthDevice::Render(int frames) {
    std::vector<float> samples(static_cast<size_t>(std::max(frames, 0)) * 2, 0.0f);
    Render(std::span<float>(samples));
    return samples;
}

}  // namespace cadenzo
