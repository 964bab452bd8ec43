#include "play/StreamClock.h"

#include <algorithm>

namespace cadenzo {

namespace {
constexpr uint64_t kFractionOne = 65536;  // the fractional step's unit
}  // namespace

TStreamClock::TStreamClock(TPlayTimer& timer, TStreamOutput& output, TNotify notify, TFormat format)
    : timer_(timer), output_(output), notify_(std::move(notify)), format_(format) {
    applyDivision(division_);
    applyTempo(tempo_);
}

TStreamClock::~TStreamClock() {
    Stop();
}

void TStreamClock::applyDivision(int division) {
    division_ = std::max(division, 1);
    division1000_ = int64_t{division_} * 1000;
    shift_ = 0;
    while ((division1000_ << (shift_ + 1)) < (int64_t{1} << 31))
        ++shift_;
    mask_ = (uint64_t{1} << shift_) - 1;
}

void TStreamClock::applyTempo(uint32_t tempo) {
    tempo_ = std::max<uint32_t>(tempo & 0xFFFFFF, 1);
    const uint64_t d = static_cast<uint64_t>(division1000_) << shift_;
    wholeStep_ = static_cast<uint32_t>(d / tempo_);
    // In 65536ths, rounded up: the count never falls behind the tempo (a step rounded down
    // would play an event that falls exactly on a millisecond one millisecond late).
    fractionalStep_ = static_cast<uint32_t>(((d % tempo_) * kFractionOne + tempo_ - 1) / tempo_);
}

void TStreamClock::Start(int division, uint32_t tempo) {
    std::lock_guard<std::mutex> lock(mutex_);
    applyDivision(division);
    applyTempo(tempo);
    pending_ = position_ = 0;
    accumulator_ = remainder_ = 0;
    lastMs_ = timer_.NowMs();
}

TStreamClock::TCount TStreamClock::countTicks(int64_t d) const {
    if (d <= 0) return {0, accumulator_, remainder_};
    const uint64_t x = static_cast<uint64_t>(d) * fractionalStep_ + remainder_;
    const uint64_t acc = accumulator_ + x / kFractionOne + static_cast<uint64_t>(d) * wholeStep_;
    return {static_cast<int32_t>(acc >> shift_), acc & mask_,
            static_cast<uint32_t>(x % kFractionOne)};
}

void TStreamClock::Queue(std::unique_ptr<TStreamBuffer> buffer) {
    std::unique_lock<std::mutex> lock(mutex_);
    queued_.push_back(std::move(buffer));
    if (queued_.size() > 1) return;
    // The first buffer: the clock starts now.
    lastMs_ = timer_.NowMs();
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
    return position_ + countTicks(std::max<int64_t>(0, timer_.NowMs() - lastMs_)).Ticks;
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
                              uint32_t offset, int32_t position) {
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
            // A whole millisecond more: the clock reads whole milliseconds, the pause is a least.
            if (pause > 0) notBeforeMs_ = std::max(notBeforeMs_, timer_.NowMs() + pause + 1);
        }
    } else if (type == tempoType) {
        // The ticks counted past the tempo's own tick went by at the old tempo: count that
        // time again at the new one, so that tempo changes leave no error behind.
        const uint32_t oldTempo = tempo_;
        applyTempo(data);
        const uint64_t counted =
            (static_cast<uint64_t>(std::max(pending_, 0)) << shift_) + accumulator_;
        const uint64_t recounted =
            counted / tempo_ * oldTempo + (counted % tempo_ * oldTempo + tempo_ - 1) / tempo_;
        const auto ticks = static_cast<int32_t>(recounted >> shift_);
        position_ += ticks - pending_;
        pending_ = ticks;
        accumulator_ = recounted & mask_;
        notify_(snTempo, data);
    } else if (type == markerType) {
        notify_(snPosition, position);
    }
}

void TStreamClock::timerProc() {
    std::unique_lock<std::mutex> lock(mutex_);
    timerId_ = 0;
    timerCleared_.notify_all();
    if (stopped_) return;
    const int64_t now = timer_.NowMs();
    const TCount count = countTicks(now - lastMs_);
    accumulator_ = count.Accumulator;
    remainder_ = count.Remainder;
    const int32_t k = count.Ticks;
    lastMs_ = now;
    position_ += k;
    pending_ += k;
    while (pending_ >= 0 && !queued_.empty()) {
        TStreamBuffer& buffer = *queued_.front();
        if (buffer.NextRecord >= buffer.BytesRecorded) {
            // Used up: move on to the next buffer, or end the stream with the last.
            finished_.push_back(std::move(queued_.front()));
            queued_.pop_front();
            const bool last = queued_.empty();
            notify_(last ? snLastBufferDone : snBufferDone, 0);
            if (last) {
                stopped_ = true;
                return;
            }
            continue;
        }
        const uint32_t offset = buffer.NextRecord;
        const auto delta = static_cast<int32_t>(buffer.Word(offset));
        // Due once its tick is reached.
        if (delta > pending_) break;
        if (now < notBeforeMs_) {
            // Due while the port still waits after a reset: the clock stands still until then.
            lastMs_ = notBeforeMs_;
            schedule(0);
            return;
        }
        pending_ -= delta;
        const uint32_t word = buffer.Word(offset + 8);
        buffer.NextRecord += recordSize(word);
        playRecord(buffer.Word(offset + 4), word, buffer, offset, position_ - pending_);
    }
    int period = 1;
    if (!queued_.empty()) {
        const TStreamBuffer& buffer = *queued_.front();
        if (buffer.NextRecord < buffer.BytesRecorded)
            period = periodTo(static_cast<int32_t>(buffer.Word(buffer.NextRecord)));
    }
    schedule(period);
}

// The whole milliseconds until the count reaches delta (the fraction of a tick already counted
// included), 1 to 100.
int TStreamClock::periodTo(int32_t delta) const {
    const int64_t ticks = int64_t{delta} - pending_;
    if (ticks <= 0) return 1;
    if (ticks > (int64_t{1} << 24)) return 100;
    const uint64_t units = (static_cast<uint64_t>(ticks) << shift_) - accumulator_;
    const uint64_t perMs = uint64_t{wholeStep_} * kFractionOne + fractionalStep_;
    const uint64_t ms = (units * kFractionOne + perMs - 1) / perMs;
    return static_cast<int>(std::clamp<uint64_t>(ms, 1, 100));
}

void TStreamClock::schedule(int periodMs) {
    // Absolute deadlines on whole milliseconds: a late wake-up does not push later ones back.
    timerId_ = timer_.Schedule((lastMs_ + periodMs) * 1000, [this] { timerProc(); });
}

}  // namespace cadenzo
