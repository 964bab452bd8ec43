/*
 * Finds MIDI input ports, opens them with a callback that runs on each port's own thread, and
 * hands what arrives to the main thread. The callback appends each message and its arrival time to
 * a queue in a mutex-guarded shared block, and posts a delivery through the dispatcher only when
 * the queue was empty. deliver drains the whole queue at once, sends channel messages to the
 * keyboard port and records them. The callback and the posted task hold the block only weakly, and
 * its Owner is cleared on destruction, so late arrivals and deliveries do nothing.
 */
#include "live/MidiInputs.h"

#include <algorithm>
#include <deque>
#include <mutex>

#include "platform/Dispatcher.h"
#include "platform/midi/MidiDevice.h"
#include "play/MidiOutputs.h"
#include "seq/Track.h"
#include "seq/Transport.h"

namespace cadenzo {

// What the ports' threads hand over; it outlives the inputs while a delivery is posted.
struct TMidiInputs::TShared {
    std::mutex Mutex;
    std::deque<std::pair<uint32_t, int64_t>> Pending;  // message, arrival in microseconds
    // Cleared by the destructor under the mutex; a posted delivery checks it before calling
    // deliver.
    TMidiInputs* Owner = nullptr;
};

TMidiInputs::TMidiInputs(TMidiOutputs& outputs, TTransport& transport,
                         const TKeyboardTrack& keyboard, TDispatcher& dispatcher,
                         const TMonotonicClock& clock)
    : outputs_(outputs),
      transport_(transport),
      keyboard_(keyboard),
      dispatcher_(dispatcher),
      clock_(clock),
      finder_(FindRtMidiInputs),
      shared_(std::make_shared<TShared>()) {
    shared_->Owner = this;
}

TMidiInputs::~TMidiInputs() {
    // Ports close before Owner is cleared, and clearing it under the lock means a delivery already
    // posted finds no owner.
    CloseAll();
    const std::lock_guard lock(shared_->Mutex);
    shared_->Owner = nullptr;
}

std::vector<std::string> TMidiInputs::Find() {
    std::vector<std::unique_ptr<TMidiInputDevice>> found = finder_();
    // An open port stays as it is; the others are replaced by what is there now.
    std::vector<std::unique_ptr<TMidiInputDevice>> kept;
    // Open devices go into kept first, so a found device with the same name is dropped and the
    // open one stays; closed devices are discarded.
    for (auto& d : devices_)
        if (d->IsOpen()) kept.push_back(std::move(d));
    for (auto& d : found)
        if (std::none_of(kept.begin(), kept.end(),
                         [&](const auto& k) { return k->Name() == d->Name(); }))
            kept.push_back(std::move(d));
    devices_ = std::move(kept);
    std::vector<std::string> names;
    for (const auto& d : devices_)
        names.push_back(d->Name());
    return names;
}

TMidiInputDevice* TMidiInputs::device(const std::string& name) const {
    for (const auto& d : devices_)
        if (d->Name() == name) return d.get();
    return nullptr;
}

bool TMidiInputs::Open(const std::string& name, std::string& error) {
    // An unknown name triggers one fresh Find before giving up.
    if (!device(name)) Find();
    TMidiInputDevice* input = device(name);
    if (!input) {
        error = "The input \"" + name + "\" is not there";
        return false;
    }
    // The callback holds only a weak pointer, so once shared_ is gone each message is dropped.
    std::weak_ptr<TShared> weak = shared_;
    TDispatcher& dispatcher = dispatcher_;
    return input->Open(
        [weak, &dispatcher](uint32_t message, int64_t arrivalUs) {
            const std::shared_ptr<TShared> shared = weak.lock();
            if (!shared) return;
            {
                const std::lock_guard lock(shared->Mutex);
                shared->Pending.emplace_back(message, arrivalUs);
                // Only the arrival that finds the queue empty posts; later ones wait for that
                // delivery. Three messages arriving before the main thread runs give one Post and
                // one deliver handling all three.
                if (shared->Pending.size() > 1) return;  // a delivery is on its way
            }
            dispatcher.Post([weak] {
                const std::shared_ptr<TShared> shared = weak.lock();
                if (shared && shared->Owner) shared->Owner->deliver();
            });
        },
        error);
}

void TMidiInputs::Close(const std::string& name) {
    if (TMidiInputDevice* input = device(name)) input->Close();
}

void TMidiInputs::CloseAll() {
    for (const auto& d : devices_)
        d->Close();
}

bool TMidiInputs::IsOpen(const std::string& name) const {
    const TMidiInputDevice* input = device(name);
    return input && input->IsOpen();
}

std::vector<std::string> TMidiInputs::OpenNames() const {
    std::vector<std::string> names;
    for (const auto& d : devices_)
        if (d->IsOpen()) names.push_back(d->Name());
    return names;
}

// On the main thread: heard on the keyboard's port, and recorded where it arrived.
void TMidiInputs::deliver() {
    std::deque<std::pair<uint32_t, int64_t>> arrived;
    {
        const std::lock_guard lock(shared_->Mutex);
        // Swapping empties the queue under the lock, so the next arrival posts a new delivery.
        arrived.swap(shared_->Pending);
    }
    const int64_t now = clock_.NowMicroseconds();
    for (auto [message, arrivalUs] : arrived) {
        // Only channel messages pass, with status 0x80 to 0xEF; data bytes below 0x80 and system
        // messages from 0xF0 up are dropped.
        if ((message & 0xF0) < 0x80 || (message & 0xF0) == 0xF0) continue;
        // With the override the status byte's low nibble is replaced: 0x93 with channel 5 becomes
        // 0x95.
        if (keyboard_.ChannelOverride && keyboard_.Channel < 16)
            message = (message & ~0x0Fu) | keyboard_.Channel;
        const int port = transport_.KeyboardPort();
        if (outputs_.IsOpen() && outputs_.PortCount() > 0) outputs_.SendShort(port, message);
        // The message is cut to three bytes before the port fills the top byte; the delay is the
        // time since arrival, never negative.
        transport_.RecordMessage((message & 0xFFFFFF) | uint32_t(port) << 24,
                                 std::max<int64_t>(0, now - arrivalUs));
    }
}

}  // namespace cadenzo
