/*
 * Writes a 16-bit stereo PCM WAV or RF64 file as the sound comes. The constructor fixes the form
 * and reserves a zeroed header of that form's size. Write turns each block of interleaved floats
 * into little-endian 16-bit samples, appends them and counts data bytes. Commit then overwrites
 * the reserved header with the final sizes, so every Write must come before Commit.
 */
#include "seq/WavWriter.h"

#include "core/Errors.h"

namespace cadenzo {
namespace {

constexpr int kChannels = 2;
constexpr int kBytesPerFrame = kChannels * 2;
constexpr size_t kPlainHeader = 44;
constexpr size_t kRF64Header = 80;  // the plain header and a "ds64" chunk of 28 bytes

void putText(std::vector<uint8_t>& bytes, const char* four) {
    for (int i = 0; i < 4; ++i)
        bytes.push_back(static_cast<uint8_t>(four[i]));
}

void putLittle(std::vector<uint8_t>& bytes, uint64_t value, int size) {
    for (int i = 0; i < size; ++i)
        bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

}  // namespace

// The form is fixed here: with the default limit 4294967259, frames above 4294967259 / 4 =
// 1073741814 make the file RF64.
TWavWriter::TWavWriter(std::string path, int sampleRate, uint64_t maxFrames, uint64_t plainLimit)
    : path_(std::move(path)),
      sampleRate_(sampleRate),
      plainLimit_(plainLimit),
      rf64_(maxFrames > plainLimit / kBytesPerFrame),
      file_(path_) {
    // The header's place; its sizes are known at the end.
    const std::vector<uint8_t> placeholder(rf64_ ? kRF64Header : kPlainHeader, 0);
    file_.Write(placeholder);
}

// Uses the same test as the constructor, so it predicts the header size the writer picks.
uint64_t TWavWriter::FileSize(uint64_t frames, uint64_t plainLimit) {
    const uint64_t data = frames * kBytesPerFrame;
    return (frames > plainLimit / kBytesPerFrame ? kRF64Header : kPlainHeader) + data;
}

void TWavWriter::Write(std::span<const float> interleaved) {
    // Only whole frames count: 5 floats give 2 frames, so 8 bytes, and the odd sample is dropped.
    const uint64_t bytes = interleaved.size() / kChannels * kBytesPerFrame;
    if (!rf64_ && dataBytes_ + bytes > plainLimit_)
        throw ECadenzoError("The sound is too long for a WAV file \"" + path_ + "\"");
    // first() passes ToPcm16 exactly as many floats as samples_ holds.
    samples_.resize(static_cast<size_t>(bytes) / 2);
    ToPcm16(interleaved.first(samples_.size()), samples_);
    block_.resize(static_cast<size_t>(bytes));
    uint8_t* out = block_.data();
    for (const int16_t value : samples_) {
        *out++ = static_cast<uint8_t>(value);
        *out++ = static_cast<uint8_t>(static_cast<uint16_t>(value) >> 8);
    }
    file_.Write(block_);
    dataBytes_ += bytes;
}

std::vector<uint8_t> TWavWriter::header() const {
    std::vector<uint8_t> bytes;
    const auto rate = static_cast<uint32_t>(sampleRate_);
    // The RIFF size counts all bytes after its own tag and size field, so a plain file gives 36 +
    // data.
    const uint64_t riffSize = (rf64_ ? kRF64Header : kPlainHeader) - 8 + dataBytes_;
    putText(bytes, rf64_ ? "RF64" : "RIFF");
    // For RF64, 0xFFFFFFFF in this 32-bit field means the real size is in ds64.
    putLittle(bytes, rf64_ ? 0xFFFFFFFFu : riffSize, 4);
    putText(bytes, "WAVE");
    if (rf64_) {
        // The 64-bit sizes; the 32-bit fields say to look here.
        putText(bytes, "ds64");
        putLittle(bytes, 28, 4);
        putLittle(bytes, riffSize, 8);
        putLittle(bytes, dataBytes_, 8);
        putLittle(bytes, Frames(), 8);
        putLittle(bytes, 0, 4);  // no table of other chunk sizes
    }
    putText(bytes, "fmt ");
    putLittle(bytes, 16, 4);
    putLittle(bytes, 1, 2);  // PCM
    putLittle(bytes, kChannels, 2);
    putLittle(bytes, rate, 4);
    putLittle(bytes, uint64_t{rate} * kBytesPerFrame, 4);
    putLittle(bytes, kBytesPerFrame, 2);
    putLittle(bytes, 16, 2);
    putText(bytes, "data");
    putLittle(bytes, rf64_ ? 0xFFFFFFFFu : dataBytes_, 4);
    return bytes;
}

void TWavWriter::Commit() {
    // The header is as long as the placeholder, so it overwrites only that.
    file_.WriteAt(0, header());
    file_.Commit();
}

}  // namespace cadenzo
