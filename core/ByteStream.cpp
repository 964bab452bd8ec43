#include "core/ByteStream.h"

#include "core/Errors.h"

namespace cadenzo {

void TByteReader::readError() {
    throw EMidiReadError("Read Error");
}

uint16_t TByteReader::ReadBigEndian16() {
    const auto b = ReadBytes(2);
    return static_cast<uint16_t>((b[0] << 8) | b[1]);
}

uint32_t TByteReader::ReadBigEndian32() {
    const auto b = ReadBytes(4);
    return (uint32_t{b[0]} << 24) | (uint32_t{b[1]} << 16) | (uint32_t{b[2]} << 8) | b[3];
}

uint32_t TByteReader::ReadLittleEndian32() {
    const auto b = ReadBytes(4);
    return (uint32_t{b[3]} << 24) | (uint32_t{b[2]} << 16) | (uint32_t{b[1]} << 8) | b[0];
}

std::span<const uint8_t> TByteReader::ReadBytes(size_t count) {
    if (count > Remaining()) readError();
    const auto result = bytes_.subspan(position_, count);
    position_ += count;
    return result;
}

std::span<const uint8_t> TByteReader::ReadUpTo(size_t count) {
    return ReadBytes(count < Remaining() ? count : Remaining());
}

void TByteReader::Skip(size_t count) {
    ReadBytes(count);
}

uint32_t TByteReader::readLongVarLen(uint32_t value) {
    uint8_t b;
    do {
        b = ReadByte();
        value = (value << 7) | (b & 0x7F);
    } while (b & 0x80);
    return value;
}

void TByteWriter::WriteBigEndian16(uint16_t v) {
    WriteByte(static_cast<uint8_t>(v >> 8));
    WriteByte(static_cast<uint8_t>(v));
}

void TByteWriter::WriteBigEndian32(uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8)
        WriteByte(static_cast<uint8_t>(v >> shift));
}

void TByteWriter::WriteLittleEndian32(uint32_t v) {
    for (int shift = 0; shift <= 24; shift += 8)
        WriteByte(static_cast<uint8_t>(v >> shift));
}

void TByteWriter::WriteVarLen(uint32_t value) {
    uint8_t groups[5];
    int n = 0;
    do {
        groups[n++] = static_cast<uint8_t>(value & 0x7F);
        value >>= 7;
    } while (value != 0);
    while (n > 1)
        WriteByte(static_cast<uint8_t>(groups[--n] | 0x80));
    WriteByte(groups[0]);
}

void TByteWriter::PatchBigEndian32(size_t position, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        bytes_[position + i] = static_cast<uint8_t>(v >> (24 - 8 * i));
}

}  // namespace cadenzo
