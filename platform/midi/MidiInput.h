#pragma once
// A MIDI input port: a keyboard or another program playing into the suite. Opened with a
// receiver, it hands over each short message (status in the low byte) with the time it
// arrived (microseconds of the monotonic clock), on the device's own thread. System exclusive,
// clock and active sensing are left out. A device that fails says why and never throws.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace cadenzo {

class TMidiInputDevice {
public:
    using TReceiver = std::function<void(uint32_t message, int64_t arrivalUs)>;
    virtual ~TMidiInputDevice() = default;
    virtual std::string Name() const = 0;
    // False with the reason in error.
    virtual bool Open(TReceiver receiver, std::string& error) = 0;
    virtual void Close() = 0;
    virtual bool IsOpen() const = 0;
};

// The input ports the ALSA sequencer and JACK offer, named "ALSA: <port>" or "JACK: <port>";
// a back end that cannot start has none.
std::vector<std::unique_ptr<TMidiInputDevice>> FindRtMidiInputs();

}  // namespace cadenzo
