/*
 * Maps a file name's extension, compared in lower case, to one of three formats and opens the
 * matching writer. WAV gets its own writer, which is told the frame limit; FLAC and Ogg Vorbis
 * share one writer that is given the format instead. ToPcm16 turns float samples into 16-bit
 * integers.
 */
#include "seq/SoundFile.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "core/Errors.h"
#include "seq/SndFileWriter.h"
#include "seq/WavWriter.h"

namespace cadenzo {
namespace {

constexpr std::array<TSoundFormatInfo, 3> kFormats = {{
    {TSoundFormat::Wav, "wav", "WAV"},
    {TSoundFormat::Flac, "flac", "FLAC"},
    {TSoundFormat::OggVorbis, "ogg", "Ogg Vorbis"},
}};

std::string lowerExtension(const std::string& path) {
    // Searching for a dot or a slash means a dot inside a directory name, as in "dir.v2/song", is
    // not read as an extension: the last mark found is the slash, so the name has none.
    const size_t dot = path.find_last_of("./");
    if (dot == std::string::npos || path[dot] != '.') return {};
    std::string extension = path.substr(dot + 1);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension;
}

}  // namespace

std::span<const TSoundFormatInfo> SoundFormats() {
    return kFormats;
}

const TSoundFormatInfo& SoundFormatOf(const std::string& path) {
    const std::string extension = lowerExtension(path);
    for (const TSoundFormatInfo& info : kFormats)
        if (extension == info.Extension) return info;
    std::string known;
    for (const TSoundFormatInfo& info : kFormats)
        known += std::string(known.empty() ? "" : ", ") + "." + info.Extension;
    // The message lists every known extension, built from the same table, so it reads ".wav,
    // .flac, .ogg".
    throw ECadenzoError("\"" + path + "\" names no sound file format; the name must end in " +
                        known);
}

std::unique_ptr<TSoundFileWriter> OpenSoundFile(const std::string& path, int sampleRate,
                                                uint64_t maxFrames) {
    const TSoundFormat format = SoundFormatOf(path).Format;
    if (format == TSoundFormat::Wav)
        return std::make_unique<TWavWriter>(path, sampleRate, maxFrames);
    return std::make_unique<TSndFileWriter>(path, format, sampleRate);
}

void ToPcm16(std::span<const float> samples, std::span<int16_t> out) {
    for (size_t i = 0; i < samples.size(); ++i) {
        // Rounded half away from zero, as lround does, without its call.
        const double scaled = static_cast<double>(std::clamp(samples[i], -1.0f, 1.0f) * 32767);
        // Example: 0.5 scales to 16383.5, and adding 0.5 truncates to 16384; -0.5 gives -16384.
        // The clamp keeps every result within ±32767.
        out[i] = static_cast<int16_t>(scaled < 0 ? scaled - 0.5 : scaled + 0.5);
    }
}

}  // namespace cadenzo
