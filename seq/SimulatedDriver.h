#pragma once
// Drives the transport's players on a simulated clock, one millisecond at a time, on the
// caller's thread: the same passes and timer callbacks as in real time, so that a song can be
// rendered (or tested) faster than it plays with the same timing decisions.

#include <cstdint>
#include <functional>

namespace cadenzo {

class TManualDispatcher;
class TSimulatedClock;
class TTransport;

class TSimulatedDriver {
public:
    TSimulatedDriver(TTransport& transport, TSimulatedClock& clock, TManualDispatcher& dispatcher)
        : transport_(transport), clock_(clock), dispatcher_(dispatcher) {}

    // One millisecond: the players' passes that are due, the clock's callbacks, the notices.
    void Step();
    void Run(int64_t milliseconds);
    // Steps until play stops (or the limit); returns the milliseconds it took. eachStep runs
    // after every step.
    int64_t RunUntilStopped(int64_t limitMs, const std::function<void()>& eachStep = {});

private:
    TTransport& transport_;
    TSimulatedClock& clock_;
    TManualDispatcher& dispatcher_;
};

}  // namespace cadenzo
