#include <gtest/gtest.h>
#include <sndfile.h>
#include <sys/mount.h>
#include <sys/stat.h>

#include <cmath>
#include <filesystem>
#include <random>

#include "core/Errors.h"
#include "core/FileIO.h"
#include "platform/midi/MidiDevice.h"
#include "seq/SongRenderer.h"
#include "seq/SoundFile.h"
#include "seq/WavWriter.h"
#include "tests/cli/CliTestSupport.h"
#include "tests/seq/Song.h"

namespace cadenzo {
namespace {

using namespace test;

// A sound device whose sound is 0.5 on the left while any note sounds, else silence; at 1000
// frames a second one frame is one millisecond.
class TNoteLight final : public TSoundDevice {
public:
    std::string Name() const override { return "Light"; }
    bool Open(std::string&) override { return open_ = true; }
    void Close() override { open_ = false; }
    bool IsOpen() const override { return open_; }
    bool SendShort(uint32_t packed, std::string&) override {
        const uint32_t kind = packed & 0xF0;
        if (kind == 0x90 && (packed >> 16) != 0) ++sounding_;
        if ((kind == 0x80 || (kind == 0x90 && (packed >> 16) == 0)) && sounding_ > 0) --sounding_;
        return true;
    }
    bool SendLong(std::span<const uint8_t>, std::string&) override { return true; }
    int SampleRate() const override { return 1000; }
    void Render(std::span<float> interleaved) override {
        for (size_t i = 0; i < interleaved.size(); i += 2) {
            interleaved[i] = sounding_ > 0 ? 0.5f : 0.0f;
            interleaved[i + 1] = 0;
        }
    }

private:
    bool open_ = false;
    int sounding_ = 0;
};

// 120 beats per minute at 480 ticks per quarter: a quarter lasts 500 ms.
std::vector<uint8_t> song() {
    TSong song;
    song.Tempo(0, 120).On(1).Note(0, 60, 960).Note(2 * 480 * 30, 62, 480);  // to 30.5 s
    return song.Bytes();
}

TEST(SongRenderer, HandsOnTheSoundBlockByBlockWithRealProgress) {
    TNoteLight device;
    std::string error;
    device.Open(error);
    TSongRenderer renderer(song(), device);
    EXPECT_DOUBLE_EQ(renderer.SongSeconds(), 30.5);
    std::vector<float> left;
    size_t largest = 0;
    std::vector<double> progress;
    TRenderOptions options;
    options.TailMs = 500;
    options.Progress = [&](double done) { progress.push_back(done); };
    const int64_t frames = renderer.Render(
        [&](std::span<const float> block) {
            largest = std::max(largest, block.size() / 2);
            for (size_t i = 0; i < block.size(); i += 2)
                left.push_back(block[i]);
        },
        options);
    EXPECT_EQ(frames, static_cast<int64_t>(left.size()));
    EXPECT_NEAR(static_cast<double>(frames), 30500 + 500, 5);
    EXPECT_LE(largest, 8192u);  // never the whole song at once
    EXPECT_LE(frames, renderer.MaxFrames(options));
    // The notes sound where they stand: 0 to 1 s, and 30 to 30.5 s.
    EXPECT_EQ(left[10], 0.5f);
    EXPECT_EQ(left[990], 0.5f);
    EXPECT_EQ(left[1010], 0.0f);
    EXPECT_EQ(left[30010], 0.5f);
    EXPECT_EQ(left[30490], 0.5f);
    EXPECT_EQ(left[30510], 0.0f);
    // Progress rises to the end, the tail included.
    ASSERT_GE(progress.size(), 30u);
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    EXPECT_NEAR(progress[14], 15.0 / 31.0, 0.001);  // each second of the 31
    EXPECT_EQ(progress.back(), 1.0);
}

TEST(SongRenderer, StopsEarlyWhenCancelled) {
    TNoteLight device;
    std::string error;
    device.Open(error);
    TSongRenderer renderer(song(), device);
    TRenderOptions options;
    int asked = 0;
    options.Cancelled = [&] { return ++asked == 3; };
    int64_t handed = 0;
    const int64_t frames = renderer.Render(
        [&](std::span<const float> block) { handed += static_cast<int64_t>(block.size() / 2); },
        options);
    EXPECT_EQ(frames, handed);
    EXPECT_NEAR(static_cast<double>(frames), 3000, 5);
}

// The render ends where the sound does: the tail after the last note's sound, however far
// the song's last event lies; silence between notes is kept whatever its length.
TEST(SongRenderer, EndsWhenTheLastNoteHasDiedAway) {
    struct TCase {
        const char* what;
        TSong song;
        double seconds;  // of sound, the tail of 0.5 s included
    };
    const int32_t anHour = 2 * 480 * 3600;
    TCase cases[] = {
        {"a controller an hour after the last note", TSong(), 1.0},
        {"ten seconds of rest before the last note", TSong(), 11.0},
    };
    cases[0].song.Tempo(0, 120).On(1).Note(0, 60, 480).Control(anHour, 7, 100);
    cases[1].song.Tempo(0, 120).On(1).Note(0, 60, 480).Note(2 * 480 * 10, 62, 480);
    for (TCase& c : cases) {
        SCOPED_TRACE(c.what);
        TNoteLight device;
        std::string error;
        device.Open(error);
        TSongRenderer renderer(c.song.Bytes(), device);
        TRenderOptions options;
        options.TailMs = 500;
        std::vector<float> left;
        renderer.Render(
            [&](std::span<const float> block) {
                for (size_t i = 0; i < block.size(); i += 2)
                    left.push_back(block[i]);
            },
            options);
        EXPECT_NEAR(static_cast<double>(left.size()), c.seconds * 1000, 5);
        EXPECT_EQ(left[left.size() - 600], 0.5f);  // the last note sounds to 0.5 s before the end
    }
}

class WavWriter : public TTempFolderTest {
protected:
    size_t filesInFolder() const {
        return static_cast<size_t>(std::distance(std::filesystem::directory_iterator(dir_),
                                                 std::filesystem::directory_iterator()));
    }
    static uint64_t little(const std::vector<uint8_t>& bytes, size_t at, int size) {
        uint64_t value = 0;
        for (int i = size - 1; i >= 0; --i)
            value = value << 8 | bytes[at + static_cast<size_t>(i)];
        return value;
    }
};

TEST_F(WavWriter, WritesAPlainWavFileOnlyWhenItIsComplete) {
    const std::vector<float> block = {0.5f, -0.5f, 1.5f, -1.0f};  // two frames, one clipped
    {
        TWavWriter wav(path("out.wav"), 22050, 1000);
        wav.Write(block);
        wav.Write(block);
        EXPECT_FALSE(std::filesystem::exists(path("out.wav")));
        wav.Commit();
        EXPECT_FALSE(wav.IsRF64());
        EXPECT_EQ(wav.Frames(), 4u);
    }
    const std::vector<uint8_t> bytes = ReadWholeFile(path("out.wav"));
    ASSERT_EQ(bytes.size(), 44u + 16u);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "RIFF");
    EXPECT_EQ(little(bytes, 4, 4), 36u + 16u);
    EXPECT_EQ(std::string(bytes.begin() + 8, bytes.begin() + 16), "WAVEfmt ");
    EXPECT_EQ(little(bytes, 22, 2), 2u);      // stereo
    EXPECT_EQ(little(bytes, 24, 4), 22050u);  // rate
    EXPECT_EQ(little(bytes, 34, 2), 16u);     // bits
    EXPECT_EQ(std::string(bytes.begin() + 36, bytes.begin() + 40), "data");
    EXPECT_EQ(little(bytes, 40, 4), 16u);
    EXPECT_EQ(static_cast<int16_t>(little(bytes, 44, 2)), 16384);
    EXPECT_EQ(static_cast<int16_t>(little(bytes, 48, 2)), 32767);
    EXPECT_EQ(static_cast<int16_t>(little(bytes, 50, 2)), -32767);
    EXPECT_EQ(filesInFolder(), 1u);
}

// Each format's first bytes.
struct TFormatCase {
    const char* name;
    const char* magic;
};
constexpr TFormatCase kFormatCases[] = {
    {"out.wav", "RIFF"}, {"out.flac", "fLaC"}, {"out.ogg", "OggS"}};

TEST_F(WavWriter, AnUnfinishedFileLeavesTheTargetAsItWas) {
    for (const TFormatCase& c : kFormatCases) {
        SCOPED_TRACE(c.name);
        WriteFileAtomically(path(c.name), {'o', 'l', 'd'});
        {
            const auto file = OpenSoundFile(path(c.name), 44100, 1000);
            file->Write(std::vector<float>(200, 0.25f));
        }  // an error or Ctrl+C: never committed
        EXPECT_EQ(ReadWholeFile(path(c.name)), (std::vector<uint8_t>{'o', 'l', 'd'}));
    }
    EXPECT_EQ(filesInFolder(), std::size(kFormatCases));
}

// The target is treated as every saved file is, whatever the format: what is not a regular
// file the user may write is refused and stays as it was; a link is written through and the
// mode kept.
TEST_F(WavWriter, TheTargetIsWrittenAsEverySavedFileIs) {
    const std::vector<float> block(2 * 10, 0.0f);
    auto render = [&](const std::string& target) {
        const auto file = OpenSoundFile(target, 44100, 10);
        file->Write(block);
        file->Commit();
    };
    for (const TFormatCase& c : kFormatCases) {
        SCOPED_TRACE(c.name);
        const std::string extension = std::filesystem::path(c.name).extension().string();
        const auto named = [&](const char* stem) { return path((stem + extension).c_str()); };
        ASSERT_EQ(::mkfifo(named("pipe").c_str(), 0644), 0);
        EXPECT_THROW(render(named("pipe")), ECadenzoError);
        EXPECT_TRUE(std::filesystem::is_fifo(named("pipe")));
        std::filesystem::create_symlink("/dev/null", named("null"));
        EXPECT_THROW(render(named("null")), ECadenzoError);
        EXPECT_TRUE(std::filesystem::is_character_file("/dev/null"));

        const std::string kept = named("kept");
        WriteFileAtomically(kept, {'o', 'l', 'd'});
        ::chmod(kept.c_str(), 0444);
        EXPECT_THROW(render(kept), ECadenzoError);
        EXPECT_EQ(ReadWholeFile(kept), (std::vector<uint8_t>{'o', 'l', 'd'}));

        const std::string target = named("private");
        const std::string link = named("link");
        WriteFileAtomically(target, {'o', 'l', 'd'});
        ::chmod(target.c_str(), 0600);
        std::filesystem::create_symlink(target, link);
        render(link);
        EXPECT_TRUE(std::filesystem::is_symlink(link));
        const std::vector<uint8_t> bytes = ReadWholeFile(target);
        ASSERT_GE(bytes.size(), 4u);
        EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), c.magic);
        struct stat info {};
        ASSERT_EQ(::stat(target.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, 0600u);
    }
    // pipe, null, kept, private and link of each format: nothing left beside them
    EXPECT_EQ(filesInFolder(), 5 * std::size(kFormatCases));
}

