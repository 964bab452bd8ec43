// Standard MIDI File throughput and the heap cost of held events.
//
//   BM_ReadCorpus / BM_WriteCorpus        the largest file of <corpus>/valid
//   BM_ReadGenerated / BM_WriteGenerated  a generated file of exactly one million events
//   BM_HeapPerEvent/mixed                 heap held per event after reading the generated file
//   BM_HeapPerEvent/channel_only          the same for a file of channel messages only
//   BM_LoadSequence, BM_SaveSequence, BM_SetDivision /many_tracks/tracks:N
//                                         songs of N small tracks, up to the 65535 a file holds
//
// Reading runs TMidiFile::Read on bytes already in memory; freeing the lists afterwards is not
// timed. Writing runs TMidiFile::Write on a file read from those bytes. Rates are per second of
// the benchmark thread's CPU time. See bench/README.md.

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bench/CorpusFiles.h"
#include "core/EventArena.h"
#include "core/EventList.h"
#include "core/FileIO.h"
#include "core/MidiFile.h"
#include "core/TrackEvent.h"
#include "seq/MidiSeq.h"

namespace {

using namespace cadenzo;
using cadenzo::bench::CorpusValidFolder;
using cadenzo::bench::LargestMidiFile;
namespace fs = std::filesystem;

constexpr int kGeneratedEvents = 1'000'000;
constexpr int kGeneratedTracks = 16;
constexpr uint16_t kDivision = 480;
constexpr int32_t kBar = 4 * kDivision;
constexpr int kSongBars = 2900;

int64_t EventCount(const TMidiFile& file) {
    int64_t n = 0;
    for (const auto& track : file.Tracks)
        n += track->Count();
    return n;
}

int64_t ChannelEventCount(const TMidiFile& file) {
    int64_t n = 0;
    for (const auto& track : file.Tracks)
        for (const TTrackEvent* e : *track)
            n += e->IsChannelMessage() ? 1 : 0;
    return n;
}

// Bytes of heap in use: small chunks of every arena plus the mmapped large blocks, chunk
// headers included; less the event blocks kept for reuse, which hold no events.
int64_t HeapInUse() {
    const struct mallinfo2 info = mallinfo2();
    return static_cast<int64_t>(info.uordblks + info.hblkhd) -
           static_cast<int64_t>(TEventArena::ReservedBytes());
}

// --- the generated song ---------------------------------------------------------------------

// splitmix64: the same song on every run and machine.
class TRandom {
public:
    explicit TRandom(uint64_t start) : state_(start) {}
    uint64_t Next() {
        uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // 0..n-1
    int Below(int n) { return static_cast<int>(Next() % static_cast<uint64_t>(n)); }
    int Between(int lo, int hi) { return lo + Below(hi - lo + 1); }

private:
    uint64_t state_;
};

// Collects a track's events in any order (note-offs are added with their note-ons) and hands
// them over in time order, ending with end of track.
class TTrackBuilder {
public:
    int Count() const { return static_cast<int>(events_.size()) + 1; }  // with end of track

    void Add(std::unique_ptr<TTrackEvent> event) {
        events_.push_back({event->Time, static_cast<uint32_t>(events_.size()), std::move(event)});
    }
    void Channel(int32_t time, uint8_t status, uint8_t data1, uint8_t data2) {
        Add(TTrackEvent::Create(time, status, data1, data2));
    }
    void Text(int32_t time, uint8_t type, std::string text) {
        Add(std::make_unique<TStringEvent>(type, std::move(text), time));
    }
    void Meta(int32_t time, uint8_t type, std::vector<uint8_t> data) {
        auto meta = std::make_unique<TMetaEvent>(type, time);
        meta->SetFileData(data);
        Add(std::move(meta));
    }
    void Tempo(int32_t time, uint32_t microsecondsPerQuarter) {
        auto tempo = std::make_unique<TTempoEvent>();
        tempo->Time = time;
        tempo->SetMicrosecondsPerQuarter(microsecondsPerQuarter);
        Add(std::move(tempo));
    }
    void TimeSignature(int32_t time, int numerator, int denominator) {
        auto signature = std::make_unique<TMetroEvent>();
        signature->Time = time;
        signature->SetNumerator(numerator);
        signature->SetDenominator(denominator);
        Add(std::move(signature));
    }
    void SysEx(int32_t time, std::vector<uint8_t> bytes) {
        Add(std::make_unique<TSysExEvent>(bytes, time));
    }

