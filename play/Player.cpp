#include "play/Player.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>

#include "platform/Dispatcher.h"
#include "platform/ThreadPriority.h"
#include "play/OutputStreams.h"

namespace cadenzo {

namespace {
constexpr uint8_t kOpInternal = 14;
constexpr uint8_t kContextStreamIterator = 3;
constexpr uint8_t kContextRealIterator = 4;

int64_t floorDiv(int64_t a, int64_t b) {
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}
}  // namespace

// --- TPlayerThread --------------------------------------------------------------------------

TPlayerThread::TPlayerThread(TDispatcher* dispatcher, bool sendsOnTime, std::function<void()> pass)
    : dispatcher_(dispatcher), pass_(std::move(pass)), alive_(std::make_shared<bool>(true)) {
    if (dispatcher_)
        thread_ = std::thread([this, sendsOnTime] {
            if (sendsOnTime) AskForPreciseWakeUps();
            run();
        });
}

TPlayerThread::~TPlayerThread() {
    *alive_ = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        terminated_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
}

void TPlayerThread::Resume() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        paused_ = false;
        woken_ = true;
    }
    wake_.notify_all();
}

void TPlayerThread::Wake() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        woken_ = true;
    }
    wake_.notify_all();
}

void TPlayerThread::runPass() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        passDone_ = false;
    }
    dispatcher_->Post([this, alive = alive_] {
        if (!*alive) return;
        pass_();
        std::lock_guard<std::mutex> lock(mutex_);
        passDone_ = true;
        wake_.notify_all();
    });
    std::unique_lock<std::mutex> lock(mutex_);
    wake_.wait(lock, [&] { return passDone_ || terminated_; });
}

void TPlayerThread::run() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (!terminated_) {
        if (paused_) {
            // Nothing to do until resumed: no wake-ups while the song does not play.
            wake_.wait(lock, [&] { return terminated_ || !paused_; });
            continue;
        }
        woken_ = false;
        lock.unlock();
        runPass();
        lock.lock();
        if (terminated_ || paused_ || woken_ || Hungry) continue;
        waitForNextPass(lock);
    }
}

void TPlayerThread::waitForNextPass(std::unique_lock<std::mutex>& lock) {
    using std::chrono::microseconds;
    using std::chrono::steady_clock;
    const int64_t at = WakeAtUs;
    // An absolute deadline on the monotonic clock (the steady clock is the monotonic clock
    // here), so that the time the pass took is not added to the wait.
    const steady_clock::time_point until = at >= 0 ? steady_clock::time_point(microseconds(at))
                                                   : steady_clock::now() + microseconds(10000);
    wake_.wait_until(lock, until, [&] { return terminated_ || woken_; });
}

// --- TPlayer --------------------------------------------------------------------------------

TPlayer::TPlayer(TOutputStreams& streams, TDispatcher* dispatcher, bool sendsOnTime)
    : streams_(streams), thread_(dispatcher, sendsOnTime, [this] { Pass(); }) {}

TPlayer::~TPlayer() = default;

void TPlayer::Add(TPlayControl* source) {
    source->Player = this;
    sources_.push_back(source);
}

void TPlayer::Add(std::unique_ptr<TPlayControl> source) {
    Add(source.get());
    owned_.push_back(std::move(source));
}

void TPlayer::Remove(TPlayControl* source) {
    std::erase(sources_, source);
    std::erase_if(owned_, [&](const auto& owned) { return owned.get() == source; });
}

void TPlayer::Clear() {
    sources_.clear();
    owned_.clear();
}

void TPlayer::repositionAll(int32_t tick) {
    for (TPlayControl* source : sources_) {
        source->DueTick = tick;
        source->Finished = false;
        source->Reposition();
    }
}

void TPlayer::reportInternal(uint8_t context) {
    streams_.Outputs().ReportError({1, 126, true, kOpInternal, context, {}});
}

// --- TStreamPlayer --------------------------------------------------------------------------

TStreamPlayer::TStreamPlayer(TOutputStreams& streams, TDispatcher* dispatcher)
    : TPlayer(streams, dispatcher, false) {}

void TStreamPlayer::Start(int32_t tick, int division, uint32_t tempo, int32_t leadIn) {
    StartTick =
        static_cast<int32_t>(std::max<int64_t>(int64_t{tick} - std::max(leadIn, 0), INT32_MIN));
    NextDue = StartTick;
    EndReached = false;
    streams_.SetStreamTick(StartTick);
    repositionAll(tick);
    waitingForQueues_ = true;
    streams_.OnQueuesEmpty = [this] {
        streams_.OnQueuesEmpty = nullptr;
        waitingForQueues_ = false;
        Playing = true;
    };
    streams_.StartStream(division, tempo);
    Resume();
}

void TStreamPlayer::Stop() {
    halt(true);
}

void TStreamPlayer::Cut() {
    halt(false);
}