// Longer than a plain WAV file can describe (here made small): RF64 with its 64-bit sizes; a
// plain file that would outgrow its sizes is refused, never written with a wrong header.
TEST_F(WavWriter, ASoundTooLongForWavIsWrittenAsRF64) {
    const std::vector<float> block(2 * 30, 0.0f);  // 30 frames, 120 bytes
    {
        TWavWriter wav(path("long.wav"), 44100, 60, 200);
        wav.Write(block);
        wav.Write(block);
        wav.Commit();
        EXPECT_TRUE(wav.IsRF64());
    }
    const std::vector<uint8_t> bytes = ReadWholeFile(path("long.wav"));
    ASSERT_EQ(bytes.size(), 80u + 240u);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "RF64");
    EXPECT_EQ(little(bytes, 4, 4), 0xFFFFFFFFu);
    EXPECT_EQ(std::string(bytes.begin() + 8, bytes.begin() + 16), "WAVEds64");
    EXPECT_EQ(little(bytes, 16, 4), 28u);
    EXPECT_EQ(little(bytes, 20, 8), bytes.size() - 8);  // RIFF size
    EXPECT_EQ(little(bytes, 28, 8), 240u);              // data size
    EXPECT_EQ(little(bytes, 36, 8), 60u);               // frames
    EXPECT_EQ(std::string(bytes.begin() + 48, bytes.begin() + 52), "fmt ");
    EXPECT_EQ(std::string(bytes.begin() + 72, bytes.begin() + 76), "data");
    EXPECT_EQ(little(bytes, 76, 4), 0xFFFFFFFFu);

    TWavWriter plain(path("plain.wav"), 44100, 40, 200);
    EXPECT_FALSE(plain.IsRF64());
    plain.Write(block);
    EXPECT_THROW(plain.Write(block), ECadenzoError);
    EXPECT_FALSE(std::filesystem::exists(path("plain.wav")));
}

