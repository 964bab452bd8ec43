#pragma once
// The main loop as the model sees it: work posted from another thread (a player's or the
// timer's) to run on the main thread, and synchronised calls that wait until the main thread
// has run them. The programs use a Qt implementation; tests and the command line pump by hand.

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

namespace cadenzo {

class TDispatcher {
public:
    virtual ~TDispatcher() = default;
    // Runs work on the main thread later; returns at once. Any thread.
    virtual void Post(std::function<void()> work) = 0;
    // Runs work on the main thread and returns when it has run. Not from the main thread.
    virtual void CallSync(std::function<void()> work) = 0;
};

// The main thread calls Pump to run what was posted, in the order it was posted.
class TManualDispatcher final : public TDispatcher {
public:
    void Post(std::function<void()> work) override;
    void CallSync(std::function<void()> work) override;
    // Runs everything posted so far; returns how much ran. Main thread.
    int Pump();
    // Waits until something is posted or the timeout (milliseconds) passes, then pumps.
    int PumpWaiting(int timeoutMs);

private:
    std::mutex mutex_;
    std::condition_variable posted_;
    std::deque<std::function<void()>> queue_;
};

}  // namespace cadenzo
