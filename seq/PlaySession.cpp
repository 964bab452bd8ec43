/*
 * Builds a playback session in dependency order: the timer, a dispatcher, the outputs on the
 * timer, then the ports. Next come an environment copy whose Ports are those outputs, the sequence
 * on that environment, the streams and the transport. A simulated session always keeps its own
 * manual dispatcher and adds a driver on the simulated clock. A subscription tells the transport
 * whenever the song or tracks change, and the destructor drops it before shutting the transport
 * down.
 */
#include "seq/PlaySession.h"

#include <cassert>

#include "platform/Dispatcher.h"
#include "play/MidiOutputs.h"
#include "play/OutputStreams.h"
#include "play/PlayTimer.h"
#include "seq/MidiSeq.h"
#include "seq/SimulatedDriver.h"
#include "seq/Transport.h"

namespace cadenzo {

// Holds the subscription so it ends when trackWatch_ is reset.
struct TPlaySession::TTrackWatch {
    TSubscription Subscription;
};

TPlaySession::TPortBuilder TPlaySession::SystemPorts(const TOutputDeviceOptions& devices,
                                                     const std::string& settingsPath) {
    // The options and path are captured by value so the builder can run after the caller's copies
    // are gone.
    return [devices, settingsPath](TMidiOutputs& outputs, const TMonotonicClock&) {
        StartOutputs(outputs, devices, settingsPath);
    };
}

TPlaySession::TPortBuilder TPlaySession::Devices(TDeviceMaker make,
                                                 const TOutputSettings& settings) {
    return [make = std::move(make), settings](TMidiOutputs& outputs, const TMonotonicClock& clock) {
        // The ports are rebuilt from exactly the devices made with the session's clock.
        outputs.Rebuild(make(clock), settings);
    };
}

TPlaySession::TPlaySession(TSessionClock clock, const TPortBuilder& buildPorts,
                           TDispatcher* dispatcher, const TMidiEnvironment& environment)
    : simulated_(clock == TSessionClock::Simulated) {
    const bool simulated = simulated_;
    if (simulated)
        timer_ = std::make_unique<TSimulatedClock>();
    else
        timer_ = std::make_unique<TThreadPlayTimer>();
    // A simulated session ignores any given dispatcher, because its driver pumps ownDispatcher_.
    if (!dispatcher || simulated) {
        ownDispatcher_ = std::make_unique<TManualDispatcher>();
        dispatcher = ownDispatcher_.get();
    }
    dispatcher_ = dispatcher;
    outputs_ = std::make_unique<TMidiOutputs>(*timer_);
    // Ports exist before the sequence is made, since the sequence keeps a system-exclusive track
    // per port.
    if (buildPorts) buildPorts(*outputs_, *timer_);
    environment_ = std::make_unique<TMidiEnvironment>(environment);
    environment_->Ports = outputs_.get();
    seq_ = std::make_unique<TMidiSeq>(*environment_);
    streams_ = std::make_unique<TOutputStreams>(*outputs_, *timer_, *dispatcher_);
    transport_ = std::make_unique<TTransport>(*seq_, *streams_, !simulated);
    if (simulated)
        driver_ = std::make_unique<TSimulatedDriver>(*transport_, Clock(), *ownDispatcher_);
    // Tracks that come or go (a new song among them) take the transport's cursors with them.
    trackWatch_ = std::make_unique<TTrackWatch>();
    trackWatch_->Subscription = seq_->Subscribe([this](const TSequenceChange& change) {
        if (change.Song || change.Tracks) transport_->TracksChanged();
    });
}

TPlaySession::~TPlaySession() {
    // The subscription goes first, so no track notice reaches a transport that is shutting down.
    trackWatch_.reset();
    transport_->Shutdown();
}

TSimulatedClock& TPlaySession::Clock() const {
    assert(Simulated());
    // The cast holds because a simulated session made a TSimulatedClock; the assert guards against
    // a real-time call.
    return static_cast<TSimulatedClock&>(*timer_);
}

TSimulatedDriver& TPlaySession::Driver() const {
    assert(Simulated());
    return *driver_;
}

int TPlaySession::PumpWaiting(int timeoutMs) {
    // With the program's dispatcher this runs nothing and returns 0.
    return ownDispatcher_ ? ownDispatcher_->PumpWaiting(timeoutMs) : 0;
}

}  // namespace cadenzo
