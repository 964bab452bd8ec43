#include <gtest/gtest.h>
#include <sndfile.h>

#include <signal.h>
#include <sys/mount.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "apps/cli/CliCommands.h"
#include "core/FileIO.h"
#include "platform/midi/FluidSynthDevice.h"
#include "tests/cli/CliTestSupport.h"
#include "tests/core/EventBuilders.h"
#include "tests/seq/PlayRig.h"
#include "tests/seq/Song.h"

namespace cadenzo {
namespace {

using namespace test;

// 2/4 at 240 beats per minute, 480 ticks per quarter: a measure lasts half a second. Track 1
// is empty.
TSong twoFourSong() {
    TSong song;
    song.Tempo(0, 240).Meter(0, 2, 4).Tracks(2);
    return song;
}

// Two notes in measure 0.
std::vector<uint8_t> shortSong() {
    TSong song = twoFourSong();
    song.On(1).Program(0, 19).Note(0, 60, 240).Note(480, 64, 240);
    return song.Bytes();
}

class PlayCli : public TTempFolderTest {
protected:
    void SetUp() override {
        TTempFolderTest::SetUp();
        WriteFileAtomically(path("song.mid"), shortSong());
        WriteFileAtomically(path("midioutputs.ini"), {});
    }
    int run(std::vector<std::string> args, std::string* errors = nullptr) {
        if (args[0] == "play") args.insert(args.end(), {"--settings", path("midioutputs.ini")});
        std::ostringstream out, err;
        const int status = RunCli(args, out, err);
        if (errors) *errors = err.str();
        return status;
    }
    int countOn(const std::vector<TSent>& sent, int key) {
        return static_cast<int>(std::count_if(sent.begin(), sent.end(), [&](const TSent& m) {
            return m.IsNoteOn() && m.Bytes[1] == key;
        }));
    }
};

TEST_F(PlayCli, PlaysIntoTheCaptureFileAndLeavesNothingSounding) {
    ASSERT_EQ(run({"play", path("song.mid"), "--capture", path("sent.txt")}), 0);
    const auto sent = ReadCapture(path("sent.txt"));
    ASSERT_EQ(countOn(sent, 60), 1);
    ASSERT_EQ(countOn(sent, 64), 1);
    const auto on = [&](int key) {
        return std::find_if(sent.begin(), sent.end(),
                            [&](const TSent& m) { return m.IsNoteOn() && m.Bytes[1] == key; })
            ->Us;
    };
    // In order; how long apart in real time is the playback benchmark's business.
    EXPECT_LT(on(60), on(64));
    EXPECT_EQ(SoundingNotes(sent), 0);
}

TEST_F(PlayCli, LoopsAMeasureTheNumberOfTimesAsked) {
    ASSERT_EQ(run({"play", path("song.mid"), "--loop", "0", "0", "--count", "3", "--capture",
                   path("sent.txt")}),
              0);
    const auto sent = ReadCapture(path("sent.txt"));
    EXPECT_EQ(countOn(sent, 60), 3);
    EXPECT_EQ(countOn(sent, 64), 3);
    EXPECT_EQ(SoundingNotes(sent), 0);
}

// The last pass of a counted loop plays the loop to its end: what stands at the loop's last
// tick comes once per pass.
TEST_F(PlayCli, EveryPassOfACountedLoopPlaysTheLoopsLastTick) {
    TSong song = twoFourSong();
    song.On(1).Add(NoteOn(0, 0, 60)).Control(959, 1, 99).Add(NoteOff(959, 0, 60));
    WriteFileAtomically(path("edge.mid"), song.Bytes());
    ASSERT_EQ(run({"play", path("edge.mid"), "--loop", "0", "0", "--count", "3", "--capture",
                   path("sent.txt")}),
              0);
    const auto sent = ReadCapture(path("sent.txt"));
    EXPECT_EQ(std::count_if(sent.begin(), sent.end(),
                            [](const TSent& m) { return m.IsControl(1) && m.Bytes[2] == 99; }),
              3);
}

// Ctrl+C, a polite kill and the terminal closing all end the play with every note silenced.
TEST_F(PlayCli, EndsCleanlyOnEachSignalThatAsksItToStop) {
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signal);
        std::filesystem::remove(path("sent.txt"));
        std::thread sender([&] {
            // Once the first note went out.
            for (int i = 0; i < 500 && countOn(ReadCapture(path("sent.txt")), 60) == 0; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            kill(getpid(), signal);
        });
        const int status = run({"play", path("song.mid"), "--loop", "0", "0", "--count", "100",
                                "--capture", path("sent.txt")});
        sender.join();
        EXPECT_EQ(status, 130);
        const auto sent = ReadCapture(path("sent.txt"));
        EXPECT_GE(countOn(sent, 60), 1);
        EXPECT_EQ(SoundingNotes(sent), 0);
    }
}

// A command line that is wrong is refused before any port opens: not even a reset goes out.
TEST_F(PlayCli, RefusesABadCommandLineBeforeSendingAnything) {
    const std::vector<std::vector<std::string>> lines = {
        {"--loop", "0", "x"}, {"--loop", "1", "1"},  // the song has one measure: 0
        {"--loop", "0", "3"}, {"--from", "2"},      {"--loop", "0", "0", "--count", "0"},
    };
    for (const auto& line : lines) {
        std::vector<std::string> args = {"play", path("song.mid"), "--capture", path("sent.txt")};
        args.insert(args.end(), line.begin(), line.end());
        std::string errors;
        EXPECT_EQ(run(args, &errors), 2) << line[0] << " " << line[1];
        EXPECT_FALSE(std::filesystem::exists(path("sent.txt"))) << errors;
    }
    std::string errors;
    run({"play", path("song.mid"), "--capture", path("sent.txt"), "--loop", "0", "1"}, &errors);
    EXPECT_NE(errors.find("--loop: measure 1 lies beyond the song (its last measure is 0)"),
              std::string::npos)
        << errors;
}

TEST_F(PlayCli, RefusesWhatItCannotDo) {
    struct Case {
        std::vector<std::string> args;
        int status;
        const char* message;
    } cases[] = {
        {{"play", "song.mid", "--count", "2"}, 2, "--count goes with --loop"},
        {{"play", "song.mid", "--capture", "sent.txt", "--port", "Nowhere"},
         1,
         "No output port 'Nowhere'"},
        {{"play", "missing.mid", "--capture", "sent.txt"}, 1, "missing.mid"},
        {{"render", "song.mid", "out.wav", "--soundfont", "none.sf2"}, 1, "none.sf2"},
        {{"render", "song.mid", "out.wav", "--rate", "12"}, 2, "--rate"},
        {{"render", "song.mid", "out.mp3"}, 1, "names no sound file format"},
    };
    for (Case& c : cases) {
        for (std::string& a : c.args)
            if (a.ends_with(".mid") || a.ends_with(".txt") || a.ends_with(".sf2") ||
                a.ends_with(".wav") || a.ends_with(".mp3"))
                a = path(a.c_str());
        std::string errors;
        EXPECT_EQ(run(c.args, &errors), c.status) << c.args[1];
        EXPECT_NE(errors.find(c.message), std::string::npos) << errors;
    }
    EXPECT_FALSE(std::filesystem::exists(path("out.wav")));
    EXPECT_FALSE(std::filesystem::exists(path("out.mp3")));
}

// A file that is not a SoundFont (or a damaged one) gets the one plain error; the libraries
// under the synthesizer say nothing on the terminal.
TEST_F(PlayCli, ABadSoundFontGetsOnlyThePlainError) {
    std::vector<std::pair<std::string, std::string>> files = {{"text.sf2", "not a SoundFont"}};
    if (std::filesystem::exists(TFluidSynthDevice::DefaultSoundFont)) {
        const std::vector<uint8_t> bank = ReadWholeFile(TFluidSynthDevice::DefaultSoundFont);
        files.emplace_back("cut.sf2", std::string(bank.begin(), bank.begin() + 3000));
    }
    for (const auto& [name, bytes] : files) {
        WriteFileAtomically(path(name.c_str()), std::vector<uint8_t>(bytes.begin(), bytes.end()));
        std::string errors;
        testing::internal::CaptureStderr();
        const int status =
            run({"render", path("song.mid"), path("out.wav"), "--soundfont", path(name.c_str())},
                &errors);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << name;
        EXPECT_EQ(status, 1);
        EXPECT_EQ(errors.find("The synthesizer cannot load the SoundFont"), 0u) << errors;
        EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
    }
}

// Ctrl+C during a render leaves the file that was there as it was, and nothing beside it.
TEST_F(PlayCli, AnInterruptedRenderLeavesTheTargetAsItWas) {
    if (!std::filesystem::exists(TFluidSynthDevice::DefaultSoundFont))
        GTEST_SKIP() << "no General MIDI SoundFont installed";
    TSong song = twoFourSong();
    song.On(1).Program(0, 19).Note(0, 60, 2000 * 960);  // an organ held a thousand seconds
    WriteFileAtomically(path("long.mid"), song.Bytes());
    WriteFileAtomically(path("out.wav"), {'o', 'l', 'd'});
    std::thread sender([] {
        // Once the render has taken Ctrl+C over: before, the signal would end this test.
        struct sigaction current {};
        for (int i = 0; i < 3000; ++i) {
            sigaction(SIGINT, nullptr, &current);
            if (current.sa_handler != SIG_DFL) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        kill(getpid(), SIGINT);
    });
    const int status = run({"render", path("long.mid"), path("out.wav")});
    sender.join();
    EXPECT_EQ(status, 130);
    EXPECT_EQ(ReadWholeFile(path("out.wav")), (std::vector<uint8_t>{'o', 'l', 'd'}));
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir_))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names,
              (std::vector<std::string>{"long.mid", "midioutputs.ini", "out.wav", "song.mid"}));
}

