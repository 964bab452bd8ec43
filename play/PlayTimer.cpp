/*
 * Implements both play timers: the real one forwards to its own timer thread and reads that
 * thread's clock, while the simulated one keeps callbacks in a multimap ordered by deadline and
 * runs them only inside Advance.
 */
#include "play/PlayTimer.h"

#include "platform/TimerThread.h"

namespace cadenzo {

TThreadPlayTimer::TThreadPlayTimer() : thread_(std::make_unique<TTimerThread>()) {}
TThreadPlayTimer::~TThreadPlayTimer() = default;

int64_t TThreadPlayTimer::NowMicroseconds() const {
    return TTimerThread::Now();
}

int TThreadPlayTimer::Schedule(int64_t deadline, std::function<void()> callback) {
    return thread_->Schedule(deadline, std::move(callback));
}

bool TThreadPlayTimer::Cancel(int id) {
    return thread_->Cancel(id);
}

int TSimulatedClock::Schedule(int64_t deadline, std::function<void()> callback) {
    const int id = nextId_++;
    due_.emplace(deadline, std::make_pair(id, std::move(callback)));
    return id;
}

bool TSimulatedClock::Cancel(int id) {
    // A linear scan, because the map is keyed by deadline, not by id.
    for (auto it = due_.begin(); it != due_.end(); ++it)
        if (it->second.first == id) {
            due_.erase(it);
            return true;
        }
    return false;
}

void TSimulatedClock::Advance(int64_t microseconds) {
    const int64_t target = now_ + microseconds;
    // Rereads the front each time, so callbacks scheduled during Advance that fall due by the
    // target run too.
    while (!due_.empty() && due_.begin()->first <= target) {
        // Time never moves back: a deadline already past runs at the current time.
        if (due_.begin()->first > now_) now_ = due_.begin()->first;
        auto callback = std::move(due_.begin()->second.second);
        // Erased before running, so the callback may schedule or cancel freely.
        due_.erase(due_.begin());
        callback();
    }
    now_ = target;
}

}  // namespace cadenzo
