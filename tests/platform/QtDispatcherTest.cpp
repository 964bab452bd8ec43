/*
 * Checks that TQtDispatcher runs work posted from a worker thread on the Qt main thread, in
 * posting order. CallSync from the worker waits until the main loop has run it, while CallSync on
 * the main thread runs at once.
 */
#include "platform/qt/QtDispatcher.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <atomic>
#include <functional>
#include <thread>
#include <vector>

namespace cadenzo {
namespace {

// Runs the event loop until done or two seconds passed.
void spinUntil(const std::function<bool()>& done) {
    QElapsedTimer timer;
    timer.start();
    // The two-second cap stops a dispatcher that never delivers from hanging the test; the
    // expectations below then fail instead.
    while (!done() && timer.elapsed() < 2000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

TEST(QtDispatcher, RunsWorkFromOtherThreadsOnTheMainThreadInOrder) {
    TQtDispatcher dispatcher;
    std::vector<int> ran;
    std::vector<bool> onMain;
    std::atomic<bool> syncReturned{false};
    std::thread worker([&] {
        for (int i = 0; i < 3; ++i)
            dispatcher.Post([&, i] {
                ran.push_back(i);
                onMain.push_back(QThread::currentThread() == qApp->thread());
            });
        dispatcher.CallSync([&] { ran.push_back(3); });
        syncReturned = true;
    });
    // The main thread has to keep processing events here, because the worker's CallSync waits for
    // this loop; joining first could leave the worker waiting forever.
    spinUntil([&] { return syncReturned.load(); });
    worker.join();
    EXPECT_EQ(ran, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(onMain, (std::vector<bool>{true, true, true}));

    bool direct = false;
    dispatcher.CallSync([&] { direct = true; });  // from the main thread: at once
    EXPECT_TRUE(direct);
}

}  // namespace
}  // namespace cadenzo