    std::unique_ptr<TCountedEventList> Finish() {
        std::stable_sort(events_.begin(), events_.end(), [](const auto& a, const auto& b) {
            return a.Time != b.Time ? a.Time < b.Time : a.Order < b.Order;
        });
        auto list = std::make_unique<TCountedEventList>();
        list->Reserve(Count());
        int32_t end = 0;
        for (auto& p : events_) {
            end = p.Time;
            list->Append(p.Event.release());
        }
        list->Append(new TMetaEvent(mtEndOfTrack, end));
        events_.clear();
        return list;
    }

private:
    struct TPending {
        int32_t Time;
        uint32_t Order;
        std::unique_ptr<TTrackEvent> Event;
    };
    std::vector<TPending> events_;
};

// Tempo map, signatures, markers and system-exclusive set-up data over the whole song.
std::unique_ptr<TCountedEventList> ConductorTrack(TRandom& random) {
    TTrackBuilder t;
    t.Text(0, mtTrackName, "Conductor");
    t.Text(0, mtCopyright, "Generated for the benchmarks");
    t.SysEx(0, {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7});
    t.SysEx(kDivision / 4, {0xF0, 0x43, 0x10, 0x4C, 0x00, 0x00, 0x7E, 0x00, 0xF7});
    t.Meta(0, mtKeySignature, {0x00, 0x00});
    t.TimeSignature(0, 4, 4);
    for (int bar = 0; bar < kSongBars; ++bar) {
        const int32_t at = bar * kBar;
        t.Tempo(at, static_cast<uint32_t>(random.Between(400000, 650000)));
        if (bar % 16 == 0) t.Text(at, mtMarker, "Section " + std::to_string(bar / 16 + 1));
        if (bar % 64 == 32) {
            t.TimeSignature(at, 3, 4);
            t.Meta(at, mtKeySignature, {static_cast<uint8_t>(random.Between(0, 4)), 0x00});
        }
        if (bar % 64 == 40) t.TimeSignature(at, 4, 4);
        if (bar % 200 == 100) {
            // XG reverb and chorus type changes.
            t.SysEx(at, {0xF0, 0x43, 0x10, 0x4C, 0x02, 0x01, 0x00,
                         static_cast<uint8_t>(random.Between(1, 4)), 0xF7});
            t.SysEx(at, {0xF0, 0x43, 0x10, 0x4C, 0x02, 0x01, 0x20,
                         static_cast<uint8_t>(random.Between(0x41, 0x44)), 0xF7});
        }
    }
    return t.Finish();
}

// One instrument part of exactly count events on channel (0-based). Notes are on/off pairs;
// half of the parts end notes with 8n, the others with 9n velocity 0 (running status).
std::unique_ptr<TCountedEventList> PartTrack(TRandom& random, int channel, int count,
                                             bool withMeta) {
    TTrackBuilder t;
    const auto ch = static_cast<uint8_t>(channel);
    const bool drums = channel == 9;
    const bool velocityZeroOff = channel % 2 == 1;
    if (withMeta) t.Text(0, mtTrackName, "Part " + std::to_string(channel + 1));
    t.Channel(0, 0xB0 | ch, 0, 0);                                         // bank select
    t.Channel(0, 0xC0 | ch, static_cast<uint8_t>(random.Below(128)), 0);   // program
    t.Channel(0, 0xB0 | ch, 7, 100);                                       // volume
    t.Channel(0, 0xB0 | ch, 10, static_cast<uint8_t>(random.Below(128)));  // pan
    t.Channel(0, 0xB0 | ch, 91, 40);                                       // reverb send
    if (withMeta) {
        // A part parameter change for this channel.
        t.SysEx(kDivision / 2, {0xF0, 0x43, 0x10, 0x4C, 0x08, ch, 0x07, 0x00, 0xF7});
    }

    // Density chosen so that the parts end near the conductor's last bar.
    int32_t time = kBar;
    int bend = 0x2000;
    bool sustain = false;
    int expression = 100;
    while (t.Count() < count) {
        const int left = count - t.Count();
        static constexpr int32_t steps[] = {0, 0, 0, 60, 120, 120, 120, 120, 240, 240, 480};
        time += steps[random.Below(static_cast<int>(std::size(steps)))];
        const int roll = random.Below(1000);
        if (roll < 640 && left >= 2) {
            const auto key =
                static_cast<uint8_t>(drums ? random.Between(35, 59) : random.Between(36, 96));
            const auto velocity = static_cast<uint8_t>(random.Between(30, 127));
            const int32_t length = drums ? 60 : 30 * random.Between(1, 32);
            t.Channel(time, 0x90 | ch, key, velocity);
            if (velocityZeroOff)
                t.Channel(time + length, 0x90 | ch, key, 0);
            else
                t.Channel(time + length, 0x80 | ch, key, static_cast<uint8_t>(random.Below(128)));
        } else if (roll < 800) {
            switch (random.Below(4)) {
                case 0:
                    t.Channel(time, 0xB0 | ch, 1, static_cast<uint8_t>(random.Below(128)));
                    break;
                case 1:
                    expression = std::clamp(expression + random.Between(-8, 8), 0, 127);
                    t.Channel(time, 0xB0 | ch, 11, static_cast<uint8_t>(expression));
                    break;
                case 2:
                    sustain = !sustain;
                    t.Channel(time, 0xB0 | ch, 64, sustain ? 127 : 0);
                    break;
                default:
                    t.Channel(time, 0xB0 | ch, 7, static_cast<uint8_t>(random.Between(80, 110)));
                    break;
            }
        } else if (roll < 940) {
            bend = std::clamp(bend + random.Between(-600, 600), 0, 0x3FFF);
            t.Channel(time, 0xE0 | ch, static_cast<uint8_t>(bend & 0x7F),
                      static_cast<uint8_t>(bend >> 7));
        } else if (roll < 960) {
            t.Channel(time, 0xC0 | ch, static_cast<uint8_t>(random.Below(128)), 0);
        } else if (roll < 980) {
            t.Channel(time, 0xD0 | ch, static_cast<uint8_t>(random.Below(128)), 0);
        } else if (roll < 998 || !withMeta) {
            t.Channel(time, 0xA0 | ch, static_cast<uint8_t>(random.Between(36, 96)),
                      static_cast<uint8_t>(random.Below(128)));
        } else {
            t.Text(time, channel == 0 ? mtLyric : mtCuePoint, "cue " + std::to_string(time));
        }
    }
    return t.Finish();
}

// Sixteen tracks (or as many as asked), exactly kGeneratedEvents events in all. mixed: a
// conductor track with tempo map, signatures, markers and system exclusive, and text events in
// the parts; otherwise parts of channel messages only, each closed by its end-of-track event.
TMidiFile GenerateSong(bool mixed, int tracks = kGeneratedTracks) {
    TRandom random(mixed ? 0x5EED0001 : 0x5EED0002);
    TMidiFile file;
    file.Format = 1;
    file.Division = kDivision;
    int remaining = kGeneratedEvents;
    if (mixed) {
        file.Tracks.push_back(ConductorTrack(random));
        remaining -= file.Tracks.back()->Count();
    }
    const int parts = tracks - static_cast<int>(file.Tracks.size());
    for (int i = 0; i < parts; ++i) {
        const int count = remaining / (parts - i);
        file.Tracks.push_back(PartTrack(random, i % 16, count, mixed));
        remaining -= count;
    }
    return file;
}

// The bytes of a generated song as our writer produces them.
const std::vector<uint8_t>& GeneratedBytes(bool mixed) {
    static std::optional<std::vector<uint8_t>> bytes[2];
    auto& slot = bytes[mixed ? 1 : 0];
    if (!slot) slot = GenerateSong(mixed).Write();
    return *slot;
}

// The mixed song spread over 100 tracks (a conductor and 99 parts, one channel each, cycling).
const std::vector<uint8_t>& HundredTrackBytes() {
    static const std::vector<uint8_t> bytes = GenerateSong(true, 100).Write();
    return bytes;
}

// A song of many small tracks (the most a file can hold is 65535): each track has a name, a
// program change, a volume and two notes, all on the first channel, so that the tracks that
// share a port and channel (which the classification and the setups compare with each other)
// are as many as there can be. The first is the conductor track, with a tempo and a time
// signature.
std::vector<uint8_t> ManyTrackBytes(int tracks) {
    auto bigEndian = [](std::vector<uint8_t>& out, uint32_t value, int bytes) {
        for (int shift = 8 * (bytes - 1); shift >= 0; shift -= 8)
            out.push_back(static_cast<uint8_t>(value >> shift));
    };
    std::vector<uint8_t> bytes = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1};
    bigEndian(bytes, static_cast<uint32_t>(tracks), 2);
    bigEndian(bytes, kDivision, 2);
    for (int i = 0; i < tracks; ++i) {
        std::vector<uint8_t> chunk;
        if (i == 0) {
            chunk = {0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20,  // 120 beats per minute
                     0x00, 0xFF, 0x58, 0x04, 0x04, 0x02, 0x18, 0x08};
        } else {
            const uint8_t channel = 0;
            const std::string name = "Track " + std::to_string(i);
            chunk = {0x00, 0xFF, 0x03, static_cast<uint8_t>(name.size())};
            chunk.insert(chunk.end(), name.begin(), name.end());
            chunk.insert(chunk.end(), {0x00,
                                       uint8_t(0xC0 | channel),
                                       uint8_t(i % 128),  //
                                       0x00,
                                       uint8_t(0xB0 | channel),
                                       0x07,
                                       100,  //
                                       0x83,
                                       0x60,
                                       uint8_t(0x90 | channel),
                                       60,
                                       90,  // at 480
                                       0x83,
                                       0x60,
                                       64,
                                       90,  // at 960
                                       0x83,
                                       0x60,
                                       uint8_t(0x80 | channel),
                                       60,
                                       0,  // at 1440
                                       0x00,
                                       64,
                                       0});
        }
        chunk.insert(chunk.end(), {0x00, 0xFF, 0x2F, 0x00});
        bytes.insert(bytes.end(), {'M', 'T', 'r', 'k'});
        bigEndian(bytes, static_cast<uint32_t>(chunk.size()), 4);
        bytes.insert(bytes.end(), chunk.begin(), chunk.end());
    }
    return bytes;
}

// --- the corpus file ------------------------------------------------------------------------

fs::path gCorpusFile;

const std::vector<uint8_t>& CorpusBytes() {
    static const std::vector<uint8_t> bytes = ReadWholeFile(gCorpusFile.string());
    return bytes;
}

// --- benchmarks -----------------------------------------------------------------------------

void SetEventRate(benchmark::State& state, int64_t events, size_t bytes) {
    state.counters["events"] = static_cast<double>(events);
    state.counters["events/s"] =
        benchmark::Counter(static_cast<double>(events) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate);
    state.SetBytesProcessed(static_cast<int64_t>(bytes) * state.iterations());
}

void RunRead(benchmark::State& state, const std::vector<uint8_t>& bytes) {
    int64_t events = 0;
    for (auto _ : state) {
        TMidiFile file = TMidiFile::Read(bytes);
        benchmark::DoNotOptimize(file.Tracks.data());
        benchmark::ClobberMemory();
        state.PauseTiming();
        events = EventCount(file);
        file.Tracks.clear();  // freeing is not part of reading
        state.ResumeTiming();
    }
    SetEventRate(state, events, bytes.size());
}

void RunWrite(benchmark::State& state, const std::vector<uint8_t>& bytes) {
    const TMidiFile file = TMidiFile::Read(bytes);
    const int64_t events = EventCount(file);
    size_t written = 0;
    for (auto _ : state) {
        std::vector<uint8_t> out = file.Write();
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
        written = out.size();
    }
    if (written != bytes.size())
        state.SkipWithError("the written file differs in size from the file read");
    SetEventRate(state, events, written);
}

void BM_ReadCorpus(benchmark::State& state) {
    state.SetLabel(gCorpusFile.filename().string());
    RunRead(state, CorpusBytes());
}

void BM_WriteCorpus(benchmark::State& state) {
    state.SetLabel(gCorpusFile.filename().string());
    RunWrite(state, CorpusBytes());
}

void BM_ReadGenerated(benchmark::State& state) {
    RunRead(state, GeneratedBytes(true));
}

void BM_WriteGenerated(benchmark::State& state) {
    RunWrite(state, GeneratedBytes(true));
}

// Loading into the sequence: the chunks read into tracks with their summaries, the reference
// tracks rebuilt and the tracks classified. Creating and freeing the sequence is not timed.
void RunLoadSequence(benchmark::State& state, const std::vector<uint8_t>& bytes) {
    int64_t events = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto seq = std::make_unique<TMidiSeq>();
        state.ResumeTiming();
        if (!seq->LoadBytes(bytes)) state.SkipWithError(seq->LastLoadError.c_str());
        benchmark::ClobberMemory();
        state.PauseTiming();
        events = 0;
        for (int i = 0; i < seq->TrackCount(); ++i)
            events += seq->Track(i).Count();
        seq.reset();
        state.ResumeTiming();
    }
    SetEventRate(state, events, bytes.size());
}

