#pragma once
// The MIDI input ports the musician plays into the program: a keyboard, a pad, another program.
// What arrives is heard at once on the keyboard track's port (on its channel with "Keyboard
// Channel Override") and, while the song records, goes into the take at the tick it arrived.
// The ports deliver on threads of their own; the messages are handed to the main thread.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/MonotonicClock.h"
#include "platform/midi/MidiInput.h"

namespace cadenzo {

class TDispatcher;
class TKeyboardTrack;
class TMidiOutputs;
class TMonotonicClock;
class TTransport;

class TMidiInputs {
public:
    using TFinder = std::function<std::vector<std::unique_ptr<TMidiInputDevice>>()>;

    TMidiInputs(TMidiOutputs& outputs, TTransport& transport, const TKeyboardTrack& keyboard,
                TDispatcher& dispatcher, const TMonotonicClock& clock);
    ~TMidiInputs();
    TMidiInputs(const TMidiInputs&) = delete;
    TMidiInputs& operator=(const TMidiInputs&) = delete;

    // Where the ports come from (the system's by default); Find asks again and returns their
    // names. Ports that stay open are kept.
    void SetFinder(TFinder finder) { finder_ = std::move(finder); }
    std::vector<std::string> Find();
    // False with the reason when the port is not there or cannot be opened.
    bool Open(const std::string& name, std::string& error);
    void Close(const std::string& name);
    void CloseAll();
    bool IsOpen(const std::string& name) const;
    std::vector<std::string> OpenNames() const;

private:
    struct TShared;
    void deliver();
    TMidiInputDevice* device(const std::string& name) const;

    TMidiOutputs& outputs_;
    TTransport& transport_;
    const TKeyboardTrack& keyboard_;
    TDispatcher& dispatcher_;
    const TMonotonicClock& clock_;
    TFinder finder_;
    std::vector<std::unique_ptr<TMidiInputDevice>> devices_;
    std::shared_ptr<TShared> shared_;
};

}  // namespace cadenzo