void TStreamPlayer::halt(bool silence) {
    streams_.OnQueuesEmpty = nullptr;
    if (!Playing && !waitingForQueues_) return;
    Pause();
    if (silence)
        streams_.StopStream();
    else
        streams_.CutStream();
    Playing = false;
    waitingForQueues_ = false;
}

void TStreamPlayer::Pass() {
    if (waitingForQueues_) {
        // Set-up messages go first, paced by the port's delays; the song waits for them.
        streams_.Outputs().PumpQueues();
        if (!streams_.Outputs().QueuesEmpty()) {
            thread_.Hungry = false;
            thread_.WakeAtUs = streams_.Outputs().QueuesDueUs();
            return;
        }
        thread_.WakeAtUs = -1;
        if (streams_.OnQueuesEmpty) streams_.OnQueuesEmpty();
    }
    const bool hungry = streams_.StreamNeedsData();
    thread_.Hungry = hungry;
    if (!hungry || EndReached) return;
    int32_t next = INT32_MAX;
    bool unfinished = false;
    for (size_t i = 0; i < sources_.size(); ++i) {
        TPlayControl& source = *sources_[i];
        if (source.Finished) continue;
        const bool due = NextDue >= source.DueTick;
        if (due) source.PlayDue();
        if (source.Finished) {
            source.Done();
            continue;
        }
        if (due && source.DueTick <= NextDue) {
            reportInternal(kContextStreamIterator);
            source.Finished = true;  // it would be asked again and again
            continue;
        }
        unfinished = true;
        next = std::min(next, source.DueTick);
    }
    NextDue = next;
    if (unfinished) return;
    streams_.FlushStreams();
    EndReached = true;
    thread_.Hungry = false;
    Pause();
    if (!streams_.IsPlaying())
        // Nothing went out at all (no open port): the end is now.
        streams_.Dispatcher().Post([this] { StreamEnded(); });
}

void TStreamPlayer::StreamEnded() {
    if (EndReached && Playing && OnEnd) OnEnd();
}

// --- TRealPlayer ----------------------------------------------------------------------------

namespace {
// The longest time between two passes while the player runs: how often the position is told.
constexpr int64_t kPositionPeriodUs = 10000;
// Tolerances of the clock's floating-point arithmetic: a tick is reached when the count comes
// within kTickTolerance of it, a deadline within kTimeToleranceUs of a whole microsecond falls
// on it.
constexpr double kTickTolerance = 1e-6;
constexpr double kTimeToleranceUs = 1e-3;
}  // namespace

TRealPlayer::TRealPlayer(TOutputStreams& streams, TDispatcher* dispatcher)
    : TPlayer(streams, dispatcher, true) {}

void TRealPlayer::Start(int32_t tick, int32_t loopStart, double ticksPerMs, int32_t loopEnd) {
    ticksPerUs_ = ticksPerMs / 1000;
    StartTick = LoopStart = loopStart;
    LoopLength = loopEnd - loopStart;
    Looping = loopStart < loopEnd;
    if (!Looping) LoopLength = 0;
    NextDue = Current = tick;
    anchorTick_ = rateFrom_ = tick;
    anchorUs_ = static_cast<double>(streams_.Timer().NowMicroseconds());
    lastPassUs_ = -1;
    WaitingForQueues = true;
    if (Looping && OnLoop) OnLoop(LoopStart);
    repositionAll(tick);
    Resume();
}

void TRealPlayer::Stop() {
    Looping = false;
    streams_.Outputs().AllNotesOff();
    for (size_t i = sources_.size(); i-- > 0;) {
        TPlayControl* source = sources_[i];
        if (!source->FollowsLoop()) continue;
        source->Done();
        Remove(source);
    }
    Pause();
}

double TRealPlayer::tickAt(int64_t us) const {
    return anchorTick_ + (static_cast<double>(us) - anchorUs_) * ticksPerUs_;
}

double TRealPlayer::timeOf(double tick) const {
    return anchorUs_ + (tick - anchorTick_) / ticksPerUs_;
}

void TRealPlayer::SetTicksPerMs(double ticksPerMs) {
    if (!IsIdle() && !WaitingForQueues) {
        const int64_t now = streams_.Timer().NowMicroseconds();
        anchorTick_ = std::max<double>(tickAt(now), Current);
        anchorUs_ = static_cast<double>(now);
    }
    ticksPerUs_ = ticksPerMs / 1000;
    Wake();
}

void TRealPlayer::ChangeRate(double ticksPerMs) {
    // Anchored at the tick's own moment, not at the pass's: the ticks before it keep the old
    // rate to the microsecond, however late the pass came.
    anchorUs_ = ticksPerUs_ > 0 ? timeOf(static_cast<double>(rateFrom_))
                                : static_cast<double>(streams_.Timer().NowMicroseconds());
    anchorTick_ = static_cast<double>(rateFrom_);
    ticksPerUs_ = ticksPerMs / 1000;
}

