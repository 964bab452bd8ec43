/*
 * Runs the transport's players on a simulated clock in one-millisecond steps on the caller's
 * thread. In each step the stream player runs first, then each real-time pass at the microsecond
 * it asks for, and the dispatcher is pumped around every pass so posted notices run in between.
 * SkipQuiet moves the clock over milliseconds in which a step would do nothing, and Run and
 * RunUntilStopped are loops of Step.
 */
#include "seq/SimulatedDriver.h"

#include <algorithm>

#include "platform/Dispatcher.h"
#include "play/OutputStreams.h"
#include "play/PlayTimer.h"
#include "seq/Transport.h"

namespace cadenzo {

void TSimulatedDriver::Step() {
    dispatcher_.Pump();
    runStreamPasses();
    // The step ends 1 ms on; after the real passes the clock is moved to exactly that end,
    // whatever moment the last pass left it at.
    const int64_t end = clock_.NowMicroseconds() + 1000;
    runRealPasses(end);
    clock_.Advance(end - clock_.NowMicroseconds());
    dispatcher_.Pump();
}

void TSimulatedDriver::runStreamPasses() {
    TStreamPlayer& stream = transport_.StreamPlayer();
    // A hungry stream player runs again at once, as its thread would.
    for (int passes = 0; !stream.IsIdle() && passes < 100000; ++passes) {
        stream.Pass();
        dispatcher_.Pump();
        // A player that is no longer hungry ends the burst; the cap of 100000 stops a player that
        // stays hungry.
        if (!stream.Thread().Hungry) break;
    }
}

void TSimulatedDriver::runRealPasses(int64_t endUs) {
    TRealPlayer& real = transport_.RealPlayer();
    while (!real.IsIdle()) {
        // Every pass asks for a later moment than the one before: the loop ends.
        const int64_t at = std::max(real.NextPassUs(), clock_.NowMicroseconds());
        // A pass due at or after the end belongs to the next step.
        if (at >= endUs) return;
        clock_.Advance(at - clock_.NowMicroseconds());
        dispatcher_.Pump();
        real.Pass();
        dispatcher_.Pump();
    }
}

int64_t TSimulatedDriver::SkipQuiet(int64_t maxMs) {
    // A pump that ran anything may have changed the players, so nothing is skipped then.
    if (maxMs <= 0 || dispatcher_.Pump() > 0) return 0;
    const TStreamPlayer& stream = transport_.StreamPlayer();
    if (!stream.IsIdle() && (stream.WaitingForQueues() || stream.Streams().StreamNeedsData()))
        return 0;
    if (!transport_.RealPlayer().IsIdle()) return 0;
    // A step from now runs what is due up to now + 1 ms.
    const int64_t next = clock_.NextDeadline();
    const int64_t quiet =
        next < 0 ? maxMs : std::min(maxMs, (next - clock_.NowMicroseconds() - 1) / 1000);
    if (quiet <= 0) return 0;
    clock_.Advance(quiet * 1000);
    return quiet;
}

void TSimulatedDriver::Run(int64_t milliseconds) {
    for (int64_t i = 0; i < milliseconds; ++i)
        Step();
}

int64_t TSimulatedDriver::RunUntilStopped(int64_t limitMs, const std::function<void()>& eachStep) {
    int64_t ms = 0;
    while (transport_.PlayState() != psStopped && ms < limitMs) {
        Step();
        if (eachStep) eachStep();
        ++ms;
    }
    return ms;
}

}  // namespace cadenzo
