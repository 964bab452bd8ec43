#pragma once
// A 16-bit stereo PCM WAV file written as the sound comes (see TSoundFileWriter). A sound longer
// than the 32-bit sizes of a WAV file can describe (about 6.7 hours at 44.1 kHz) is written as
// RF64, the 64-bit form of WAV that audio programs read; the form is chosen at the start from the
// longest the sound may become.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/FileIO.h"
#include "seq/SoundFile.h"

namespace cadenzo {

class TWavWriter final : public TSoundFileWriter {
public:
    // The most data bytes a plain WAV file can describe: its RIFF size (36 + data) is 32 bits.
    static constexpr uint64_t PlainDataLimit = 0xFFFFFFFFull - 36;

    // maxFrames: the most frames the sound may have; when they need more than plainLimit data
    // bytes the file is RF64. Throws ECadenzoError when the target cannot be written.
    TWavWriter(std::string path, int sampleRate, uint64_t maxFrames,
               uint64_t plainLimit = PlainDataLimit);
    // Throws ECadenzoError also when a plain WAV file would grow beyond what it can describe.
    void Write(std::span<const float> interleaved) override;
    // Writes the header with the final sizes, then puts the file in place.
    void Commit() override;
    std::string FormName() const override { return rf64_ ? "RF64" : "WAV"; }
    uint64_t FreeSpace() const override { return file_.FreeSpace(); }

    bool IsRF64() const { return rf64_; }
    uint64_t Frames() const { return dataBytes_ / 4; }
    // The size of a file of the given frames.
    static uint64_t FileSize(uint64_t frames, uint64_t plainLimit = PlainDataLimit);

private:
    std::vector<uint8_t> header() const;

    std::string path_;
    int sampleRate_;
    uint64_t plainLimit_;
    bool rf64_;
    TAtomicFile file_;
    uint64_t dataBytes_ = 0;
    std::vector<int16_t> samples_;  // one block of samples
    std::vector<uint8_t> block_;    // the same as written
};

}  // namespace cadenzo