int32_t TRealPlayer::TickNow() const {
    if (IsIdle() || WaitingForQueues) return Current;
    if (Stream && Stream->Playing) return Stream->StartTick + streams_.StreamTickNow();
    const double reached = std::floor(tickAt(streams_.Timer().NowMicroseconds()) + kTickTolerance);
    // A rate set for the next lap counts from the lap's first tick: before it, stay put.
    return std::max(Current,
                    static_cast<int32_t>(std::clamp<double>(reached, INT32_MIN, INT32_MAX)));
}

int32_t TRealPlayer::LoopedTick() const {
    const int32_t tick = TickNow();
    if (!Looping || LoopLength <= 0) return tick;
    return static_cast<int32_t>(LoopStart + (int64_t{tick} - LoopStart) -
                                floorDiv(int64_t{tick} - LoopStart, LoopLength) * LoopLength);
}

int64_t TRealPlayer::dueUs(int32_t tick) const {
    if (Stream && Stream->Playing) return streams_.StreamTimeOf(tick - Stream->StartTick);
    if (ticksPerUs_ <= 0) return -1;
    const double at = std::ceil(timeOf(tick) - kTimeToleranceUs);
    return at < static_cast<double>(INT64_MAX) ? static_cast<int64_t>(at) : -1;
}

int64_t TRealPlayer::NextPassUs() const {
    // Started: the first pass at once.
    if (lastPassUs_ < 0) return streams_.Timer().NowMicroseconds();
    int64_t next = lastPassUs_ + kPositionPeriodUs;
    const auto before = [&next](int64_t at) {
        if (at >= 0) next = std::min(next, at);
    };
    before(streams_.Outputs().QueuesDueUs());
    if (!WaitingForQueues && !sources_.empty()) before(dueUs(NextDue));
    // What was due at the last pass's moment went then; what it could not play waits a
    // millisecond rather than being asked for again and again.
    return next > lastPassUs_ ? next : lastPassUs_ + 1000;
}

// The loop wrapped: silence, let the loop-following sources know and start them again.
void TRealPlayer::wrap() {
    streams_.Outputs().AllNotesOff();
    for (TPlayControl* source : sources_) {
        if (!source->FollowsLoop()) continue;
        source->Done();
        source->DueTick = LoopStart;
        source->Finished = false;
        source->Reposition();
    }
}

void TRealPlayer::Pass() {
    const int64_t now = streams_.Timer().NowMicroseconds();
    lastPassUs_ = now;
    if (WaitingForQueues) {
        streams_.Outputs().PumpQueues();
        if (!streams_.Outputs().QueuesEmpty()) {
            thread_.WakeAtUs = NextPassUs();
            return;
        }
        WaitingForQueues = false;
        // The clock starts once the set-up messages are out.
        anchorUs_ = static_cast<double>(now);
    }
    if (!sources_.empty()) {
        Current = TickNow();
        if (Looping && OnPosition) OnPosition(LoopedTick());
        if (!playDue()) return;
    }
    streams_.Outputs().PumpQueues();
    thread_.WakeAtUs = NextPassUs();
}

bool TRealPlayer::playDue() {
    bool advanced = true;
    while (Current >= NextDue && advanced) {
        advanced = false;
        int64_t lap = 0;
        int64_t offset = NextDue;
        int64_t limit = INT32_MAX;
        bool lapEnds = false;  // NextDue is the loop's last tick
        if (Looping) {
            lap = floorDiv(int64_t{NextDue} - LoopStart, LoopLength);
            offset = LoopStart + (int64_t{NextDue} - LoopStart) - lap * LoopLength;
            if (offset == LoopStart && NextDue != LoopStart) wrap();
            limit = LoopStart + int64_t{LoopLength} * (lap + 1);
            lapEnds = limit == int64_t{NextDue} + 1;
            if (!lapEnds) --limit;
        }
        rateFrom_ = NextDue;
        for (size_t i = 0; i < sources_.size();) {
            TPlayControl& source = *sources_[i];
            if (!source.Finished) {
                const bool loops = Looping && source.FollowsLoop();
                if ((loops ? offset : int64_t{NextDue}) >= source.DueTick) {
                    source.PlayDue();
                    advanced = true;
                    if (source.Finished) {
                        source.Done();
                        if (source.Kind == TPlayControl::pkTransient) {
                            Remove(&source);
                            continue;
                        }
                    }
                }
                if (!source.Finished)
                    limit = std::min(limit, (loops ? lap * LoopLength : 0) + source.DueTick);
            }
            ++i;
        }
        // The lap is over once the events of its last tick went out: a listener that stops
        // the loop after so many laps (or sets the next lap's tempo) hears the whole lap.
        if (lapEnds && OnLoop) {
            rateFrom_ = int64_t{NextDue} + 1;
            OnLoop(LoopStart);
            if (IsIdle()) return false;  // stopped by the listener
        }
        if (limit > NextDue) {
            NextDue = static_cast<int32_t>(std::min<int64_t>(limit, INT32_MAX));
        } else {
            reportInternal(kContextRealIterator);
            break;
        }
    }
    return true;
}

}  // namespace cadenzo
