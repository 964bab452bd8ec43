#pragma once
// The output ports: the ordered list of devices the song's port numbers address, with their
// settings, opening and closing, direct and paced (queued) sending, resets, the count of
// sounding notes that lets a stop silence everything, and the error record every failing
// device call leaves. One TMidiOutputs exists per program; the sequence reaches it through
// the port directory it implements.

#include <array>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "core/TrackEvent.h"
#include "platform/midi/MidiDevice.h"
#include "play/OutputSettings.h"

namespace cadenzo {

// One failing device call. Device: the port's index, 126 when there was no device.
struct TMMError {
    int Code = 0;
    uint8_t Device = 126;
    bool Show = false;
    uint8_t Operation = 0;   // see OperationName
    uint8_t Context = 5;     // see ContextName; 5: none
    std::string SystemText;  // the device's own words
};

// "Open", "Close", "Short Message", ...; "" beyond the table.
const char* OperationName(int operation);
// "Window Message Handler", "OutputData", ...; "" for none.
const char* ContextName(int context);

enum TOperation : uint8_t { opOpen = 0, opClose = 1, opShortMessage = 2, opLongMessage = 3 };

// One port: a device with its settings, its queue of paced messages and its sounding notes.
class TMidiOut {
public:
    TMidiOut(std::unique_ptr<TMidiDevice> device, TDeviceSettings settings);

    TMidiDevice& Device() const { return *device_; }
    std::string DriverName() const { return device_->Name(); }
    TDeviceSettings Settings;
    bool ResetControllers = true;  // after a reset, Reset All Controllers on every channel
    // Messages waiting to go, oldest first, and the millisecond the next may go.
    std::deque<std::unique_ptr<TTrackEvent>> Queue;
    int64_t NextSendMs = 0;
    // Note-ons sent and not yet ended, per channel and key.
    std::array<std::array<int32_t, 128>, 16> Sounding{};

    // The reset this port's device type sends: a shared template, the custom reset, or none.
    const TSysExEvent* ResetMessage() const;

private:
    std::unique_ptr<TMidiDevice> device_;
    std::unique_ptr<TSysExEvent> customReset_;
};

class TMidiOutputs final : public TPortDirectory {
public:
    explicit TMidiOutputs(const TMonotonicClock& clock = TMonotonicClock::System());

    // The ports from the devices in their order, sorted by their settings' port numbers (an
    // exchange sort that never swaps equal numbers). Closes what was open.
    void Rebuild(std::vector<std::unique_ptr<TMidiDevice>> devices,
                 const TOutputSettings& settings);

    // --- TPortDirectory ---
    int PortCount() const override { return static_cast<int>(ports_.size()); }
    std::string PortDisplayName(int port) const override;
    const TSysExEvent* PortResetMessage(int port) const override;
    TDelay PortDelay(int port, TDelayType type) const override;
    TMidiOut& Port(int port) const { return *ports_[static_cast<size_t>(port)]; }

    // Opens every port; on the first failure closes them all again and keeps the error.
    // With no port at all it succeeds without opening anything.
    bool OpenAll();
    void CloseAll();
    bool IsOpen() const { return open_; }
    const TMMError& LastError() const { return lastError_; }
    // "Device : <name> <system text> , <operation> in <context> : ".
    std::string ErrorText(const TMMError& error) const;

    // The port an event's port byte selects: itself when it exists, else port 0.
    int PortOfEvent(int port) const { return PortExists(port) ? port : 0; }
    // Direct sending; the port number counts modulo the number of ports. Notes are counted.
    void SendShort(int port, uint32_t message);
    void SendLong(int port, const TSysExEvent& message);
    // Paced sending: a copy waits in the port's queue.
    void Queue(int port, const TTrackEvent& event);
    void QueueShort(int port, uint32_t message);
    // Sends what is due: each item waits the delay of the one before it; at most one system
    // exclusive leaves a queue per pump.
    void PumpQueues();
    bool QueuesEmpty() const;

    void Reset(int port);
    void ResetAll();
    void GMResetAll();
    void SustainOff(int port, int channel);
    // Pedals up on every channel, then one note-off for each key still counted as sounding.
    void AllNotesOff(int port);
    void AllNotesOff();

private:
    int portOf(int port) const {
        return ports_.empty() ? -1 : ((port % PortCount()) + PortCount()) % PortCount();
    }
    void fail(uint8_t operation, int port, const std::string& text, bool show = false);
    void queueReset(int port, const TSysExEvent* reset);

    const TMonotonicClock* clock_;
    TMidiEnvironment env_;  // pacing classes are judged against these ports
    std::vector<std::unique_ptr<TMidiOut>> ports_;
    bool open_ = false;
    TMMError lastError_;
};

}  // namespace cadenzo
