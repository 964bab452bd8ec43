/*
 * Implements the system clock by reading CLOCK_MONOTONIC; one function-local instance serves every
 * caller.
 */
#include "platform/MonotonicClock.h"

#include <ctime>

namespace cadenzo {
namespace {

class TSystemClock final : public TMonotonicClock {
public:
    int64_t NowMicroseconds() const override {
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        // Nanoseconds are truncated to whole microseconds.
        return int64_t{now.tv_sec} * 1000000 + now.tv_nsec / 1000;
    }
};

}  // namespace

const TMonotonicClock& TMonotonicClock::System() {
    static const TSystemClock clock;
    return clock;
}

}  // namespace cadenzo
