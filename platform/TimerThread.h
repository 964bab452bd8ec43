#pragma once
// One-shot callbacks at absolute monotonic deadlines, on a thread of their own: what the
// software stream clock runs on. Waiting to an absolute deadline keeps a late wake-up from
// pushing every later deadline back. The thread asks to be woken as close to a deadline as the
// machine allows (see AskForPreciseWakeUps).

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

namespace cadenzo {

class TTimerThread {
public:
    TTimerThread();
    // Stops the thread; callbacks not yet due never run.
    ~TTimerThread();
    TTimerThread(const TTimerThread&) = delete;
    TTimerThread& operator=(const TTimerThread&) = delete;

    // Runs callback on the timer thread at (or just after) the monotonic time in microseconds;
    // returns an id for Cancel. Callbacks due together run in the order of their deadlines.
    int Schedule(int64_t deadlineMicroseconds, std::function<void()> callback);
    // False when it already ran (or never existed).
    bool Cancel(int id);
    // The monotonic time in microseconds.
    static int64_t Now();

private:
    void run();

    std::mutex mutex_;
    std::condition_variable changed_;
    std::multimap<int64_t, std::pair<int, std::function<void()>>> due_;
    int nextId_ = 1;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace cadenzo
