#include "seq/SimulatedDriver.h"

#include "platform/Dispatcher.h"
#include "play/PlayTimer.h"
#include "seq/Transport.h"

namespace cadenzo {

void TSimulatedDriver::Step() {
    dispatcher_.Pump();
    TStreamPlayer& stream = transport_.StreamPlayer();
    // A hungry stream player runs again at once, as its thread would.
    for (int passes = 0; !stream.IsIdle() && passes < 100000; ++passes) {
        stream.Pass();
        dispatcher_.Pump();
        if (!stream.Thread().Hungry) break;
    }
    if (!transport_.RealPlayer().IsIdle()) transport_.RealPlayer().Pass();
    clock_.Advance(1000);
    dispatcher_.Pump();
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
