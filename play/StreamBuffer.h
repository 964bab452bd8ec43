#pragma once
// Stream buffers: 8192-byte blocks of time-stamped event records, written ahead of time by the
// sequence's player and played out by a stream clock. A record is three 32-bit words: the delta
// in ticks since the previous record of the same writer, the stream id (the port the event
// goes to) and the event word (type in the top byte, data in the low 24 bits). A long
// (system-exclusive) record has a fourth word: the index of its message in the buffer.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

namespace cadenzo {

// Record types of the program's own (software) stream.
enum TStreamEventType : uint8_t { setShort = 0, setLong = 1, setTempo = 2, setMarker = 3 };
// Record types of the device stream.
enum TDeviceEventType : uint8_t { detShortMsg = 0x00, detTempo = 0x01, detCallbackNop = 0x42 };

constexpr uint32_t StreamWord(uint8_t type, uint32_t data) {
    return (uint32_t{type} << 24) | (data & 0xFFFFFF);
}

struct TStreamBuffer {
    static constexpr uint32_t Size = 8192;
    // Software buffers keep the first 64 bytes for their header; device buffers do not.
    static constexpr uint32_t HeaderSize = 64;
    static constexpr uint32_t RecordSize = 12;
    static constexpr uint32_t LongRecordSize = 16;

    std::array<uint8_t, Size> Data{};
    uint32_t BytesRecorded = 0;  // the fill: end of the last record
    uint32_t NextRecord = 0;     // offset of the next record to play
    // The messages the long records point at.
    std::vector<std::vector<uint8_t>> LongMessages;

    uint32_t Word(uint32_t offset) const;
    void PutWord(uint32_t offset, uint32_t value);
};

// Writes records into a buffer and hands the buffer over when the next record does not fit
// (or on Flush).
class TStreamWriter {
public:
    using THandOver = std::function<void(std::unique_ptr<TStreamBuffer>)>;
    // firstRecord: where records start in a block (HeaderSize or 0).
    TStreamWriter(uint32_t firstRecord, THandOver handOver)
        : firstRecord_(firstRecord), handOver_(std::move(handOver)) {}

    // Deltas are measured from this tick.
    int32_t LastTick = 0;
    void Write(int32_t tick, uint32_t streamId, uint32_t word);
    // A long record carrying the whole message (F0 to F7).
    void WriteLong(int32_t tick, uint32_t streamId, std::span<const uint8_t> message);
    bool HasData() const { return buffer_ && buffer_->BytesRecorded > firstRecord_; }
    // Hands over the partial buffer when it holds anything.
    void Flush();
    // Frees the partial buffer.
    void Discard() { buffer_.reset(); }

private:
    void reserve(uint32_t bytes);
    uint32_t startRecord(int32_t tick, uint32_t streamId, uint32_t word, uint32_t size);

    uint32_t firstRecord_;
    THandOver handOver_;
    std::unique_ptr<TStreamBuffer> buffer_;
};

// The program's own stream: records start after the buffer's 64-byte header; the stream id is
// the port.
class TMyOutStream final : public TStreamWriter {
public:
    explicit TMyOutStream(THandOver handOver)
        : TStreamWriter(TStreamBuffer::HeaderSize, std::move(handOver)) {}
};

// The stream of the port opened as a device stream: records from the first byte, stream id 0.
class TMMOutStream final : public TStreamWriter {
public:
    explicit TMMOutStream(THandOver handOver) : TStreamWriter(0, std::move(handOver)) {}
};

}  // namespace cadenzo
