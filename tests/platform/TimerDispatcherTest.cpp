/*
 * Tests TTimerThread, which runs callbacks at scheduled deadlines on its own thread and can cancel
 * them by id, and TManualDispatcher, whose Pump and PumpWaiting run posted work on the calling
 * thread. Timer callbacks hand their results to the main thread through Post, so the shared vector
 * is touched there only.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "platform/Dispatcher.h"
#include "platform/TimerThread.h"

namespace cadenzo {
namespace {

TEST(TimerThread, RunsCallbacksInDeadlineOrderAndNotCancelledOnes) {
    TManualDispatcher main;
    std::vector<int> order;  // touched on the main thread only
    {
        TTimerThread timer;
        const int64_t now = TTimerThread::Now();
        timer.Schedule(now + 30000, [&] { main.Post([&] { order.push_back(3); }); });
        timer.Schedule(now + 10000, [&] { main.Post([&] { order.push_back(1); }); });
        // Scheduled between the other two and cancelled before it is due, so 2 never appears; a
        // second Cancel of the same id returns false.
        const int cancelled =
            timer.Schedule(now + 20000, [&] { main.Post([&] { order.push_back(2); }); });
        EXPECT_TRUE(timer.Cancel(cancelled));
        EXPECT_FALSE(timer.Cancel(cancelled));
        std::atomic<bool> last{false};
        timer.Schedule(now + 40000, [&] { last = true; });
        while (!last)
            main.PumpWaiting(50);
        // Posts made by earlier callbacks can still be queued when the flag flips; this drains
        // them before the timer is destroyed.
        main.Pump();
        EXPECT_FALSE(timer.Cancel(1));  // already ran
    }
    // Checked after the timer's scope ends: 1 and 3 ran in deadline order, not in scheduling
    // order.
    EXPECT_EQ(order, (std::vector<int>{1, 3}));
}

TEST(TimerThread, DropsWhatIsNotYetDueWhenItStops) {
    std::atomic<int> ran{0};
    {
        TTimerThread timer;
        // Far beyond the test's lifetime, so destroying the timer at the brace must drop the
        // callback without running it.
        timer.Schedule(TTimerThread::Now() + 60'000'000, [&] { ++ran; });
    }
    EXPECT_EQ(ran, 0);
}

TEST(ManualDispatcher, CallSyncWaitsForTheMainThread) {
    TManualDispatcher main;
    int value = 0;
    std::thread player([&] { main.CallSync([&] { value = 42; }); });
    // PumpWaiting returns how many jobs it ran; once the CallSync job has run, the worker is
    // released and join can return.
    while (main.PumpWaiting(50) == 0) {
    }
    player.join();
    EXPECT_EQ(value, 42);
    // The CallSync job ran exactly once, so nothing is left queued.
    EXPECT_EQ(main.Pump(), 0);
}

}  // namespace
}  // namespace cadenzo
