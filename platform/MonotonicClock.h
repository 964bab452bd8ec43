#pragma once
// Monotonic time in microseconds: the system's clock for the programs, a clock of their own for
// tests and benchmarks that must run on simulated time.

#include <cstdint>

namespace cadenzo {

class TMonotonicClock {
public:
    virtual ~TMonotonicClock() = default;
    virtual int64_t NowMicroseconds() const = 0;
    // The system's monotonic clock (CLOCK_MONOTONIC).
    static const TMonotonicClock& System();
};

}  // namespace cadenzo
