#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "core/Errors.h"
#include "core/FileIO.h"
#include "platform/midi/MidiDevice.h"
#include "seq/SongRenderer.h"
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

TEST_F(WavWriter, AnUnfinishedFileLeavesTheTargetAsItWas) {
    WriteFileAtomically(path("out.wav"), {'o', 'l', 'd'});
    {
        TWavWriter wav(path("out.wav"), 44100, 1000);
        wav.Write(std::vector<float>(200, 0.25f));
    }  // an error or Ctrl+C: never committed
    EXPECT_EQ(ReadWholeFile(path("out.wav")), (std::vector<uint8_t>{'o', 'l', 'd'}));
    EXPECT_EQ(filesInFolder(), 1u);
}

// The target is treated as every saved file is: what is not a regular file the user may
// write is refused and stays as it was; a link is written through and the mode kept.
TEST_F(WavWriter, TheTargetIsWrittenAsEverySavedFileIs) {
    const std::vector<float> block(2 * 10, 0.0f);
    auto render = [&](const std::string& target) {
        TWavWriter wav(target, 44100, 10);
        wav.Write(block);
        wav.Commit();
    };
    ASSERT_EQ(::mkfifo(path("pipe").c_str(), 0644), 0);
    EXPECT_THROW(render(path("pipe")), ECadenzoError);
    EXPECT_TRUE(std::filesystem::is_fifo(path("pipe")));
    EXPECT_THROW(render("/dev/null"), ECadenzoError);
    EXPECT_TRUE(std::filesystem::is_character_file("/dev/null"));

    WriteFileAtomically(path("kept.wav"), {'o', 'l', 'd'});
    ::chmod(path("kept.wav").c_str(), 0444);
    EXPECT_THROW(render(path("kept.wav")), ECadenzoError);
    EXPECT_EQ(ReadWholeFile(path("kept.wav")), (std::vector<uint8_t>{'o', 'l', 'd'}));

    WriteFileAtomically(path("private.wav"), {'o', 'l', 'd'});
    ::chmod(path("private.wav").c_str(), 0600);
    std::filesystem::create_symlink(path("private.wav"), path("link.wav"));
    render(path("link.wav"));
    EXPECT_TRUE(std::filesystem::is_symlink(path("link.wav")));
    EXPECT_EQ(ReadWholeFile(path("private.wav")).size(), 44u + 40u);
    struct stat info {};
    ASSERT_EQ(::stat(path("private.wav").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0600u);
    EXPECT_EQ(filesInFolder(), 4u);  // pipe, kept, private, link: nothing left beside them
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

}  // namespace
}  // namespace cadenzo