// A disk that cannot hold the sound up to its last note is told of before anything is
// written; the length and size to expect are said first.
TEST_F(PlayCli, ARenderTheDiskCannotHoldIsRefused) {
    if (!std::filesystem::exists(TFluidSynthDevice::DefaultSoundFont))
        GTEST_SKIP() << "no General MIDI SoundFont installed";
    const std::string small = path("small");
    std::filesystem::create_directory(small);
    if (::mount("tmpfs", small.c_str(), "tmpfs", 0, "size=1m") != 0)
        GTEST_SKIP() << "no small file system can be mounted here";
    TSong song = twoFourSong();
    song.On(1).Note(0, 60, 240).Note(2 * 960 * 60, 62, 240);  // the last note a minute on
    WriteFileAtomically(path("late.mid"), song.Bytes());
    std::ostringstream out, err;
    const int status = RunCli({"render", path("late.mid"), small + "/out.wav"}, out, err);
    const bool leftEmpty = std::filesystem::is_empty(small);
    ::umount(small.c_str());
    EXPECT_EQ(status, 1);
    EXPECT_NE(err.str().find("There is no room for the sound on the disk of"), std::string::npos)
        << err.str();
    EXPECT_NE(err.str().find("it needs at least 10.9 MB and 1.0 MB are free"), std::string::npos)
        << err.str();
    EXPECT_TRUE(leftEmpty);
}

