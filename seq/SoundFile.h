#pragma once
// The sound files a render writes, chosen by the file name's extension: WAV (RF64 when longer
// than a WAV file can describe), FLAC and Ogg Vorbis. Every writer takes the sound as it comes,
// block by block, so that memory stays the same however long the sound is, and writes as every
// file of the suite is written (see TAtomicFile): put in place only when complete, with the
// same refusals and the same care for links and modes, so that a render that is interrupted or
// fails leaves the target as it was.

#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace cadenzo {

enum class TSoundFormat { Wav, Flac, OggVorbis };

struct TSoundFormatInfo {
    TSoundFormat Format;
    const char* Extension;  // without the dot, lower case
    const char* Name;       // as the user reads it: "WAV", "FLAC", "Ogg Vorbis"
};

// Every format, WAV first.
std::span<const TSoundFormatInfo> SoundFormats();
// The format a file name asks for by its extension, in any case. Throws ECadenzoError naming
// the extensions known when the name has none of them.
const TSoundFormatInfo& SoundFormatOf(const std::string& path);

class TSoundFileWriter {
public:
    virtual ~TSoundFileWriter() = default;
    // Without Commit the target is left as it was and nothing beside it.

    // Frames interleaved left and right, from -1 to 1 (clipped beyond). Throws ECadenzoError
    // when the file cannot take them.
    virtual void Write(std::span<const float> interleaved) = 0;
    // Finishes the file and puts it in place of the target; throws ECadenzoError when it
    // cannot (the target is then untouched).
    virtual void Commit() = 0;
    // What the file is written as: the format's name, or "RF64" for a WAV file too long for
    // the plain form.
    virtual std::string FormName() const = 0;
    // The bytes the file may still grow by on its disk.
    virtual uint64_t FreeSpace() const = 0;
};

// A writer of the format that path's extension asks for, for stereo sound of up to maxFrames
// frames. Throws ECadenzoError when the extension is unknown or the target cannot be written.
std::unique_ptr<TSoundFileWriter> OpenSoundFile(const std::string& path, int sampleRate,
                                                uint64_t maxFrames);

// Samples from -1 to 1 (clipped beyond) as 16-bit values, rounded half away from zero; out
// holds as many as samples.
void ToPcm16(std::span<const float> samples, std::span<int16_t> out);

}  // namespace cadenzo
