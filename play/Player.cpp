#include "play/Player.h"

#include <algorithm>
#include <chrono>
#include <climits>

#include "platform/Dispatcher.h"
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

TPlayerThread::TPlayerThread(TDispatcher* dispatcher, std::function<void()> pass)
    : dispatcher_(dispatcher), pass_(std::move(pass)), alive_(std::make_shared<bool>(true)) {
    if (dispatcher_) thread_ = std::thread([this] { run(); });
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
    using std::chrono::milliseconds;
    std::unique_lock<std::mutex> lock(mutex_);
    while (!terminated_) {
        if (!paused_) {
            lock.unlock();
            runPass();
            lock.lock();
            if (terminated_) break;
            if (!paused_ && Hungry && !Fast) continue;
        }
        if (paused_) {
            // Nothing to do until resumed: no wake-ups while the song does not play.
            wake_.wait(lock, [&] { return terminated_ || !paused_; });
            continue;
        }
        wake_.wait_for(lock, Fast ? milliseconds(1) : milliseconds(10),
                       [&] { return terminated_; });
    }
}

// --- TPlayer --------------------------------------------------------------------------------

TPlayer::TPlayer(TOutputStreams& streams, TDispatcher* dispatcher)
    : streams_(streams), thread_(dispatcher, [this] { Pass(); }) {}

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
    : TPlayer(streams, dispatcher) {}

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
            return;
        }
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

TRealPlayer::TRealPlayer(TOutputStreams& streams, TDispatcher* dispatcher)
    : TPlayer(streams, dispatcher) {}

void TRealPlayer::Start(int32_t tick, int32_t loopStart, double ticksPerMs, int32_t loopEnd) {
    TicksPerMs = ticksPerMs;
    StartTick = LoopStart = loopStart;
    LoopLength = loopEnd - loopStart;
    Looping = loopStart < loopEnd;
    if (!Looping) LoopLength = 0;
    NextDue = Current = tick;
    Exact = tick;
    LastMs = streams_.Timer().NowMs();
    WaitingForQueues = true;
    thread_.Fast = true;
    if (Looping && OnLoop) OnLoop(LoopStart);
    repositionAll(tick);
    Resume();
}

void TRealPlayer::Stop() {
    thread_.Fast = false;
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

void TRealPlayer::SetTicksPerMs(double ticksPerMs) {
    if (!IsIdle() && !WaitingForQueues) updateCurrent();
    TicksPerMs = ticksPerMs;
}

int32_t TRealPlayer::LoopedTick() const {
    if (!Looping || LoopLength <= 0) return Current;
    return static_cast<int32_t>(LoopStart + (int64_t{Current} - LoopStart) -
                                floorDiv(int64_t{Current} - LoopStart, LoopLength) * LoopLength);
}

void TRealPlayer::updateCurrent() {
    if (Stream && Stream->Playing) {
        Current = Stream->StartTick + streams_.StreamTick();
        return;
    }
    const int64_t now = streams_.Timer().NowMs();
    Exact += static_cast<double>(now - LastMs) * TicksPerMs;
    LastMs = now;
    Current = static_cast<int32_t>(std::min<double>(Exact + 0.5, INT32_MAX));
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
    if (WaitingForQueues) {
        streams_.Outputs().PumpQueues();
        if (!streams_.Outputs().QueuesEmpty()) return;
        WaitingForQueues = false;
        LastMs = streams_.Timer().NowMs();
    }
    if (sources_.empty()) {
        streams_.Outputs().PumpQueues();
        return;
    }
    updateCurrent();
    if (Looping && OnPosition) OnPosition(LoopedTick());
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
            OnLoop(LoopStart);
            if (IsIdle()) return;  // stopped by the listener
        }
        if (limit > NextDue) {
            NextDue = static_cast<int32_t>(std::min<int64_t>(limit, INT32_MAX));
        } else {
            reportInternal(kContextRealIterator);
            break;
        }
    }
    streams_.Outputs().PumpQueues();
}

}  // namespace cadenzo
