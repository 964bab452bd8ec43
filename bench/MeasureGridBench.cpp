// The Measures page's grid: recounting a song (once per change) and scrolling one step and
// painting, which must not recount. On the largest corpus song and on a generated song of 100
// tracks by 1,000 measures. Runs without a display (offscreen).

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QScrollBar>
#include <memory>

#include "apps/cadenzo/measures/MeasureEdit.h"
#include "bench/CorpusFiles.h"
#include "platform/Clipboard.h"
#include "seq/MidiSeq.h"

namespace cadenzo {
namespace {

constexpr int kTracks = 100;
constexpr int kMeasures = 1000;

// 100 tracks in 4/4 at the new song's 768 ticks per quarter: each a note on every beat of
// 1,000 measures (8,000 events a track).
std::unique_ptr<TMidiSeq> generatedSong() {
    auto seq = std::make_unique<TMidiSeq>();
    while (seq->TrackCount() <= kTracks)
        seq->NewTrack(seq->TrackCount());
    for (int t = 1; t <= kTracks; ++t) {
        TTrack& track = seq->Track(t);
        const uint8_t channel = static_cast<uint8_t>(t % 16);
        for (int beat = 0; beat < kMeasures * 4; ++beat) {
            const int32_t at = beat * seq->Division;
            track.Append(TTrackEvent::Create(at, 0x90 | channel, 60, 100).release());
            track.Append(
                TTrackEvent::Create(at + seq->Division / 2, 0x80 | channel, 60, 64).release());
        }
    }
    seq->Refresh(AllKinds);
    return seq;
}

std::unique_ptr<TMidiSeq> corpusSong() {
    const auto path = bench::LargestMidiFile(bench::CorpusValidFolder());
    if (path.empty()) return nullptr;
    auto seq = std::make_unique<TMidiSeq>();
    if (!seq->LoadFile(path.string())) return nullptr;
    return seq;
}

TMidiSeq* song(int which) {
    static std::unique_ptr<TMidiSeq> generated = generatedSong();
    static std::unique_ptr<TMidiSeq> corpus = corpusSong();
    return which == 0 ? generated.get() : corpus.get();
}

void BM_Recount(benchmark::State& state) {
    TMidiSeq* seq = song(static_cast<int>(state.range(0)));
    if (!seq) {
        state.SkipWithError("no corpus");
        return;
    }
    TMeasureCounts counts;
    for (auto _ : state)
        counts.Recount(*seq);
    state.counters["tracks"] = counts.TrackCount();
    state.counters["measures"] = counts.MeasureCount();
}
BENCHMARK(BM_Recount)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// One scroll step to the right (a column) and the painting of the screenful there.
void BM_ScrollStepAndPaint(benchmark::State& state) {
    TMidiSeq* seq = song(static_cast<int>(state.range(0)));
    if (!seq) {
        state.SkipWithError("no corpus");
        return;
    }
    TMemoryClipboard clipboard;
    TMeasureEdit edit(*seq, clipboard);
    edit.resize(1200, 800);
    edit.show();
    QCoreApplication::processEvents();
    QImage screen(edit.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    QScrollBar* bar = edit.horizontalScrollBar();
    const int recounts = edit.Grid().Counts().Recounts();
    int column = 0;
    for (auto _ : state) {
        column = (column + 1) % std::max(1, bar->maximum());
        bar->setValue(column);
        edit.viewport()->render(&screen);
    }
    state.counters["recounts"] = edit.Grid().Counts().Recounts() - recounts;
    state.counters["columns"] = edit.Grid().columnCount();
}
BENCHMARK(BM_ScrollStepAndPaint)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace cadenzo

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
