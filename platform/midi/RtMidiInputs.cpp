/*
 * Finds MIDI input ports through RtMidi and hands their short messages to a receiver.
 * FindRtMidiInputs probes ALSA and then JACK with standard error silenced, keeping only port
 * names. TRtMidiInput creates its own client in Open, finds the port by name, and registers the
 * static received as RtMidi's callback with itself as user data. received packs the bytes into one
 * integer and stamps it with the monotonic clock. Close cancels the callback before dropping the
 * client, and the destructor closes, so the receiver is not called once the object is gone.
 */
#include <rtmidi/RtMidi.h>

#include <cstdlib>

#include "platform/MonotonicClock.h"
#include "platform/midi/MidiDevice.h"
#include "platform/midi/MidiInput.h"
#include "platform/midi/QuietStandardError.h"

namespace cadenzo {
namespace {

class TRtMidiInput final : public TMidiInputDevice {
public:
    TRtMidiInput(RtMidi::Api api, std::string label, std::string portName)
        : api_(api), label_(std::move(label)), portName_(std::move(portName)) {}
    // Closing first stops the callback before receiver_ and this object are destroyed.
    ~TRtMidiInput() override { Close(); }

    std::string Name() const override { return label_ + ": " + portName_; }

    bool Open(TReceiver receiver, std::string& error) override {
        if (in_) return true;
        try {
            auto in = std::make_unique<RtMidiIn>(api_, "Cadenzo");
            // Ports come and go: find this one again by its name.
            for (unsigned i = 0; i < in->getPortCount(); ++i) {
                if (in->getPortName(i) != portName_) continue;
                // The receiver is stored before the callback is set and the port opened, since
                // messages may arrive as soon as the port is open.
                receiver_ = std::move(receiver);
                // Drops system exclusive, timing and active sensing messages.
                in->ignoreTypes(true, true, true);
                in->setCallback(&TRtMidiInput::received, this);
                in->openPort(i, "Cadenzo Input");
                in_ = std::move(in);
                return true;
            }
            error = "The port \"" + portName_ + "\" is gone";
        } catch (const RtMidiError& e) {
            error = e.getMessage();
        }
        return false;
    }

    void Close() override {
        if (!in_) return;
        // The callback is cancelled before the client is destroyed.
        in_->cancelCallback();
        in_.reset();
    }
    bool IsOpen() const override { return in_ != nullptr; }

private:
    static void received(double, std::vector<unsigned char>* bytes, void* self) {
        // The time is taken before any check, as close to arrival as possible.
        const int64_t now = TMonotonicClock::System().NowMicroseconds();
        // Skips a missing or empty message, anything longer than three bytes, and one whose first
        // byte is not a status byte.
        if (!bytes || bytes->empty() || bytes->size() > 3 || (*bytes)[0] < 0x80) return;
        uint32_t message = 0;
        for (size_t i = 0; i < bytes->size(); ++i)
            message |= uint32_t((*bytes)[i]) << (8 * i);
        static_cast<TRtMidiInput*>(self)->receiver_(message, now);
    }

    RtMidi::Api api_;
    std::string label_, portName_;
    TReceiver receiver_;
    std::unique_ptr<RtMidiIn> in_;
};

void addInputs(RtMidi::Api api, const char* label,
               std::vector<std::unique_ptr<TMidiInputDevice>>& inputs) {
    const TQuietStandardError quiet;
    try {
        RtMidiIn probe(api, "Cadenzo");
        probe.setErrorCallback([](RtMidiError::Type, const std::string&, void*) {}, nullptr);
        for (unsigned i = 0; i < probe.getPortCount(); ++i)
            inputs.push_back(std::make_unique<TRtMidiInput>(api, label, probe.getPortName(i)));
    } catch (const RtMidiError&) {
        // The back end cannot start here: it has no ports.
    }
}

}  // namespace

std::vector<std::unique_ptr<TMidiInputDevice>> FindRtMidiInputs() {
    // Asking JACK for its ports must not start a JACK server.
    setenv("JACK_NO_START_SERVER", "1", 0);
    std::vector<std::unique_ptr<TMidiInputDevice>> inputs;
    addInputs(RtMidi::LINUX_ALSA, "ALSA", inputs);
    addInputs(RtMidi::UNIX_JACK, "JACK", inputs);
    return inputs;
}

}  // namespace cadenzo
