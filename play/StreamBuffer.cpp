/*
 * Fills fixed-size buffers with event records and passes each full buffer on through the hand-over
 * function. Write and WriteLong both go through startRecord. It first calls reserve, which flushes
 * the current buffer when the record would not fit and opens a fresh one whose fill and play
 * offset start at firstRecord_. It then stores the tick delta, stream id and word as consecutive
 * 4-byte words and advances the fill.
 */
#include "play/StreamBuffer.h"

#include <cstring>

namespace cadenzo {

uint32_t TStreamBuffer::Word(uint32_t offset) const {
    uint32_t value;
    std::memcpy(&value, Data.data() + offset, sizeof value);
    return value;
}

void TStreamBuffer::PutWord(uint32_t offset, uint32_t value) {
    std::memcpy(Data.data() + offset, &value, sizeof value);
}

void TStreamWriter::reserve(uint32_t bytes) {
    // Example: with 8184 bytes filled, a 12-byte record would end at 8196, past Size 8192, so the
    // buffer is handed over first.
    if (buffer_ && buffer_->BytesRecorded + bytes > TStreamBuffer::Size) Flush();
    if (!buffer_) {
        buffer_ = std::make_unique<TStreamBuffer>();
        buffer_->BytesRecorded = buffer_->NextRecord = firstRecord_;
    }
}

uint32_t TStreamWriter::startRecord(int32_t tick, uint32_t streamId, uint32_t word, uint32_t size) {
    reserve(size);
    const uint32_t at = buffer_->BytesRecorded;
    // A tick before the last one (a reposition) plays at once rather than wrapping around.
    buffer_->PutWord(at, tick > LastTick ? static_cast<uint32_t>(tick - LastTick) : 0);
    buffer_->PutWord(at + 4, streamId);
    buffer_->PutWord(at + 8, word);
    buffer_->BytesRecorded += size;
    LastTick = tick;
    return at;
}

void TStreamWriter::Write(int32_t tick, uint32_t streamId, uint32_t word) {
    startRecord(tick, streamId, word, TStreamBuffer::RecordSize);
}

void TStreamWriter::WriteLong(int32_t tick, uint32_t streamId, std::span<const uint8_t> message) {
    const uint32_t at =
        startRecord(tick, streamId, StreamWord(setLong, static_cast<uint32_t>(message.size())),
                    TStreamBuffer::LongRecordSize);
    buffer_->PutWord(at + 12, static_cast<uint32_t>(buffer_->LongMessages.size()));
    buffer_->LongMessages.emplace_back(message.begin(), message.end());
}

void TStreamWriter::Flush() {
    if (!HasData()) return;
    // Detached first: the hand-over may ask the other writer to flush, which may ask this one.
    std::unique_ptr<TStreamBuffer> full = std::move(buffer_);
    handOver_(std::move(full));
}

}  // namespace cadenzo
