#pragma once
// The controller state of one output port at a position: per channel the latest value of each
// control kind before the position and the RPN/NRPN parameters set by then. Chasing a position
// collects it from the tracks and sends it, so that playing from the middle of a song sounds as
// it would have had the song played from the start.

#include <array>
#include <bitset>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/ControlLists.h"
#include "core/MidiParams.h"

namespace cadenzo {

class TControlInit {
public:
    // slot: control kind 0..133; parameter slots are never chased by their latest value.
    using TParameterSlots = std::function<bool(int slot)>;

    TControlInit(int port, TParameterSlots isParameterSlot,
                 const TMidiEnvironment& env = TMidiEnvironment::Default());

    const int Port;

    // Forgets the collected state of every channel, or of one (0..15).
    void ClearInit();
    void ClearInit(int channel);
    // Takes in every channel message that plays on this port (an event addressed to a port
    // that does not exist plays on port 0) and lies before the tick: the latest of each slot,
    // and the parameter controllers into the channel's parameters.
    void CollectState(const TEventList& events, int32_t tick);
    // Marks the event's slot as changed and still to be sent.
    void MarkPending(const TTrackEvent& event);
    // Every channel's latest values in time order, then (when wanted) its RPN and NRPN lists;
    // the pending marks are cleared.
    void SendState(const TShortMessageSink& send, bool withParameters);
    // The stored values of the channel's pending slots; then each slot still pending that has a
    // default sends its default; then the parameters when a parameter slot is still pending.
    void FlushPending(int channel, const TShortMessageSink& send);

    const TControlList& Latest(int c) const { return channel(c).latest; }
    const TMidiParams& Params(int c) const { return channel(c).params; }
    bool IsPending(int c, int slot) const { return channel(c).pending[static_cast<size_t>(slot)]; }
    // The diagnostic dump ("Dump Init"), one line per entry.
    std::vector<std::string> Describe() const;

private:
    struct TChannel {
        std::bitset<136> pending;
        TControlList latest;
        TMidiParams params;
        explicit TChannel(const TMidiEnvironment& env) : params(env) {}
    };
    void sendLatest(TChannel& channel, const TShortMessageSink& send);

    TParameterSlots isParameterSlot_;
    const TMidiEnvironment* env_;
    TChannel& channel(int c) { return *channels_[static_cast<size_t>(c & 15)]; }
    const TChannel& channel(int c) const { return *channels_[static_cast<size_t>(c & 15)]; }
    std::array<std::unique_ptr<TChannel>, 16> channels_;
};

}  // namespace cadenzo
