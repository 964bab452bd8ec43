#pragma once
// One playback assembly: the output ports, the sequence that addresses them, the output streams
// that carry its events to the ports and the transport that plays it, made and connected in one
// place and owned together. The sequence tells the transport itself when tracks come and go,
// so the cursors of a song that plays follow its tracks.
//
// A session keeps time in one of two ways. In real time it has a timer thread of its own and
// its players run on threads that post their passes to a main loop: the program's, or one the
// session keeps and its owner pumps. On a simulated clock only the session's driver moves time
// (rendering, tests, benchmarks): the song plays faster than real time with the same timing
// decisions.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/MidiEnvironment.h"
#include "platform/MonotonicClock.h"
#include "play/OutputDevices.h"
#include "play/OutputSettings.h"

namespace cadenzo {

class TDispatcher;
class TManualDispatcher;
class TMidiOutputs;
class TMidiSeq;
class TMonotonicClock;
class TOutputStreams;
class TPlayTimer;
class TSimulatedClock;
class TSimulatedDriver;
class TTransport;

enum class TSessionClock : uint8_t { RealTime, Simulated };

class TPlaySession {
public:
    // Builds the ports; it runs before the sequence is made, which keeps a system-exclusive
    // track per port. The clock is the session's, for devices that note when they got a message.
    using TPortBuilder = std::function<void(TMidiOutputs& outputs, const TMonotonicClock& clock)>;
    using TDeviceMaker =
        std::function<std::vector<std::unique_ptr<TMidiDevice>>(const TMonotonicClock& clock)>;

    // The ports a program offers: the devices found with these options and the settings in
    // settingsPath (empty: the defaults, nothing saved); see StartOutputs.
    static TPortBuilder SystemPorts(const TOutputDeviceOptions& devices,
                                    const std::string& settingsPath);
    // Exactly the devices made, with these settings.
    static TPortBuilder Devices(TDeviceMaker make, const TOutputSettings& settings = {});

    // dispatcher: the program's main loop (real time only); null: the session keeps one, which
    // its owner pumps (PumpWaiting). environment: the display settings and options the
    // sequence starts with (its ports are the session's).
    TPlaySession(TSessionClock clock, const TPortBuilder& buildPorts,
                 TDispatcher* dispatcher = nullptr,
                 const TMidiEnvironment& environment = TMidiEnvironment::Default());
    // Stops whatever plays, silences it and gives the ports up.
    ~TPlaySession();
    TPlaySession(const TPlaySession&) = delete;
    TPlaySession& operator=(const TPlaySession&) = delete;

    TMidiOutputs& Outputs() const { return *outputs_; }
    // The sequence's environment; its ports are Outputs(). Changes reach the sequence's views.
    TMidiEnvironment& Env() const { return *environment_; }
    TMidiSeq& Seq() const { return *seq_; }
    TOutputStreams& Streams() const { return *streams_; }
    TTransport& Transport() const { return *transport_; }
    TPlayTimer& Timer() const { return *timer_; }
    TDispatcher& Dispatcher() const { return *dispatcher_; }
    bool Simulated() const { return simulated_; }
    // On a simulated clock only.
    TSimulatedClock& Clock() const;
    TSimulatedDriver& Driver() const;
    // With a main loop of the session's own (no dispatcher given): runs what the players
    // posted, waiting up to timeoutMs for something to come; returns how much ran.
    int PumpWaiting(int timeoutMs);

private:
    bool simulated_;
    std::unique_ptr<TPlayTimer> timer_;
    std::unique_ptr<TManualDispatcher> ownDispatcher_;
    TDispatcher* dispatcher_;
    std::unique_ptr<TMidiOutputs> outputs_;
    std::unique_ptr<TMidiEnvironment> environment_;
    std::unique_ptr<TMidiSeq> seq_;
    std::unique_ptr<TOutputStreams> streams_;
    std::unique_ptr<TTransport> transport_;
    std::unique_ptr<TSimulatedDriver> driver_;
    struct TTrackWatch;
    std::unique_ptr<TTrackWatch> trackWatch_;  // the sequence's notice of track changes
};

}  // namespace cadenzo