// The file's samples as libsndfile reads them back, with its rate and channels.
struct TDecoded {
    int Rate = 0, Channels = 0;
    std::vector<float> Samples;
};

TDecoded decode(const std::string& file) {
    SF_INFO info{};
    SNDFILE* sound = sf_open(file.c_str(), SFM_READ, &info);
    if (sound == nullptr) {
        ADD_FAILURE() << file << ": " << sf_strerror(nullptr);
        return {};
    }
    TDecoded decoded{info.samplerate, info.channels, {}};
    decoded.Samples.resize(static_cast<size_t>(info.frames * info.channels));
    sf_read_float(sound, decoded.Samples.data(), static_cast<sf_count_t>(decoded.Samples.size()));
    sf_close(sound);
    return decoded;
}

class SoundFile : public TTempFolderTest {};

TEST_F(SoundFile, TheFormatComesFromTheExtension) {
    const struct {
        const char* name;
        TSoundFormat format;
    } known[] = {{"song.wav", TSoundFormat::Wav},
                 {"/tmp/a.b/SONG.FLAC", TSoundFormat::Flac},
                 {"song.Ogg", TSoundFormat::OggVorbis}};
    for (const auto& c : known)
        EXPECT_EQ(SoundFormatOf(c.name).Format, c.format) << c.name;
    for (const char* name : {"song.mp3", "song", "folder.wav/song", "song.wav.part"}) {
        SCOPED_TRACE(name);
        try {
            SoundFormatOf(name);
            ADD_FAILURE() << "accepted";
        } catch (const ECadenzoError& e) {
            EXPECT_EQ(std::string(e.what()),
                      "\"" + std::string(name) +
                          "\" names no sound file format; the name must end in .wav, .flac, .ogg");
        }
    }
    EXPECT_THROW(OpenSoundFile(path("out.mp3"), 44100, 10), ECadenzoError);
    EXPECT_TRUE(std::filesystem::is_empty(dir_));
}

