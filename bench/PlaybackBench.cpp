// Playback timing and render speed.
//
// 1. A generated song (about five and a half minutes, dense notes on eight channels, a tempo
//    change every four measures) plays in real time into the capture device, while a
//    reference thread sleeps to absolute 1 ms deadlines and records its own lateness: the
//    machine's pauses show in both, so the player is judged by what it adds. Each captured
//    message is compared with its ideal time from the tempo map (the first message is the
//    origin): median, 99th percentile and maximum of the deviation, and the drift (the median
//    of the last hundred deviations less that of the first hundred). The CPU time of the
//    process while playing (less the reference thread's own) is given as a share of one core.
// 2. The same song on the simulated clock: every message's deviation, which must stay under a
//    microsecond (each message goes at the first microsecond its tick is reached).
// 3. A three-minute General MIDI song rendered through the built-in synthesizer at 44.1 kHz:
//    how many times faster than real time.
// 4. Songs of about 1 and 25 minutes rendered to WAV, FLAC and Ogg Vorbis files by
//    `cadenzo-cli render`, each in a process of its own: its peak resident memory (which must not
//    grow with the song), its time and CPU time, beside `fluidsynth -F` rendering the same song
//    with the same SoundFont to a file of the same format.
//
// Usage: playback_bench [--seconds N] [--skip-realtime] [--skip-render] [--skip-render-files]
//                       [--cli PATH]

#include <fcntl.h>
#include <sndfile.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "core/FileIO.h"
#include "core/MidiFile.h"
#include "platform/midi/CaptureDevice.h"
#include "platform/midi/FluidSynthDevice.h"
#include "play/MidiOutputs.h"
#include "seq/MidiSeq.h"
#include "seq/PlaySession.h"
#include "seq/SimulatedDriver.h"
#include "seq/SongRenderer.h"
#include "seq/Transport.h"

using namespace cadenzo;

namespace {

std::unique_ptr<TTrackEvent> message(int32_t time, int status, int data1, int data2) {
    return TTrackEvent::Create(time, static_cast<uint8_t>(status), static_cast<uint8_t>(data1),
                               static_cast<uint8_t>(data2));
}

// measures of 4/4 at 480 ticks per quarter; a tempo between 90 and 160 BPM every four
// measures; eight tracks of sixteenths, chords and long notes on GM instruments.
std::vector<uint8_t> makeSong(int measures) {
    TMidiFile file;
    file.Division = 480;
    for (int i = 0; i < 9; ++i)
        file.Tracks.push_back(std::make_unique<TCountedEventList>());
    static const uint32_t bpms[] = {120, 96, 140, 110, 160, 90, 132, 104};
    for (int m = 0; m < measures; m += 4) {
        auto tempo = std::make_unique<TTempoEvent>();
        tempo->Time = m * 1920;
        tempo->SetMicrosecondsPerQuarter(60000000 / bpms[(m / 4) % 8]);
        file.Tracks[0]->Append(tempo.release());
    }
    static const int programs[] = {0, 33, 48, 25, 73, 11, 61, 0};
    for (int t = 1; t <= 8; ++t) {
        TCountedEventList& track = *file.Tracks[static_cast<size_t>(t)];
        const int channel = t == 8 ? 9 : t - 1;
        track.Append(message(0, 0xC0 | channel, programs[t - 1], 0).release());
        track.Append(message(0, 0xB0 | channel, 7, 90).release());
        // Sixteenths on some tracks, eighths or quarters on others.
        const int step = t % 3 == 0 ? 480 : t % 3 == 1 ? 120 : 240;
        for (int32_t tick = 0; tick < measures * 1920; tick += step) {
            const int key =
                channel == 9 ? 35 + (tick / step) % 12 : 40 + (tick / step * 7 + t * 5) % 36;
            track.Append(message(tick, 0x90 | channel, key, 60 + (tick / step) % 60).release());
            track.Append(message(tick + step - 10, 0x80 | channel, key, 64).release());
        }
    }
    return file.Write();
}

struct TStats {
    double Median = 0, P99 = 0, Max = 0, Drift = 0;
    size_t Count = 0;
};

double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    const size_t i = std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size())));
    std::nth_element(v.begin(), v.begin() + static_cast<long>(i), v.end());
    return v[i];
}

