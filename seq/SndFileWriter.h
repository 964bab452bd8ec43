#pragma once
// A FLAC (16-bit, lossless) or Ogg Vorbis sound file written as the sound comes, block by block,
// through libsndfile (see TSoundFileWriter). The encoder writes into the suite's atomic writer
// through libsndfile's virtual I/O, so the file is put in place only when complete, with every
// refusal and care of a saved file. The FLAC samples are the WAV writer's, so that the two
// files of one render hold the same sound.

#include <memory>
#include <string>

#include "seq/SoundFile.h"

namespace cadenzo {

class TSndFileWriter final : public TSoundFileWriter {
public:
    // format: FLAC or Ogg Vorbis. Throws ECadenzoError when the target cannot be written.
    TSndFileWriter(std::string path, TSoundFormat format, int sampleRate);
    ~TSndFileWriter() override;
    TSndFileWriter(const TSndFileWriter&) = delete;
    TSndFileWriter& operator=(const TSndFileWriter&) = delete;

    void Write(std::span<const float> interleaved) override;
    // Lets the encoder finish its file, then puts the file in place.
    void Commit() override;
    std::string FormName() const override;
    uint64_t FreeSpace() const override;

private:
    struct TState;
    std::unique_ptr<TState> state_;
};

}  // namespace cadenzo