// A WAV file's bytes are those the suite has always written, half-way values rounded away
// from zero and values beyond full scale clipped.
TEST_F(SoundFile, AWavFileKeepsItsBytes) {
    const std::vector<float> block = {0.5f,  -0.5f,  1.5f,         -1.0f,
                                      0.25f, -0.75f, 1.0f / 65534, -3.0f / 65534};
    const auto file = OpenSoundFile(path("out.wav"), 22050, 1000);
    file->Write(block);
    file->Write(block);
    file->Commit();
    const std::vector<uint8_t> expected = {
        0x52, 0x49, 0x46, 0x46, 0x44, 0x00, 0x00, 0x00, 0x57, 0x41, 0x56, 0x45,  //
        0x66, 0x6d, 0x74, 0x20, 0x10, 0x00, 0x00, 0x00, 0x01, 0x00, 0x02, 0x00,  //
        0x22, 0x56, 0x00, 0x00, 0x88, 0x58, 0x01, 0x00, 0x04, 0x00, 0x10, 0x00,  //
        0x64, 0x61, 0x74, 0x61, 0x20, 0x00, 0x00, 0x00, 0x00, 0x40, 0x00, 0xc0,  //
        0xff, 0x7f, 0x01, 0x80, 0x00, 0x20, 0x01, 0xa0, 0x01, 0x00, 0xfe, 0xff,  //
        0x00, 0x40, 0x00, 0xc0, 0xff, 0x7f, 0x01, 0x80, 0x00, 0x20, 0x01, 0xa0,  //
        0x01, 0x00, 0xfe, 0xff};
    EXPECT_EQ(ReadWholeFile(path("out.wav")), expected);
    EXPECT_EQ(file->FormName(), "WAV");
}

