#pragma once
// The stream clock: plays the records of the queued stream buffers at their ticks, counting
// ticks from elapsed milliseconds in integer fixed point at the current division and tempo. It
// runs as a chain of one-shot timer callbacks that wake when the next record is due (at most
// 100 ms apart) and reports to the main thread through a notice function: a buffer finished, the
// last buffer finished, a position marker was reached, the tempo changed.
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
    // itself after a reset message); 0 when it needs none.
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

    int32_t Position() const;
    // The position plus the ticks elapsed since the last timer call.
    int32_t PositionNow() const;
    int QueuedCount() const;
    bool IsRunning() const;
    // Frees the buffers that finished playing (the timer only sets them aside).
    void FreeFinished();

    // The fixed-point state, exposed for the arithmetic's tests.
    uint32_t WholeStep() const { return wholeStep_; }
    uint32_t FractionalStep() const { return fractionalStep_; }
    int Shift() const { return shift_; }

private:
    void applyDivision(int division);
    void applyTempo(uint32_t tempo);
    // The whole ticks d more milliseconds make, and the accumulators after them.
    struct TCount {
        int32_t Ticks;
        uint64_t Accumulator;
        uint32_t Remainder;
    };
    TCount countTicks(int64_t d) const;
    void timerProc();
    int periodTo(int32_t delta) const;
    void schedule(int periodMs);
    void playRecord(uint32_t streamId, uint32_t word, const TStreamBuffer& buffer, uint32_t offset,
                    int32_t position);
    uint32_t recordSize(uint32_t word) const;

    TPlayTimer& timer_;
    TStreamOutput& output_;
    TNotify notify_;
    TFormat format_;

    mutable std::mutex mutex_;
    int32_t pending_ = 0;
    int32_t position_ = 0;
    uint64_t accumulator_ = 0;
    uint32_t remainder_ = 0;  // of the fractional step, in 65536ths
    uint32_t wholeStep_ = 0;
    uint32_t fractionalStep_ = 0;
    int64_t lastMs_ = 0;
    // Until when the stream's next message waits (a reset's pacing delay); the clock does not
    // count the time it waits, so that everything after keeps its spacing.
    int64_t notBeforeMs_ = 0;
    bool stopped_ = true;
    int division_ = 96;
    int64_t division1000_ = 96000;
    int shift_ = 0;
    uint64_t mask_ = 0;
    uint32_t tempo_ = 500000;
    int timerId_ = 0;  // 0: no callback pending
    std::condition_variable timerCleared_;
    std::deque<std::unique_ptr<TStreamBuffer>> queued_;  // front: the current buffer
    std::vector<std::unique_ptr<TStreamBuffer>> finished_;
};

}  // namespace cadenzo
