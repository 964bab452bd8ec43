/*
 * Pending callbacks sit in a multimap ordered by deadline, guarded by one mutex. Schedule and
 * Cancel may change it from any thread and wake the timer thread through one condition variable.
 * The thread sleeps until the earliest deadline and runs that callback with the lock released. The
 * destructor sets the stop flag and joins the thread.
 */
#include "platform/TimerThread.h"

#include <chrono>
#include <ctime>

#include "platform/ThreadPriority.h"

namespace cadenzo {

int64_t TTimerThread::Now() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return int64_t{now.tv_sec} * 1000000 + now.tv_nsec / 1000;
}

// thread_ is declared last, so the mutex, the map and the flag exist before the thread uses them.
TTimerThread::TTimerThread()
    : thread_([this] {
          AskForPreciseWakeUps();
          run();
      }) {}

TTimerThread::~TTimerThread() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Setting the flag under the lock means a thread about to wait cannot miss the
        // notification.
        stopping_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

int TTimerThread::Schedule(int64_t deadline, std::function<void()> callback) {
    int id;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        id = nextId_++;
        due_.emplace(deadline, std::make_pair(id, std::move(callback)));
    }
    changed_.notify_all();
    return id;
}

bool TTimerThread::Cancel(int id) {
    std::lock_guard<std::mutex> lock(mutex_);
    // The map is keyed by deadline, not by id, so finding an id takes a linear search.
    for (auto it = due_.begin(); it != due_.end(); ++it) {
        if (it->second.first == id) {
            due_.erase(it);
            return true;
        }
    }
    return false;
}

void TTimerThread::run() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (!stopping_) {
        if (due_.empty()) {
            changed_.wait(lock, [&] { return stopping_ || !due_.empty(); });
            continue;
        }
        // Equal deadlines keep their scheduling order in the multimap, so the first scheduled runs
        // first.
        const int64_t deadline = due_.begin()->first;
        if (deadline > Now()) {
            // Wait to the absolute deadline on the monotonic clock (the steady clock is the
            // monotonic clock here); a new earlier deadline or a stop wakes the wait at once.
            const auto until =
                std::chrono::steady_clock::time_point(std::chrono::microseconds(deadline));
            changed_.wait_until(lock, until);
            continue;
        }
        // The entry is removed before the lock is released. A Cancel for it then returns false,
        // and the callback may itself Schedule or Cancel without deadlock.
        auto callback = std::move(due_.begin()->second.second);
        due_.erase(due_.begin());
        lock.unlock();
        callback();
        lock.lock();
    }
}

}  // namespace cadenzo
