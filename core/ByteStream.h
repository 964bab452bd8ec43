#pragma once
// Bounded reading and growable writing of byte images in memory. Files, chunks and clipboard
// payloads are read and written through these, never straight from or to a device; every read
// checks what is left first, so a short or lying input ends in EMidiReadError, never in a read
// past the end.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace cadenzo {

class TByteReader {
public:
    explicit TByteReader(std::span<const uint8_t> bytes) : bytes_(bytes) {}

    size_t Position() const { return position_; }
    size_t Size() const { return bytes_.size(); }
    size_t Remaining() const { return bytes_.size() - position_; }
    bool AtEnd() const { return position_ >= bytes_.size(); }
    // The whole input, for a reader that looks ahead for a mark of its own.
    std::span<const uint8_t> Bytes() const { return bytes_; }
    // Moves to position, or to the end when the input is shorter.
    void Seek(size_t position) { position_ = position < bytes_.size() ? position : bytes_.size(); }

    // Each throws EMidiReadError("Read Error") when the bytes run out.
    uint8_t ReadByte() {
        if (position_ >= bytes_.size()) readError();
        return bytes_[position_++];
    }
    uint16_t ReadBigEndian16();
    uint32_t ReadBigEndian32();
    uint32_t ReadLittleEndian32();
    std::span<const uint8_t> ReadBytes(size_t count);
    // A variable-length quantity of any number of bytes; bits beyond 32 are dropped. Delta
    // times are read once per event: where four bytes are left, the one- to four-byte
    // quantities a writer makes are taken without checking each byte.
    uint32_t ReadVarLen() {
        if (Remaining() < 4) return readLongVarLen(0);
        const uint8_t* p = bytes_.data() + position_;
        uint32_t value = p[0];
        if (value < 0x80) {
            position_ += 1;
            return value;
        }
        value = (value & 0x7F) << 7 | (p[1] & 0x7F);
        if (p[1] < 0x80) {
            position_ += 2;
            return value;
        }
        value = value << 7 | (p[2] & 0x7F);
        if (p[2] < 0x80) {
            position_ += 3;
            return value;
        }
        value = value << 7 | (p[3] & 0x7F);
        position_ += 4;
        return p[3] < 0x80 ? value : readLongVarLen(value);
    }

    // Reads up to count bytes; fewer when the input ends first.
    std::span<const uint8_t> ReadUpTo(size_t count);
    void Skip(size_t count);

private:
    [[noreturn]] static void readError();
    // The rest of a quantity whose groups so far gave value, a byte at a time.
    uint32_t readLongVarLen(uint32_t value);

    std::span<const uint8_t> bytes_;
    size_t position_ = 0;
};

class TByteWriter {
public:
    size_t Position() const { return bytes_.size(); }
    const std::vector<uint8_t>& Bytes() const { return bytes_; }
    std::vector<uint8_t> TakeBytes() { return std::move(bytes_); }
    void Reserve(size_t n) { bytes_.reserve(n); }

    void WriteByte(uint8_t b) { bytes_.push_back(b); }
    void WriteBytes(std::span<const uint8_t> bytes) {
        bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
    }
    void WriteBigEndian16(uint16_t v);
    void WriteBigEndian32(uint32_t v);
    void WriteLittleEndian32(uint32_t v);
    // Most significant group first. Values below 2^28 take at most four bytes; larger ones
    // take five rather than being cut.
    void WriteVarLen(uint32_t value);
    void PatchBigEndian32(size_t position, uint32_t v);

private:
    std::vector<uint8_t> bytes_;
};

}  // namespace cadenzo
