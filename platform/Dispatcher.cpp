/*
 * Posted work waits in a deque under one mutex until the main thread pumps it. CallSync goes
 * through Post and then blocks on its own condition until that work has run.
 */
#include "platform/Dispatcher.h"

#include <chrono>

namespace cadenzo {

void TManualDispatcher::Post(std::function<void()> work) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        queue_.push_back(std::move(work));
    }
    posted_.notify_all();
}

void TManualDispatcher::CallSync(std::function<void()> work) {
    std::mutex doneMutex;
    std::condition_variable doneSignal;
    bool done = false;
    // The work refers to these locals by reference. That holds because this call returns only
    // after done is set, and done is set only when another thread pumps.
    Post([&] {
        work();
        std::lock_guard<std::mutex> lock(doneMutex);
        done = true;
        doneSignal.notify_all();
    });
    std::unique_lock<std::mutex> lock(doneMutex);
    doneSignal.wait(lock, [&] { return done; });
}

int TManualDispatcher::Pump() {
    std::deque<std::function<void()>> ready;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Swapping the queue out lets the work run without the lock held, so it may Post again.
        // Whatever it posts runs at the next Pump.
        ready.swap(queue_);
    }
    for (auto& work : ready)
        work();
    return static_cast<int>(ready.size());
}

int TManualDispatcher::PumpWaiting(int timeoutMs) {
    {
        std::unique_lock<std::mutex> lock(mutex_);
        posted_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                         [&] { return !queue_.empty(); });
    }
    return Pump();
}

}  // namespace cadenzo
