#pragma once
// Drives the transport's players on a simulated clock, one millisecond at a time, on the
// caller's thread: the same passes and timer callbacks as in real time, each at the microsecond
// it is due, so that a song can be rendered (or tested) faster than it plays with the same
// timing decisions.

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

    // One millisecond: the stream player's passes at its start, the real-time player's passes
    // and the clock's callbacks each at its own moment, the notices.
    void Step();
    // Moves the clock over the whole milliseconds (at most maxMs) in which Step would do
    // nothing else: nothing is posted, no timer is due, the real-time player is idle and the
    // stream player wants no data. Returns how many; the caller may then treat them at once.
    int64_t SkipQuiet(int64_t maxMs);
    void Run(int64_t milliseconds);
    // Steps until play stops (or the limit); returns the milliseconds it took. eachStep runs
    // after every step.
    int64_t RunUntilStopped(int64_t limitMs, const std::function<void()>& eachStep = {});

private:
    void runStreamPasses();
    // The real-time player's passes due before the monotonic time end, each at its moment.
    void runRealPasses(int64_t endUs);

    TTransport& transport_;
    TSimulatedClock& clock_;
    TManualDispatcher& dispatcher_;
};

}  // namespace cadenzo
