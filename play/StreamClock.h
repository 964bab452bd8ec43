#pragma once
// The stream clock: plays the records of the queued stream buffers at their ticks. It counts
// ticks from elapsed microseconds exactly, in integers, at the current division and tempo: a
// record plays at the first microsecond its tick is reached, and a tempo record starts the new
// tempo at its own tick's moment, so that nothing drifts. It runs as a chain of one-shot timer
// callbacks, each at the next record's own deadline (at most 100 ms apart), and reports to the
// main thread through a notice function: a buffer finished, the last buffer finished, a position
// marker was reached, the tempo changed.
//
// One clock plays the program's own stream (records for any port, long messages, tempo and
// position markers); another, in device format, plays the stream of the port opened as a
// device stream.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

#include "play/PlayTimer.h"
#include "play/StreamBuffer.h"

namespace cadenzo {

// Where the clock sends what is due; called on the timer's thread.
class TStreamOutput {
public:
    virtual ~TStreamOutput() = default;
    virtual void StreamShort(uint32_t streamId, uint32_t message) = 0;
    // Returns the milliseconds the port needs before its next message (a module resetting
    // itself after a reset message), counted from when this returns; 0 when it needs none.
    virtual int StreamLong(uint32_t streamId, std::span<const uint8_t> message) = 0;
};

enum TStreamNotice : uint8_t {
    snBufferDone = 0,      // a buffer finished and more are queued
    snLastBufferDone = 1,  // the last queued buffer finished: the stream ends
    snPosition = 2,        // a position marker: value = ticks since the stream started
    snTempo = 3,           // value = microseconds per quarter note
};

class TStreamClock {
public:
    enum TFormat : uint8_t { sfSoftware, sfDevice };
    // Called on the timer's thread; the owner posts it on to the main thread.
    using TNotify = std::function<void(TStreamNotice notice, int64_t value)>;

    TStreamClock(TPlayTimer& timer, TStreamOutput& output, TNotify notify,
                 TFormat format = sfSoftware);
    ~TStreamClock();
    TStreamClock(const TStreamClock&) = delete;
    TStreamClock& operator=(const TStreamClock&) = delete;

    // Zeroes the counters and sets the division (ticks per quarter) and tempo (microseconds
    // per quarter); the clock runs from the first buffer queued.
    void Start(int division, uint32_t tempo);
    // Queues a full buffer; the first starts the clock at once.
    void Queue(std::unique_ptr<TStreamBuffer> buffer);
    // Stops the clock and frees every queued buffer. No callback runs after it returns.
    void Stop();

    // The position at the last timer call.
    int32_t Position() const;
    // The position the clock has reached now (it stands still while a port waits after a
    // reset, and before the first buffer).
    int32_t PositionNow() const;
    // The monotonic time in microseconds at which the clock reaches the position at the tempo
    // in force now (a tempo record before it is not foreseen); -1 while it does not run.
    int64_t TimeOfPosition(int32_t position) const;
    int QueuedCount() const;
    bool IsRunning() const;
    // Frees the buffers that finished playing (the timer only sets them aside).
    void FreeFinished();

private:
    // Times are kept in 1/division microseconds since the clock started, so that the time of
    // every tick is a whole number at any tempo: a tick lasts tempo / division microseconds.
    int64_t positionAt(int64_t nowUs) const;
    int64_t timeOf(int64_t position) const;
    int64_t deadlineOf(int64_t position) const;
    // From the position's moment on the clock counts at the tempo.
    void changeTempoAt(int64_t position, uint32_t tempo);
    void timerProc();
    // Plays every record due by now; returns the deadline of the next one, -1 when the stream
    // ended.
    int64_t playDue(int64_t nowUs);
    void schedule(int64_t deadlineUs, int64_t nowUs);
    void playRecord(uint32_t streamId, uint32_t word, const TStreamBuffer& buffer, uint32_t offset);
    uint32_t recordSize(uint32_t word) const;

    TPlayTimer& timer_;
    TStreamOutput& output_;
    TNotify notify_;
    TFormat format_;

    mutable std::mutex mutex_;
    int division_ = 96;
    uint32_t tempo_ = 500000;  // microseconds per quarter
    int64_t startUs_ = 0;      // the monotonic time the clock counts from
    // The position the clock had at a moment (in 1/division microseconds since the start): the
    // start, the last tempo change, or the end of a port's wait.
    int64_t anchorPosition_ = 0;
    int64_t anchorTime_ = 0;
    int32_t position_ = 0;    // at the last timer call
    int64_t recordTick_ = 0;  // of the last record played: the next record's delta counts from it
    // Until when the stream's next message waits (a reset's pacing pause); the clock does not
    // count the time it waits, so that everything after keeps its spacing.
    int64_t notBeforeUs_ = 0;
    bool stopped_ = true;
    int timerId_ = 0;  // 0: no callback pending
    std::condition_variable timerCleared_;
    std::deque<std::unique_ptr<TStreamBuffer>> queued_;  // front: the current buffer
    std::vector<std::unique_ptr<TStreamBuffer>> finished_;
};

}  // namespace cadenzo