void RunSaveSequence(benchmark::State& state, const std::vector<uint8_t>& bytes) {
    TMidiSeq seq;
    seq.LoadBytes(bytes);
    int64_t events = 0;
    for (int i = 0; i < seq.TrackCount(); ++i)
        events += seq.Track(i).Count();
    size_t written = 0;
    for (auto _ : state) {
        std::vector<uint8_t> out = seq.SaveBytes();
        benchmark::DoNotOptimize(out.data());
        written = out.size();
    }
    SetEventRate(state, events, written);
}

// An operation on a song straight after it was loaded, as the command line and a first save
// in the window meet it: saving, or setting a new division (every event of every track
// rescaled, tempo and meter rebuilt). Loading the song before each run is not timed.
void RunAfterLoading(benchmark::State& state, const std::vector<uint8_t>& bytes,
                     void (*operation)(TMidiSeq&)) {
    for (auto _ : state) {
        state.PauseTiming();
        auto seq = std::make_unique<TMidiSeq>();
        if (!seq->LoadBytes(bytes)) state.SkipWithError(seq->LastLoadError.c_str());
        state.ResumeTiming();
        operation(*seq);
        benchmark::ClobberMemory();
        state.PauseTiming();
        seq.reset();
        state.ResumeTiming();
    }
}

