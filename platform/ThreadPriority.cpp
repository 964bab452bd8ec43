#include "platform/ThreadPriority.h"

#include <pthread.h>
#include <sys/prctl.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace cadenzo {

namespace {
// The lowest real-time priority: ahead of every thread of normal priority (the machine's other
// work), never ahead of the audio threads of a sound server or a synthesizer.
constexpr int kRealTimePriority = 1;
}  // namespace

void AskForPreciseWakeUps() {
    prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
    sched_param param{};
    param.sched_priority = kRealTimePriority;
    const int refused = pthread_setschedparam(pthread_self(), SCHED_FIFO, &param);
    static std::atomic<bool> said{false};
    if (refused != 0 && !said.exchange(true))
        std::fprintf(stderr,
                     "%s: real-time scheduling was refused for the playback threads (%s); they run "
                     "at normal priority, and messages may come late on a busy machine\n",
                     program_invocation_short_name, std::strerror(refused));
}

}  // namespace cadenzo
