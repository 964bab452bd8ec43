#include "play/StreamClock.h"

#include <algorithm>
#include <climits>

namespace cadenzo {

namespace {

// The longest the clock sleeps, however far away the next record is: its position stays fresh.
constexpr int64_t kLongestWaitUs = 100000;

// a / b rounded up, for b > 0.
int64_t ceilDiv(int64_t a, int64_t b) {
    return a >= 0 ? (a + b - 1) / b : -(-a / b);
}

int32_t toPosition(int64_t ticks) {
    return static_cast<int32_t>(std::clamp<int64_t>(ticks, INT32_MIN, INT32_MAX));
}

}  // namespace

TStreamClock::TStreamClock(TPlayTimer& timer, TStreamOutput& output, TNotify notify, TFormat format)
    : timer_(timer), output_(output), notify_(std::move(notify)), format_(format) {}

TStreamClock::~TStreamClock() {
    Stop();
}

void TStreamClock::Start(int division, uint32_t tempo) {
    std::lock_guard<std::mutex> lock(mutex_);
    division_ = std::max(division, 1);
    tempo_ = std::max<uint32_t>(tempo & 0xFFFFFF, 1);
    startUs_ = timer_.NowMicroseconds();
    anchorPosition_ = anchorTime_ = 0;
    position_ = 0;
    recordTick_ = 0;
    notBeforeUs_ = 0;
}

int64_t TStreamClock::positionAt(int64_t nowUs) const {
    const int64_t time = (nowUs - startUs_) * division_;
    if (time <= anchorTime_) return anchorPosition_;
    return anchorPosition_ + (time - anchorTime_) / tempo_;
}

int64_t TStreamClock::timeOf(int64_t position) const {
    return anchorTime_ + (position - anchorPosition_) * tempo_;
}

int64_t TStreamClock::deadlineOf(int64_t position) const {
    return startUs_ + ceilDiv(timeOf(position), division_);
}

void TStreamClock::changeTempoAt(int64_t position, uint32_t tempo) {
    anchorTime_ = timeOf(position);
    anchorPosition_ = position;
    tempo_ = std::max<uint32_t>(tempo & 0xFFFFFF, 1);
}

void TStreamClock::Queue(std::unique_ptr<TStreamBuffer> buffer) {
    std::unique_lock<std::mutex> lock(mutex_);
    queued_.push_back(std::move(buffer));
    if (queued_.size() > 1) return;
    // The first buffer (or the first after the stream ran dry): the clock counts on from the
    // position it stood at, from now.
    anchorPosition_ = position_;
    anchorTime_ = (timer_.NowMicroseconds() - startUs_) * division_;
    stopped_ = false;
    lock.unlock();
    timerProc();
}

void TStreamClock::Stop() {
    std::unique_lock<std::mutex> lock(mutex_);
    stopped_ = true;
    if (timerId_ != 0 && !timer_.Cancel(timerId_))
        // The callback is on its way: let it see the stop before anything is freed.
        timerCleared_.wait(lock, [&] { return timerId_ == 0; });
    timerId_ = 0;
    queued_.clear();
    finished_.clear();
}

int32_t TStreamClock::Position() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return position_;
}

int32_t TStreamClock::PositionNow() const {
    std::lock_guard<std::mutex> lock(mutex_);
    if (stopped_) return position_;
    return toPosition(positionAt(timer_.NowMicroseconds()));
}

int64_t TStreamClock::TimeOfPosition(int32_t position) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return stopped_ ? -1 : deadlineOf(position);
}

int TStreamClock::QueuedCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return static_cast<int>(queued_.size());
}

bool TStreamClock::IsRunning() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return !stopped_ && !queued_.empty();
}

void TStreamClock::FreeFinished() {
    std::lock_guard<std::mutex> lock(mutex_);
    finished_.clear();
}

uint32_t TStreamClock::recordSize(uint32_t word) const {
    return format_ == sfSoftware && (word >> 24) == setLong ? TStreamBuffer::LongRecordSize
                                                            : TStreamBuffer::RecordSize;
}

void TStreamClock::playRecord(uint32_t streamId, uint32_t word, const TStreamBuffer& buffer,
                              uint32_t offset) {
    const uint8_t type = static_cast<uint8_t>(word >> 24);
    const uint32_t data = word & 0xFFFFFF;
    const bool software = format_ == sfSoftware;
    const uint8_t shortType = software ? uint8_t{setShort} : uint8_t{detShortMsg};
    const uint8_t tempoType = software ? uint8_t{setTempo} : uint8_t{detTempo};
    const uint8_t markerType = software ? uint8_t{setMarker} : uint8_t{detCallbackNop};
    if (type == shortType) {
        output_.StreamShort(streamId, data);
    } else if (software && type == setLong) {
        const uint32_t index = buffer.Word(offset + 12);
        if (index < buffer.LongMessages.size()) {
            const int pause = output_.StreamLong(streamId, buffer.LongMessages[index]);
            if (pause > 0)
                notBeforeUs_ =
                    std::max(notBeforeUs_, timer_.NowMicroseconds() + int64_t{pause} * 1000);
        }
    } else if (type == tempoType) {
        // The new tempo counts from the record's own tick, whenever the callback came.
        changeTempoAt(recordTick_, data);
        notify_(snTempo, data);
    } else if (type == markerType) {
        notify_(snPosition, recordTick_);
    }
}

void TStreamClock::timerProc() {
    std::unique_lock<std::mutex> lock(mutex_);
    timerId_ = 0;
    timerCleared_.notify_all();
    if (stopped_) return;
    const int64_t now = timer_.NowMicroseconds();
    const int64_t next = playDue(now);
    position_ = toPosition(positionAt(now));
    if (next >= 0) schedule(next, now);
}

int64_t TStreamClock::playDue(int64_t now) {
    while (!queued_.empty()) {
        TStreamBuffer& buffer = *queued_.front();
        if (buffer.NextRecord >= buffer.BytesRecorded) {
            // Used up: move on to the next buffer, or end the stream with the last.
            finished_.push_back(std::move(queued_.front()));
            queued_.pop_front();
            const bool last = queued_.empty();
            notify_(last ? snLastBufferDone : snBufferDone, 0);
            if (last) stopped_ = true;
            continue;
        }
        const uint32_t offset = buffer.NextRecord;
        const int64_t tick = recordTick_ + buffer.Word(offset);
        // Due once its tick is reached.
        if (tick > positionAt(now)) return deadlineOf(tick);
        if (now < notBeforeUs_) {
            // Due while the port still waits after a reset: the clock stands still at the
            // record's tick until the wait is over, and the record plays then.
            anchorPosition_ = tick;
            anchorTime_ = (notBeforeUs_ - startUs_) * division_;
            return notBeforeUs_;
        }
        recordTick_ = tick;
        const uint32_t word = buffer.Word(offset + 8);
        buffer.NextRecord += recordSize(word);
        playRecord(buffer.Word(offset + 4), word, buffer, offset);
    }
    return -1;
}

void TStreamClock::schedule(int64_t deadlineUs, int64_t nowUs) {
    // An absolute deadline: a late wake-up does not push later ones back.
    timerId_ =
        timer_.Schedule(std::min(deadlineUs, nowUs + kLongestWaitUs), [this] { timerProc(); });
}

}  // namespace cadenzo