// A FLAC file holds exactly the WAV file's samples; an Ogg Vorbis file the same sound, near
// enough, at its length. Blocks of many sizes, as a render hands them on.
TEST_F(SoundFile, FlacAndOggVorbisHoldTheWavFilesSound) {
    constexpr int kRate = 44100;
    std::vector<float> sound;
    for (int i = 0; i < kRate; ++i) {
        const float v = 0.6f * static_cast<float>(std::sin(2 * M_PI * 440 * i / kRate));
        sound.push_back(v);
        sound.push_back(i < 100 ? 1.5f : -v / 2);  // clipped at the start
    }
    for (const char* name : {"out.wav", "out.flac", "out.ogg"}) {
        const auto file = OpenSoundFile(path(name), kRate, kRate);
        for (size_t at = 0, frames = 1; at < sound.size(); at += 2 * frames) {
            frames = frames * 3 % 4095 + 1;
            file->Write(std::span(sound).subspan(at, std::min(2 * frames, sound.size() - at)));
        }
        file->Commit();
    }
    const TDecoded wav = decode(path("out.wav"));
    const TDecoded flac = decode(path("out.flac"));
    const TDecoded ogg = decode(path("out.ogg"));
    ASSERT_EQ(wav.Samples.size(), sound.size());
    EXPECT_EQ(flac.Samples, wav.Samples);
    EXPECT_EQ(flac.Rate, kRate);
    EXPECT_EQ(ogg.Rate, kRate);
    EXPECT_EQ(ogg.Channels, 2);
    ASSERT_EQ(ogg.Samples.size(), sound.size());
    double error = 0, power = 0;
    for (size_t i = 400; i < sound.size(); ++i) {
        error += std::pow(ogg.Samples[i] - wav.Samples[i], 2);
        power += std::pow(wav.Samples[i], 2);
    }
    EXPECT_LT(error / power, 0.01);  // more than 20 dB of signal over the coding's noise
    double clipped = 0;              // the right channel's first frames, clipped to full scale
    for (size_t frame = 20; frame < 80; ++frame)
        clipped += ogg.Samples[2 * frame + 1] / 60;
    EXPECT_NEAR(clipped, 1.0, 0.1);
    EXPECT_LT(ReadWholeFile(path("out.ogg")).size(), ReadWholeFile(path("out.flac")).size());
}

// A disk that fills while the encoder writes: the writer's reason reaches the caller, and the
// target and its folder are left as they were.
TEST_F(SoundFile, AFullDiskFailsInWordsAndLeavesTheTargetAsItWas) {
    const std::string small = path("small");
    std::filesystem::create_directory(small);
    if (::mount("tmpfs", small.c_str(), "tmpfs", 0, "size=64k") != 0)
        GTEST_SKIP() << "no small file system can be mounted here";
    std::mt19937 random(7);
    std::uniform_real_distribution<float> noise(-1, 1);
    std::vector<float> block(2 * 4410);
    for (const char* name : {"out.flac", "out.ogg"}) {
        SCOPED_TRACE(name);
        const std::string target = small + "/" + name;
        WriteFileAtomically(target, {'o', 'l', 'd'});
        std::string error;
        try {
            const auto file = OpenSoundFile(target, 44100, 44100 * 10);
            for (int i = 0; i < 100; ++i) {  // ten seconds of noise, which compresses badly
                for (float& v : block)
                    v = noise(random);
                file->Write(block);
            }
            file->Commit();
        } catch (const ECadenzoError& e) {
            error = e.what();
        }
        EXPECT_NE(error.find("No space left on device"), std::string::npos) << error;
        EXPECT_EQ(ReadWholeFile(target), (std::vector<uint8_t>{'o', 'l', 'd'}));
    }
    const auto left = std::distance(std::filesystem::directory_iterator(small),
                                    std::filesystem::directory_iterator());
    ::umount(small.c_str());
    EXPECT_EQ(left, 2);
}

}  // namespace
}  // namespace cadenzo