TStats statsOf(const std::vector<double>& deviations) {
    TStats s;
    s.Count = deviations.size();
    if (deviations.empty()) return s;
    s.Median = percentile(deviations, 0.5);
    s.P99 = percentile(deviations, 0.99);
    s.Max = *std::max_element(deviations.begin(), deviations.end());
    const size_t n = std::min<size_t>(100, deviations.size());
    const std::vector<double> first(deviations.begin(), deviations.begin() + static_cast<long>(n));
    const std::vector<double> last(deviations.end() - static_cast<long>(n), deviations.end());
    s.Drift = percentile(last, 0.5) - percentile(first, 0.5);
    return s;
}

void printStats(const char* what, const TStats& s) {
    std::printf("%-34s n=%-7zu median %7.3f ms   p99 %7.3f ms   max %8.3f ms   drift %7.3f ms\n",
                what, s.Count, s.Median, s.P99, s.Max, s.Drift);
}

struct TExpected {
    int32_t Tick;
    uint32_t Message;
};

// The channel messages the stream plays, in the order it plays them: by tick, then track.
std::vector<TExpected> expectedMessages(const TMidiSeq& seq, int32_t endTick) {
    struct Keyed {
        int32_t tick;
        int track;
        int index;
        uint32_t message;
    };
    std::vector<Keyed> all;
    for (int t = 0; t < seq.TrackCount(); ++t) {
        const TTrack& track = seq.Track(t);
        for (int i = 0; i < track.Count(); ++i) {
            const TTrackEvent& e = *track[i];
            if (e.IsChannelMessage() && e.Time < endTick)
                all.push_back({e.Time, t, i, e.Packed() & 0xFFFFFF});
        }
    }
    std::stable_sort(all.begin(), all.end(), [](const Keyed& a, const Keyed& b) {
        return a.tick != b.tick ? a.tick < b.tick : a.track < b.track;
    });
    std::vector<TExpected> expected;
    for (const Keyed& k : all)
        expected.push_back({k.tick, k.message});
    return expected;
}

struct TCaptured {
    int64_t Us;
    uint32_t Message;
};

std::vector<TCaptured> readCapture(const std::string& path) {
    std::vector<TCaptured> captured;
    FILE* f = std::fopen(path.c_str(), "r");
    if (!f) return captured;
    char line[256];
    while (std::fgets(line, sizeof line, f)) {
        long long us;
        unsigned b[3] = {0, 0, 0};
        const int n = std::sscanf(line, "%lld %x %x %x", &us, &b[0], &b[1], &b[2]);
        if (n >= 2) captured.push_back({us, b[0] | (b[1] << 8) | (b[2] << 16)});
    }
    std::fclose(f);
    return captured;
}

// Deviations in ms of the captured messages from their ideal times (the first is the origin).
std::vector<double> deviations(const TMidiSeq& seq, const std::vector<TExpected>& expected,
                               const std::vector<TCaptured>& captured) {
    std::vector<double> result;
    if (expected.empty()) return result;
    size_t c = 0;
    // Set-up messages come first; the song starts with its first message.
    while (c < captured.size() && captured[c].Message != expected.front().Message)
        ++c;
    if (c == captured.size()) return result;
    const int64_t origin = captured[c].Us;
    const double idealOrigin = seq.SecondsAt(expected.front().Tick);
    for (size_t e = 0; e < expected.size() && c < captured.size(); ++e, ++c) {
        if (captured[c].Message != expected[e].Message) {
            std::fprintf(stderr, "message %zu differs from the song: %06x, expected %06x\n", e,
                         captured[c].Message, expected[e].Message);
            break;
        }
        const double ideal = (seq.SecondsAt(expected[e].Tick) - idealOrigin) * 1000;
        result.push_back(static_cast<double>(captured[c].Us - origin) / 1000 - ideal);
    }
    // Measured from the earliest: the constant offset of the stream's start is no error.
    if (!result.empty()) {
        const double earliest = *std::min_element(result.begin(), result.end());
        for (double& d : result)
            d -= earliest;
    }
    return result;
}

double threadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

double processCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// A play session whose one port is a capture device, with the song loaded.
std::unique_ptr<TPlaySession> captureSession(TSessionClock clock, const std::string& path,
                                             const std::vector<uint8_t>& song) {
    auto session = std::make_unique<TPlaySession>(
        clock, TPlaySession::Devices([path](const TMonotonicClock& time) {
            std::vector<std::unique_ptr<TMidiDevice>> devices;
            devices.push_back(std::make_unique<TCaptureDevice>(path, time));
            return devices;
        }));
    if (!session->Seq().LoadBytes(song)) throw std::runtime_error(session->Seq().LastLoadError);
    return session;
}

void realTime(const std::vector<uint8_t>& song, double seconds) {
    const std::string path =
        (std::filesystem::temp_directory_path() / "cadenzo-bench-rt.txt").string();
    std::remove(path.c_str());
    const auto session = captureSession(TSessionClock::RealTime, path, song);
    TTransport& transport = session->Transport();
    const TMidiSeq& seq = session->Seq();
    if (!session->Outputs().OpenAll()) throw std::runtime_error("cannot open the capture device");

    std::atomic<bool> stop{false};
    std::vector<double> reference;
    reference.reserve(static_cast<size_t>(std::min(seconds, 600.0) * 1000 + 10000));
    double referenceCpu = 0;
    std::thread referenceThread([&] {
        const double cpu0 = threadCpuSeconds();
        timespec next{};
        clock_gettime(CLOCK_MONOTONIC, &next);
        while (!stop) {
            next.tv_nsec += 1000000;
            if (next.tv_nsec >= 1000000000) {
                next.tv_nsec -= 1000000000;
                ++next.tv_sec;
            }
            clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, nullptr);
            timespec now{};
            clock_gettime(CLOCK_MONOTONIC, &now);
            reference.push_back(static_cast<double>(now.tv_sec - next.tv_sec) * 1000 +
                                static_cast<double>(now.tv_nsec - next.tv_nsec) / 1e6);
        }
        referenceCpu = threadCpuSeconds() - cpu0;
    });

    const double cpu0 = processCpuSeconds();
    const auto wall0 = std::chrono::steady_clock::now();
    transport.Play();
    const auto limit = wall0 + std::chrono::duration<double>(seconds);
    while (transport.PlayState() != psStopped && std::chrono::steady_clock::now() < limit)
        session->PumpWaiting(20);
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
    // Stopped early: compare what was surely sent by then; else the whole song.
    const int32_t endTick =
        transport.PlayState() == psStopped ? INT32_MAX : transport.LivePosition() - 960;
    transport.Shutdown();
    stop = true;
    referenceThread.join();
    const double cpu = processCpuSeconds() - cpu0 - referenceCpu;

    const auto expected = expectedMessages(seq, endTick);
    const auto dev = deviations(seq, expected, readCapture(path));
    std::printf("real time: %.1f s played, %zu of %zu messages compared\n", wall, dev.size(),
                expected.size());
    printStats("  player (deviation from ideal)", statsOf(dev));
    printStats("  reference (1 ms sleeps, lateness)", statsOf(reference));
    const TStats p = statsOf(dev), r = statsOf(reference);
    std::printf(
        "  the player less the reference: median %+.3f ms (target <= +0.15), 99th percentile "
        "%+.3f ms (target <= +0.25); drift %.3f ms (target <= 1)\n",
        p.Median - r.Median, p.P99 - r.P99, p.Drift);
    std::printf("  CPU while playing: %.2f %% of one core (target < 1)\n", 100 * cpu / wall);
    std::remove(path.c_str());
}

