// The XG parameter memory on the largest XG song of the corpus: loading it from the song,
// writing it back as leaving an XG editor does, and the event list's description column of
// that song (where every XG message is described through the XG tables).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "bench/CorpusFiles.h"
#include "core/TrackEvent.h"
#include "seq/MidiSeq.h"
#include "seq/XGSong.h"
#include "xg/XGDescriber.h"
#include "xg/XGMemory.h"

namespace cadenzo {
namespace {

// The largest song of <corpus>/xg_gs whose port 0 holds XG parameters.
const std::string& largestXGSong() {
    static const std::string path = [] {
        const auto folder = bench::CorpusValidFolder().parent_path() / "xg_gs";
        std::string best;
        std::uintmax_t bestSize = 0;
        std::error_code error;
        if (!std::filesystem::is_directory(folder, error)) return best;
        for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
            const auto size = entry.file_size(error);
            if (error || size <= bestSize) continue;
            TMidiSeq seq;
            if (!seq.LoadFile(entry.path().string())) continue;
            TXGMemory xg;
            LoadXGFromSong(seq, xg);
            if (xg.ChangedParameters().empty()) continue;
            best = entry.path().string();
            bestSize = size;
        }
        return best;
    }();
    return path;
}

const TMidiEnvironment& describing() {
    static const TXGDescriber texts;
    static const TMidiEnvironment env = [] {
        TMidiEnvironment e;
        e.SysExTexts = &texts;
        return e;
    }();
    return env;
}

const TXGCapabilities capabilities{32, 2, 4, 2, 3};

void BM_XGLoadFromSong(benchmark::State& state) {
    TMidiSeq seq(describing());
    seq.LoadFile(largestXGSong());
    TXGMemory xg;
    xg.SetPort(0, capabilities);
    for (auto _ : state) {
        LoadXGFromSong(seq, xg);
        benchmark::DoNotOptimize(xg.Modified());
    }
    state.counters["parameters"] = static_cast<double>(xg.ChangedParameters().size());
    state.SetLabel(std::filesystem::path(largestXGSong()).filename().string());
}

void BM_XGLoadAndWriteBack(benchmark::State& state) {
    TMidiSeq seq(describing());
    seq.LoadFile(largestXGSong());
    TXGMemory xg;
    xg.SetPort(0, capabilities);
    for (auto _ : state) {
        LoadXGFromSong(seq, xg);
        // One value touched and put back: the whole memory is written, nothing changes.
        const TXGParamRef first = xg.ChangedParameters().front();
        const int value = xg.GetValue(first.Block, first.Position, first.Note, first.Instance);
        xg.SetValue(first, value ^ 1);
        xg.SetValue(first, value);
        FlushXG(seq, xg);
        state.PauseTiming();
        seq.Undo();
        state.ResumeTiming();
    }
    state.counters["initial_sysex"] = static_cast<double>(seq.InitialSysEx(0).size());
    state.SetLabel(std::filesystem::path(largestXGSong()).filename().string());
}

void BM_XGDescriptionColumn(benchmark::State& state) {
    TMidiSeq seq(describing());
    seq.LoadFile(largestXGSong());
    size_t events = 0;
    for (auto _ : state) {
        events = 0;
        for (int t = 0; t < seq.TrackCount(); ++t)
            for (const TTrackEvent* e : seq.Track(t)) {
                std::string text = e->Description(seq.Environment());
                benchmark::DoNotOptimize(text);
                ++events;
            }
    }
    state.counters["events"] = static_cast<double>(events);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * events));
    state.SetLabel(std::filesystem::path(largestXGSong()).filename().string());
}

}  // namespace
}  // namespace cadenzo

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (cadenzo::largestXGSong().empty()) {
        std::fprintf(stderr, "xg_bench: no XG song in the corpus; nothing to measure\n");
        return 0;
    }
    benchmark::RegisterBenchmark("BM_XGLoadFromSong", cadenzo::BM_XGLoadFromSong);
    benchmark::RegisterBenchmark("BM_XGLoadAndWriteBack", cadenzo::BM_XGLoadAndWriteBack);
    benchmark::RegisterBenchmark("BM_XGDescriptionColumn", cadenzo::BM_XGDescriptionColumn);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
