/*
 * Finds the system's MIDI output ports through RtMidi and wraps each in a device that connects to
 * it only when opened. FindRtMidiDevices asks the ALSA sequencer and then JACK, each through
 * addPorts, which creates a throwaway probe client with standard error silenced and keeps only
 * each port's name. A back end whose client cannot be created adds nothing. A TRtMidiDevice
 * creates its own client in Open and looks its port up again by name, so ports may come and go in
 * between. Both kinds of send go through one helper that reports a closed port or an RtMidi error
 * in words.
 */
#include "platform/midi/RtMidiDevices.h"

#include <rtmidi/RtMidi.h>

#include <cstdlib>

#include "platform/midi/QuietStandardError.h"

namespace cadenzo {
namespace {

class TRtMidiDevice final : public TMidiDevice {
public:
    TRtMidiDevice(RtMidi::Api api, std::string label, std::string portName)
        : api_(api), label_(std::move(label)), portName_(std::move(portName)) {}

    std::string Name() const override { return label_ + ": " + portName_; }
    // Only an ALSA port whose name starts with "Midi Through" counts (rfind at position 0 is a
    // prefix test); a JACK port of the same name stays an ordinary port.
    TMidiTechnology Technology() const override {
        // The sequencer's own pass-through client leads nowhere by itself.
        return api_ == RtMidi::LINUX_ALSA && portName_.rfind("Midi Through", 0) == 0
                   ? TMidiTechnology::Through
                   : TMidiTechnology::Port;
    }

    bool Open(std::string& error) override {
        // A second Open keeps the existing connection.
        if (out_) return true;
        try {
            // The client becomes the device's only once a port matches; otherwise it is dropped at
            // the end of the try block, so a failed Open leaves the device closed.
            auto out = std::make_unique<RtMidiOut>(api_, "Cadenzo");
            // Ports come and go: find this one again by its name.
            for (unsigned i = 0; i < out->getPortCount(); ++i) {
                if (out->getPortName(i) == portName_) {
                    out->openPort(i, "Cadenzo Output");
                    out_ = std::move(out);
                    return true;
                }
            }
            error = "The port \"" + portName_ + "\" is gone";
        } catch (const RtMidiError& e) {
            error = e.getMessage();
        }
        return false;
    }

    void Close() override { out_.reset(); }
    bool IsOpen() const override { return out_ != nullptr; }

    bool SendShort(uint32_t packed, std::string& error) override {
        const uint8_t status = static_cast<uint8_t>(packed);
        // Always unpacks three bytes, low byte first, but sends only as many as the status calls
        // for: packed 0x00003FC0 gives C0 3F 00, and ShortMessageLength(0xC0) is 2, so C0 3F goes
        // out.
        const std::vector<uint8_t> bytes = {status, static_cast<uint8_t>(packed >> 8),
                                            static_cast<uint8_t>(packed >> 16)};
        return send(bytes.data(), static_cast<size_t>(ShortMessageLength(status)), error);
    }

    bool SendLong(std::span<const uint8_t> bytes, std::string& error) override {
        return send(bytes.data(), bytes.size(), error);
    }

private:
    bool send(const uint8_t* bytes, size_t size, std::string& error) {
        if (!out_) {
            error = "The port is not open";
            return false;
        }
        try {
            out_->sendMessage(bytes, size);
        } catch (const RtMidiError& e) {
            error = e.getMessage();
            return false;
        }
        return true;
    }

    RtMidi::Api api_;
    std::string label_, portName_;
    std::unique_ptr<RtMidiOut> out_;
};

void addPorts(RtMidi::Api api, const char* label,
              std::vector<std::unique_ptr<TMidiDevice>>& devices) {
    // Declared before the try block, so standard error stays silenced through the probe's
    // construction and destruction and through the exception handler.
    const TQuietStandardError quiet;
    try {
        RtMidiOut probe(api, "Cadenzo");
        // The probe's errors after construction go to this callback, which drops them; errors
        // while constructing throw and are caught below.
        probe.setErrorCallback([](RtMidiError::Type, const std::string&, void*) {}, nullptr);
        for (unsigned i = 0; i < probe.getPortCount(); ++i)
            devices.push_back(std::make_unique<TRtMidiDevice>(api, label, probe.getPortName(i)));
    } catch (const RtMidiError&) {
        // The back end cannot start here: it has no ports.
    }
}

}  // namespace

std::vector<std::unique_ptr<TMidiDevice>> FindRtMidiDevices() {
    // Asking JACK for its ports must not start a JACK server.
    setenv("JACK_NO_START_SERVER", "1", 0);
    std::vector<std::unique_ptr<TMidiDevice>> devices;
    // ALSA ports come first in the list, then JACK's.
    addPorts(RtMidi::LINUX_ALSA, "ALSA", devices);
    addPorts(RtMidi::UNIX_JACK, "JACK", devices);
    return devices;
}

}  // namespace cadenzo