void simulated(const std::vector<uint8_t>& song) {
    const std::string path =
        (std::filesystem::temp_directory_path() / "cadenzo-bench-sim.txt").string();
    std::remove(path.c_str());
    const auto session = captureSession(TSessionClock::Simulated, path, song);
    TTransport& transport = session->Transport();
    const TMidiSeq& seq = session->Seq();
    const auto wall0 = std::chrono::steady_clock::now();
    transport.Play();
    session->Driver().RunUntilStopped(3600000);
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
    transport.Shutdown();
    const auto expected = expectedMessages(seq, INT32_MAX);
    const auto dev = deviations(seq, expected, readCapture(path));
    std::printf("simulated clock: %zu of %zu messages, %.2f s of work for %.0f s of song\n",
                dev.size(), expected.size(), wall, seq.SecondsAt(seq.EndOfSong()));
    printStats("  player (deviation from ideal)", statsOf(dev));
    std::printf("  every message within %.3f us of its ideal time (target: under 1 us)\n",
                statsOf(dev).Max * 1000);
    std::remove(path.c_str());
}

void render() {
    const std::vector<uint8_t> song = makeSong(92);  // about three minutes
    TFluidSynthDevice synth(TFluidSynthDevice::DefaultSoundFont, false, 44100);
    std::string error;
    if (!synth.Open(error)) throw std::runtime_error(error);
    TSongRenderer renderer(song, synth);
    const auto wall0 = std::chrono::steady_clock::now();
    const int64_t frames = renderer.Render([](std::span<const float>) {}, TRenderOptions{});
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
    const double seconds = static_cast<double>(frames) / synth.SampleRate();
    std::printf("render: %.1f s of audio at %d Hz in %.2f s: %.1f times real time (target >= 20)\n",
                seconds, synth.SampleRate(), wall, seconds / wall);
}

// One program run to its end, its output thrown away: wall time, CPU time and peak memory.
struct TChildRun {
    bool Ran = false;
    int Status = -1;
    double Wall = 0, Cpu = 0;
    double PeakMB = 0;
};

TChildRun runChild(const std::vector<std::string>& arguments) {
    std::vector<char*> argv;
    for (const std::string& a : arguments)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    TChildRun run;
    const auto wall0 = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return run;
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid) return run;
    run.Ran = true;
    run.Wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
    run.Cpu = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
              static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    run.PeakMB = static_cast<double>(usage.ru_maxrss) / 1024;  // kilobytes on Linux
    run.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// Seconds of sound in a file, as libsndfile reads its header; 0 when it cannot.
double soundSeconds(const std::string& path) {
    SF_INFO info{};
    SNDFILE* sound = sf_open(path.c_str(), SFM_READ, &info);
    if (sound == nullptr) return 0;
    sf_close(sound);
    return info.samplerate > 0 ? static_cast<double>(info.frames) / info.samplerate : 0;
}