// Heap held by the lists of a read file, per event: event objects, their list slots (vector
// capacity included), list objects, allocator headers. Also the part that the event objects
// alone take, from allocating as many bare channel events.
void BM_HeapPerEvent(benchmark::State& state, bool mixed) {
    const std::vector<uint8_t>& bytes = GeneratedBytes(mixed);
    double perEvent = 0, perEventObject = 0;
    int64_t events = 0, channelEvents = 0;
    for (auto _ : state) {
        const int64_t before = HeapInUse();
        const TMidiFile file = TMidiFile::Read(bytes);
        const int64_t held = HeapInUse() - before;
        events = EventCount(file);
        channelEvents = ChannelEventCount(file);
        perEvent = static_cast<double>(held) / static_cast<double>(events);

        std::vector<std::unique_ptr<TTrackEvent>> bare;
        bare.reserve(static_cast<size_t>(channelEvents));
        const int64_t beforeBare = HeapInUse();
        for (int64_t i = 0; i < channelEvents; ++i)
            bare.push_back(TTrackEvent::Create(0, 0x90, 60, 100));
        perEventObject =
            static_cast<double>(HeapInUse() - beforeBare) / static_cast<double>(channelEvents);
        benchmark::DoNotOptimize(bare.data());
    }
    state.counters["events"] = static_cast<double>(events);
    state.counters["channel_events"] = static_cast<double>(channelEvents);
    state.counters[mixed ? "heap_B/event" : "heap_B/channel_event"] = perEvent;
    state.counters["event_object_B"] = perEventObject;
    state.counters["sizeof_TTrackEvent"] = static_cast<double>(sizeof(TTrackEvent));
}

