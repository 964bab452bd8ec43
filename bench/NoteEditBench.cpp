// The note and controller editors' edits on a track of one million events (notes with their
// note-offs, and a volume and a pitch-bend row between them, 480 ticks a quarter):
//
//   BM_DragStep/notes:N       one step of a drag of N notes (begun once, outside the timing)
//   BM_BeginDrag/notes:N      beginning a drag of N notes and ending it
//   BM_MoveNotesAlone/notes:N a move of N notes as a command of its own (keyboard transpose)
//   BM_ThinRow                thinning the volume row (62.5 ms apart) with a 100 ms threshold
//                             (the track loaded anew each time, untimed)
//   BM_DrawLine               a ramp of one bar on the volume row, as one command
//
// See bench/README.md.

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "core/MidiFile.h"
#include "seq/MidiSeq.h"

namespace {

using namespace cadenzo;

constexpr int kEvents = 1'000'000;
constexpr uint16_t kDivision = 480;

// A song of one track: every 60 ticks a note of 50 ticks, a volume and a pitch bend.
const std::vector<uint8_t>& songBytes() {
    static const std::vector<uint8_t> bytes = [] {
        TMidiFile file;
        file.Division = kDivision;
        file.Tracks.push_back(std::make_unique<TCountedEventList>());
        auto& track = *file.Tracks.emplace_back(std::make_unique<TCountedEventList>());
        for (int i = 0; track.Count() < kEvents - 3; ++i) {
            const int32_t at = i * 60;
            const int key = 36 + (i * 7) % 48;
            track.Append(TTrackEvent::Create(at, 0x90, static_cast<uint8_t>(key), 100).release());
            track.Append(TTrackEvent::Create(at + 10, 0xB0, 7, static_cast<uint8_t>(64 + (i % 40)))
                             .release());
            track.Append(
                TTrackEvent::Create(at + 20, 0xE0, 0, static_cast<uint8_t>(i % 128)).release());
            track.Append(
                TTrackEvent::Create(at + 50, 0x80, static_cast<uint8_t>(key), 64).release());
        }
        return file.Write();
    }();
    return bytes;
}

std::unique_ptr<TMidiSeq> loadSong() {
    auto seq = std::make_unique<TMidiSeq>();
    seq->LoadBytes(songBytes());
    seq->UserViewMode = vmNotes;
    seq->SetViewMode(vmNotes);
    return seq;
}

// n note-ons from the middle of the track.
std::vector<TTrackEvent*> middleNotes(const TTrack& track, int n) {
    std::vector<TTrackEvent*> notes;
    for (int i = track.Count() / 2; i < track.Count() && static_cast<int>(notes.size()) < n; ++i)
        if (track[i]->IsNoteOn()) notes.push_back(track[i]);
    return notes;
}

void BM_DragStep(benchmark::State& state) {
    auto seq = loadSong();
    TTrack& track = seq->Track(1);
    const auto notes = middleNotes(track, static_cast<int>(state.range(0)));
    TCommandHold drag = seq->BeginEventChange(track, ukNoteMove, notes, true);
    int step = 0;
    for (auto _ : state) {
        // Up and right, then back: the notes stay where a drag would take them.
        const int sign = (step++ % 2) ? -1 : 1;
        benchmark::DoNotOptimize(seq->MoveNotes(track, notes, sign, sign * 30));
    }
    drag.Release();
    state.counters["events"] = track.Count();
}
BENCHMARK(BM_DragStep)->ArgName("notes")->Arg(1)->Arg(100)->Unit(benchmark::kMillisecond);

void BM_BeginDrag(benchmark::State& state) {
    auto seq = loadSong();
    TTrack& track = seq->Track(1);
    const auto notes = middleNotes(track, static_cast<int>(state.range(0)));
    for (auto _ : state) {
        TCommandHold drag = seq->BeginEventChange(track, ukNoteMove, notes, true);
        drag.Release();
    }
}
BENCHMARK(BM_BeginDrag)->ArgName("notes")->Arg(1)->Arg(100)->Unit(benchmark::kMillisecond);

void BM_MoveNotesAlone(benchmark::State& state) {
    auto seq = loadSong();
    TTrack& track = seq->Track(1);
    const auto notes = middleNotes(track, static_cast<int>(state.range(0)));
    int step = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(seq->MoveNotes(track, notes, (step++ % 2) ? -1 : 1, 0));
}
BENCHMARK(BM_MoveNotesAlone)->ArgName("notes")->Arg(1)->Arg(100)->Unit(benchmark::kMillisecond);

void BM_ThinRow(benchmark::State& state) {
    int removed = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto seq = loadSong();
        state.ResumeTiming();
        removed = seq->ThinRow(seq->Track(1), 7, 100);
        state.PauseTiming();
        seq.reset();
        state.ResumeTiming();
    }
    state.counters["removed"] = removed;
}
BENCHMARK(BM_ThinRow)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_DrawLine(benchmark::State& state) {
    auto seq = loadSong();
    TTrack& track = seq->Track(1);
    const int32_t middle = track[track.Count() / 2]->Time;
    int drawn = 0;
    for (auto _ : state) {
        drawn = seq->DrawControlLine(track, 7, middle, 0, middle + 4 * kDivision, 127, 60);
        state.PauseTiming();
        seq->Undo();
        state.ResumeTiming();
    }
    state.counters["drawn"] = drawn;
}
BENCHMARK(BM_DrawLine)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
