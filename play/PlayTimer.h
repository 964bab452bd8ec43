#pragma once
// The time source of playback: monotonic time and one-shot callbacks at absolute deadlines.
// In use it is the timer thread; for rendering it is a simulated clock that the caller moves
// forward, so that a song plays faster than real time with the same timing decisions.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>

#include "platform/MonotonicClock.h"
#include "platform/midi/MidiDevice.h"

namespace cadenzo {

class TTimerThread;

class TPlayTimer : public TMonotonicClock {
public:
    // Runs callback (on the timer's own thread, or inside Advance) at the monotonic deadline in
    // microseconds; returns an id for Cancel.
    virtual int Schedule(int64_t deadlineMicroseconds, std::function<void()> callback) = 0;
    // False when the callback already ran or never existed.
    virtual bool Cancel(int id) = 0;
};

// Real time: the system's monotonic clock and a timer thread of its own.
class TThreadPlayTimer final : public TPlayTimer {
public:
    TThreadPlayTimer();
    ~TThreadPlayTimer() override;
    int64_t NowMicroseconds() const override;
    int Schedule(int64_t deadlineMicroseconds, std::function<void()> callback) override;
    bool Cancel(int id) override;

private:
    std::unique_ptr<TTimerThread> thread_;
};

// Simulated time: starts at 0 and moves only when the caller advances it; due callbacks run
// inside Advance, on the caller's thread, in the order of their deadlines.
class TSimulatedClock final : public TPlayTimer {
public:
    int64_t NowMicroseconds() const override { return now_; }
    int Schedule(int64_t deadlineMicroseconds, std::function<void()> callback) override;
    bool Cancel(int id) override;
    // Moves the clock to now + microseconds, running every callback due on the way at its own
    // deadline.
    void Advance(int64_t microseconds);
    // The deadline of the next callback; -1 when none is scheduled.
    int64_t NextDeadline() const { return due_.empty() ? -1 : due_.begin()->first; }

private:
    int64_t now_ = 0;
    int nextId_ = 1;
    std::multimap<int64_t, std::pair<int, std::function<void()>>> due_;
};

}  // namespace cadenzo