void renderFiles(const std::string& cli) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                      ("cadenzo-bench-render-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const std::string soundFont = TFluidSynthDevice::DefaultSoundFont;
    std::printf("render to a file (%s, 44.1 kHz, SoundFont %s):\n", cli.c_str(), soundFont.c_str());
    // A measure of the generated song lasts 2.09 s on average.
    const struct {
        const char* name;
        int measures;
    } songs[] = {{"1-minute", 29}, {"25-minute", 718}};
    // Each format's extension, and fluidsynth's name for its file type (it takes ".ogg" for WAV).
    const struct {
        const char* extension;
        const char* fluidType;
    } formats[] = {{"wav", "wav"}, {"flac", "flac"}, {"ogg", "oga"}};
    double peaks[std::size(formats)][std::size(songs)] = {};
    for (size_t i = 0; i < std::size(songs); ++i) {
        const std::vector<uint8_t> bytes = makeSong(songs[i].measures);
        TMidiSeq seq;
        seq.LoadBytes(bytes);
        const std::string song = (dir / (std::string(songs[i].name) + ".mid")).string();
        WriteFileAtomically(song, bytes);
        std::printf("  %s song (%.0f s):\n", songs[i].name, seq.SecondsAt(seq.EndOfSong()));
        for (size_t f = 0; f < std::size(formats); ++f) {
            const char* extension = formats[f].extension;
            const std::string ours = (dir / (std::string("ours.") + extension)).string(),
                              theirs = (dir / (std::string("theirs.") + extension)).string();
            const TChildRun run = runChild({cli, "render", song, ours, "--soundfont", soundFont});
            if (!run.Ran || run.Status != 0) throw std::runtime_error(cli + " render failed");
            const double audio = soundSeconds(ours);
            peaks[f][i] = run.PeakMB;
            std::printf(
                "    %-4s cadenzo-cli   %7.1f s of audio in %6.2f s (CPU %6.2f s), %5.1f x real "
                "time by CPU; peak memory %6.1f MB; %7.1f MB\n",
                extension, audio, run.Wall, run.Cpu, audio / run.Cpu, run.PeakMB,
                static_cast<double>(std::filesystem::file_size(ours)) / 1e6);
            const TChildRun reference =
                runChild({"fluidsynth", "-n", "-i", "-q", "-F", theirs, "-T", formats[f].fluidType,
                          "-r", "44100", soundFont, song});
            const double theirAudio = soundSeconds(theirs);
            if (reference.Ran && reference.Status == 0 && theirAudio > 0) {
                std::printf(
                    "    %-4s fluidsynth -F %7.1f s of audio in %6.2f s (CPU %6.2f s), %5.1f x "
                    "real time by CPU; peak memory %6.1f MB; %7.1f MB\n",
                    "", theirAudio, reference.Wall, reference.Cpu, theirAudio / reference.Cpu,
                    reference.PeakMB,
                    static_cast<double>(std::filesystem::file_size(theirs)) / 1e6);
                std::printf(
                    "    %-4s speed against fluidsynth -F (audio per CPU second): %.2f "
                    "(target >= 1)\n",
                    "", (audio / run.Cpu) / (theirAudio / reference.Cpu));
            } else {
                std::printf("    %-4s (fluidsynth could not write this file: no comparison)\n", "");
            }
            std::filesystem::remove(ours);
            std::filesystem::remove(theirs);
        }
    }
    for (size_t f = 0; f < std::size(formats); ++f)
        std::printf(
            "  %-4s peak memory of the 25-minute render less that of the 1-minute one: %.1f MB "
            "(target: a few MB)\n",
            formats[f].extension, peaks[f][1] - peaks[f][0]);
    std::filesystem::remove_all(dir);
}

}  // namespace

int main(int argc, char** argv) {
    double seconds = 1e9;
    bool doRealTime = true, doRender = true, doRenderFiles = true;
    std::string cli = CADENZO_CLI_PATH;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--seconds") && i + 1 < argc) seconds = std::atof(argv[++i]);
        if (!std::strcmp(argv[i], "--skip-realtime")) doRealTime = false;
        if (!std::strcmp(argv[i], "--skip-render")) doRender = false;
        if (!std::strcmp(argv[i], "--skip-render-files")) doRenderFiles = false;
        if (!std::strcmp(argv[i], "--cli") && i + 1 < argc) cli = argv[++i];
    }
    try {
        const std::vector<uint8_t> song = makeSong(160);
        simulated(song);
        if (doRealTime) realTime(song, seconds);
        if (doRender) render();
        if (doRenderFiles) renderFiles(cli);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "playback_bench: %s\n", e.what());
        return 1;
    }
    return 0;
}
