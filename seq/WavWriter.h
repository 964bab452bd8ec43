#pragma once
// A 16-bit stereo PCM WAV file written as the sound comes, block by block, so that memory stays
// the same however long the sound is. The file is written beside the target under a temporary
// name and put in place only when it is complete: a render that is interrupted or fails leaves
// nothing under the target's name. A sound longer than the 32-bit sizes of a WAV file can
// describe (about 6.7 hours at 44.1 kHz) is written as RF64, the 64-bit form of WAV that audio
// programs read; the form is chosen at the start from the longest the sound may become.

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

namespace cadenzo {

class TWavWriter {
public:
    // The most data bytes a plain WAV file can describe: its RIFF size (36 + data) is 32 bits.
    static constexpr uint64_t PlainDataLimit = 0xFFFFFFFFull - 36;

    // maxFrames: the most frames the sound may have; when they need more than plainLimit data
    // bytes the file is RF64. Throws ECadenzoError when the temporary file cannot be made.
    TWavWriter(std::string path, int sampleRate, uint64_t maxFrames,
               uint64_t plainLimit = PlainDataLimit);
    // Without Commit the temporary file is removed and the target is left as it was.
    ~TWavWriter();
    TWavWriter(const TWavWriter&) = delete;
    TWavWriter& operator=(const TWavWriter&) = delete;

    // Frames interleaved left and right, from -1 to 1 (clipped beyond). Throws ECadenzoError
    // when the disk refuses them, or when a plain WAV file would grow beyond what it can
    // describe.
    void Write(std::span<const float> interleaved);
    // Writes the header with the final sizes and puts the file in place of the target; throws
    // ECadenzoError when it cannot (the target is then untouched).
    void Commit();

    bool IsRF64() const { return rf64_; }
    uint64_t Frames() const { return dataBytes_ / 4; }

private:
    std::vector<uint8_t> header() const;
    [[noreturn]] void fail(const std::string& what);
    void discard();

    std::string path_;
    std::string temporary_;
    int sampleRate_;
    uint64_t plainLimit_;
    bool rf64_;
    std::FILE* file_ = nullptr;
    uint64_t dataBytes_ = 0;
    std::vector<uint8_t> block_;  // one block of samples as written
};

}  // namespace cadenzo
