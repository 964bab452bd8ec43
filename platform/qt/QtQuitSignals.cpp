/*
 * Turns SIGINT, SIGTERM and SIGHUP into a Qt signal on the thread that created the object. The
 * handler writes the signal number as one byte into a non-blocking pipe. A socket notifier on the
 * pipe's reading end wakes the event loop, and readSignals emits Received once for each byte. The
 * constructor saves the earlier handlers and the destructor puts them back.
 */
#include "platform/qt/QtQuitSignals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <iterator>

namespace cadenzo {
namespace {

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};
struct sigaction previous[std::size(kSignals)];
// The pipe's writing end, for the handler: writing is all a handler may safely do.
volatile sig_atomic_t writeEnd = -1;

void onSignal(int signal) {
    // errno is saved and restored because write may change it under the code the signal
    // interrupted.
    const int saved = errno;
    const auto byte = static_cast<unsigned char>(signal);
    if (writeEnd >= 0) (void)!::write(writeEnd, &byte, 1);
    errno = saved;
}

}  // namespace

TQtQuitSignals::TQtQuitSignals(QObject* parent) : QObject(parent) {
    // If the pipe cannot be made, no handler is installed, and the destructor then does nothing.
    if (::pipe2(pipe_, O_CLOEXEC | O_NONBLOCK) != 0) return;
    notifier_ = std::make_unique<QSocketNotifier>(pipe_[0], QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, &TQtQuitSignals::readSignals);
    writeEnd = pipe_[1];
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (size_t i = 0; i < std::size(kSignals); ++i)
        sigaction(kSignals[i], &action, &previous[i]);
}

TQtQuitSignals::~TQtQuitSignals() {
    if (pipe_[0] < 0) return;
    for (size_t i = 0; i < std::size(kSignals); ++i)
        sigaction(kSignals[i], &previous[i], nullptr);
    writeEnd = -1;
    notifier_.reset();
    ::close(pipe_[0]);
    ::close(pipe_[1]);
}

void TQtQuitSignals::readSignals() {
    unsigned char byte;
    while (::read(pipe_[0], &byte, 1) == 1)
        emit Received(byte);
}

}  // namespace cadenzo
