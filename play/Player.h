#pragma once
// The players: a stream player that writes the due events of its sources ahead of time into
// the output streams, and a real-time player that computes the current tick from the clock on
// every pass and sends what is due at once, wrapping around a loop. Each is driven by a player
// thread that runs its pass on the main thread; sources and outputs therefore need no locks.

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace cadenzo {

class TDispatcher;
class TOutputStreams;
class TPlayer;
struct TMMError;

// A source of events for a player: a track's cursor, the metronome, a preview.
class TPlayControl {
public:
    // 1, 2: follow the loop (track cursors); 3: transient, freed by the player when finished;
    // 5: a play-list source; 6: a clip the computer keyboard started.
    enum TKind : uint8_t {
        pkTrack = 1,
        pkTrackAlt = 2,
        pkTransient = 3,
        pkPlayList = 5,
        pkClip = 6
    };

    virtual ~TPlayControl() = default;
    TPlayer* Player = nullptr;
    uint8_t Kind = pkTrack;
    bool Finished = false;
    int32_t DueTick = 0;  // the tick of the next event
    // Note-ons sent and not ended, per key of the cursor's channel.
    std::array<int32_t, 128> Sounding{};

    bool FollowsLoop() const { return Kind == pkTrack || Kind == pkTrackAlt; }
    // DueTick was set to a new start tick: find the first event there.
    virtual void Reposition() {}
    // The player reached DueTick: play what is due and advance DueTick (or finish).
    virtual void PlayDue() = 0;
    // The source finished, was stopped or the loop wrapped.
    virtual void Done() {}
};

// Runs a player's pass on the main thread: at the moment the player asks for after each pass
// (else 10 ms later), at once again when hungry or woken; while paused it sleeps until resumed.
// Starts paused. Without a dispatcher there is no thread and whoever drives the player (the
// renderer) runs the passes itself.
class TPlayerThread {
public:
    // sendsOnTime: the passes send messages at their deadlines (the real-time player's), so
    // the thread asks to be woken precisely (AskForPreciseWakeUps); the stream player's passes
    // only write ahead, and its thread leaves the processor to others.
    TPlayerThread(TDispatcher* dispatcher, bool sendsOnTime, std::function<void()> pass);
    ~TPlayerThread();
    TPlayerThread(const TPlayerThread&) = delete;
    TPlayerThread& operator=(const TPlayerThread&) = delete;

    // Runs a pass at once and goes on from there.
    void Resume();
    void Pause() { paused_ = true; }
    bool IsPaused() const { return paused_; }
    // Runs a pass at once: what the player waits for changed on the main thread.
    void Wake();
    // Where the next pass is due: a monotonic time in microseconds, -1 for 10 ms after the
    // last pass. The pass sets it.
    std::atomic<int64_t> WakeAtUs{-1};
    std::atomic<bool> Hungry{false};

private:
    void run();
    // Posts the pass to the main thread and waits until it ran (or the thread ends).
    void runPass();
    // Sleeps until the next pass is due, the thread is woken or it ends.
    void waitForNextPass(std::unique_lock<std::mutex>& lock);

    TDispatcher* dispatcher_;
    std::function<void()> pass_;
    std::shared_ptr<bool> alive_;
    std::atomic<bool> paused_{true};
    std::mutex mutex_;
    std::condition_variable wake_;
    bool terminated_ = false;
    bool woken_ = false;
    bool passDone_ = false;
    std::thread thread_;
};

class TPlayer {
public:
    TPlayer(TOutputStreams& streams, TDispatcher* dispatcher, bool sendsOnTime);
    virtual ~TPlayer();
    TPlayer(const TPlayer&) = delete;
    TPlayer& operator=(const TPlayer&) = delete;

    // Adds a source (not owned); kind 3 sources are given with ownership.
    void Add(TPlayControl* source);
    void Add(std::unique_ptr<TPlayControl> source);
    void Remove(TPlayControl* source);
    void Clear();
    const std::vector<TPlayControl*>& Sources() const { return sources_; }
    bool HasSources() const { return !sources_.empty(); }

    int32_t NextDue = 0;
    int32_t StartTick = 0;
    TPlayerThread& Thread() { return thread_; }
    TOutputStreams& Streams() const { return streams_; }

    virtual void Pass() = 0;
    void Resume() { thread_.Resume(); }
    void Pause() { thread_.Pause(); }
    bool IsIdle() const { return thread_.IsPaused(); }

protected:
    // Sets every source's due tick to the tick and lets it find its place.
    void repositionAll(int32_t tick);
    void reportInternal(uint8_t context);

    TOutputStreams& streams_;
    std::vector<TPlayControl*> sources_;
    std::vector<std::unique_ptr<TPlayControl>> owned_;
    TPlayerThread thread_;
};

// Writes ahead: while the streams want data, every due source streams its events.
class TStreamPlayer final : public TPlayer {
public:
    TStreamPlayer(TOutputStreams& streams, TDispatcher* dispatcher);
    bool Playing = false;
    bool EndReached = false;
    // The sequence stops when the last buffer went out after the end was reached.
    std::function<void()> OnEnd;

    // Starts the sources at tick; with a lead-in (ticks) the stream starts that much earlier,
    // at the tempo given, for the sources that play before tick (a count-in).
    void Start(int32_t tick, int division, uint32_t tempo, int32_t leadIn = 0);
    // Stops, and the notes the stream started end.
    void Stop();
    // Stops, leaving the notes the stream started sounding for the stream started next.
    void Cut();
    void Pass() override;
    // The streams reported that their last buffer finished.
    void StreamEnded();
    // The set-up messages sent before the song are still going out.
    bool WaitingForQueues() const { return waitingForQueues_; }

private:
    void halt(bool silence);

    bool waitingForQueues_ = false;
};

// Sends at once what is due by the clock, looping between a start and an end tick. Its clock
// counts ticks from the time at a rate (ticks per millisecond) that tempo events and laps
// change at their own ticks, and each pass is due when the next tick with something to play is
// reached: messages go at their own moments, not on a grid.
class TRealPlayer final : public TPlayer {
public:
    TRealPlayer(TOutputStreams& streams, TDispatcher* dispatcher);

    // Called as the loop starts and whenever a lap ends, after the events of its last tick;
    // the listener may stop the player, or give the next lap its rate (ChangeRate).
    std::function<void(int32_t loopStart)> OnLoop;
    std::function<void(int32_t tick)> OnPosition;  // the current (looped) tick, each pass
    TStreamPlayer* Stream = nullptr;

    bool WaitingForQueues = false;
    int32_t LoopStart = 0;
    int32_t LoopLength = 0;  // 0: no loop
    bool Looping = false;
    // The tick reached at the last pass, counted on across laps.
    int32_t Current = 0;

    void Start(int32_t tick, int32_t loopStart, double ticksPerMs, int32_t loopEnd);
    void Stop();
    // Runs a pass at once: a source was added or moved on the main thread.
    void Wake() { thread_.Wake(); }
    // A new rate from now on (the tempo was set while it plays): the ticks reached so far stay.
    void SetTicksPerMs(double ticksPerMs);
    // A new rate from the tick the player stands at: the tick whose events it plays (a tempo
    // event), or, while OnLoop is told that a lap ended, the first tick of the next lap.
    void ChangeRate(double ticksPerMs);
    void Pass() override;
    // The tick reached now, and the same looped.
    int32_t TickNow() const;
    int32_t LoopedTick() const;
    // The monotonic time in microseconds at which the next pass is due: when the next due tick
    // is reached, a paced message may go, or the position is to be reported again; always
    // after the last pass.
    int64_t NextPassUs() const;

private:
    // The clock: the tick reached at a monotonic time (in microseconds), and back.
    double tickAt(int64_t us) const;
    double timeOf(double tick) const;
    // When the player reaches the tick: by the stream while it plays, else by its own clock;
    // -1 when unknown.
    int64_t dueUs(int32_t tick) const;
    // Plays every tick up to the current one; false when OnLoop stopped the player.
    bool playDue();
    void wrap();

    double anchorUs_ = 0;  // the clock stood at anchorTick_ at this monotonic time
    double anchorTick_ = 0;
    double ticksPerUs_ = 0;
    int64_t rateFrom_ = 0;  // the tick ChangeRate counts from
    int64_t lastPassUs_ = -1;
};

}  // namespace cadenzo
