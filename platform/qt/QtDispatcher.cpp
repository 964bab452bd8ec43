/*
 * Runs work on the thread of the QCoreApplication instance: Post queues it and returns at once,
 * while CallSync runs it there and waits.
 */
#include "platform/qt/QtDispatcher.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

namespace cadenzo {

void TQtDispatcher::Post(std::function<void()> work) {
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(work), Qt::QueuedConnection);
}

void TQtDispatcher::CallSync(std::function<void()> work) {
    QCoreApplication* app = QCoreApplication::instance();
    if (QThread::currentThread() == app->thread()) {
        work();
        return;
    }
    // Blocks this thread until the application's thread has run the work.
    QMetaObject::invokeMethod(app, std::move(work), Qt::BlockingQueuedConnection);
}

}  // namespace cadenzo