TEST_F(PlayCli, RendersTheSongThroughTheSynthesizer) {
    if (!std::filesystem::exists(TFluidSynthDevice::DefaultSoundFont))
        GTEST_SKIP() << "no General MIDI SoundFont installed";
    ASSERT_EQ(run({"render", path("song.mid"), path("out.wav"), "--rate", "22050"}), 0);
    const std::vector<uint8_t> wav = ReadWholeFile(path("out.wav"));
    ASSERT_GT(wav.size(), 44u);
    EXPECT_EQ(std::string(wav.begin(), wav.begin() + 4), "RIFF");
    EXPECT_EQ(wav[22], 2);                       // stereo
    EXPECT_EQ(wav[24] | (wav[25] << 8), 22050);  // rate
    const size_t frames = (wav.size() - 44) / 4;
    // The song up to its last event (three eighths of a second), then two of dying away.
    EXPECT_NEAR(static_cast<double>(frames) / 22050, 2.375, 0.05);
    int loud = 0;
    for (size_t i = 44; i + 1 < wav.size(); i += 2)
        loud += std::abs(static_cast<int16_t>(wav[i] | (wav[i + 1] << 8))) > 100;
    EXPECT_GT(loud, 1000);

    // The same render as FLAC: its samples are the WAV file's.
    const TCliRun flacRun =
        RunCommandLine({"render", path("song.mid"), path("out.flac"), "--rate", "22050"});
    ASSERT_EQ(flacRun.Status, 0) << flacRun.Err;
    EXPECT_NE(flacRun.Out.find("written as FLAC"), std::string::npos) << flacRun.Out;
    SF_INFO info{};
    SNDFILE* flac = sf_open(path("out.flac").c_str(), SFM_READ, &info);
    ASSERT_NE(flac, nullptr) << sf_strerror(nullptr);
    std::vector<int16_t> samples(static_cast<size_t>(info.frames * info.channels));
    sf_read_short(flac, samples.data(), static_cast<sf_count_t>(samples.size()));
    sf_close(flac);
    EXPECT_EQ(info.samplerate, 22050);
    ASSERT_EQ(samples.size(), frames * 2);
    EXPECT_EQ(std::memcmp(samples.data(), wav.data() + 44, wav.size() - 44), 0);
}

}  // namespace
}  // namespace cadenzo