void RegisterAll() {
    gCorpusFile = LargestMidiFile(CorpusValidFolder());
    if (gCorpusFile.empty()) {
        std::fprintf(stderr,
                     "Note: no MIDI files in %s (set CADENZO_CORPUS_DIR to the corpus folder); "
                     "skipping BM_ReadCorpus and BM_WriteCorpus.\n",
                     CorpusValidFolder().string().c_str());
    } else {
        benchmark::RegisterBenchmark("BM_ReadCorpus", BM_ReadCorpus)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("BM_WriteCorpus", BM_WriteCorpus)
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::RegisterBenchmark("BM_ReadGenerated", BM_ReadGenerated)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_WriteGenerated", BM_WriteGenerated)
        ->Unit(benchmark::kMillisecond);
    if (!gCorpusFile.empty()) {
        benchmark::RegisterBenchmark("BM_LoadSequence/corpus", [](benchmark::State& state) {
            RunLoadSequence(state, CorpusBytes());
        })->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("BM_SaveSequence/corpus", [](benchmark::State& state) {
            RunSaveSequence(state, CorpusBytes());
        })->Unit(benchmark::kMillisecond);
    }
    benchmark::RegisterBenchmark("BM_ReadPlain/100_tracks", [](benchmark::State& state) {
        RunRead(state, HundredTrackBytes());
    })->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_LoadSequence/100_tracks", [](benchmark::State& state) {
        RunLoadSequence(state, HundredTrackBytes());
    })->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_WritePlain/100_tracks", [](benchmark::State& state) {
        RunWrite(state, HundredTrackBytes());
    })->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_SaveSequence/100_tracks", [](benchmark::State& state) {
        RunSaveSequence(state, HundredTrackBytes());
    })->Unit(benchmark::kMillisecond);
    // Songs of 1024, 8192 and 65535 tracks: the time should grow with the number of tracks,
    // not with its square.
    const auto manyTracks = [](const char* name, auto run) {
        benchmark::RegisterBenchmark(name,
                                     [run](benchmark::State& state) {
                                         run(state,
                                             ManyTrackBytes(static_cast<int>(state.range(0))));
                                     })
            ->ArgName("tracks")
            ->Arg(1024)
            ->Arg(8192)
            ->Arg(65535)
            ->Unit(benchmark::kMillisecond);
    };
    manyTracks("BM_LoadSequence/many_tracks", RunLoadSequence);
    manyTracks("BM_SaveSequence/many_tracks", [](benchmark::State& state, const auto& bytes) {
        RunAfterLoading(state, bytes,
                        [](TMidiSeq& seq) { benchmark::DoNotOptimize(seq.SaveBytes().data()); });
    });
    manyTracks("BM_SetDivision/many_tracks", [](benchmark::State& state, const auto& bytes) {
        RunAfterLoading(state, bytes, [](TMidiSeq& seq) { seq.SetDivision(kDivision * 2); });
    });
    benchmark::RegisterBenchmark("BM_HeapPerEvent/mixed", BM_HeapPerEvent, true)
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_HeapPerEvent/channel_only", BM_HeapPerEvent, false)
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    try {
        RegisterAll();
        benchmark::RunSpecifiedBenchmarks();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "midi_file_bench: %s\n", e.what());
        return 1;
    }
    benchmark::Shutdown();
    return 0;
}
