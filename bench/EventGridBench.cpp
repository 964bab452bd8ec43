// The event list on one track of a million events: how long rebuilding the shown list takes
// (one pass over the track, then the view's reset), and that scrolling only asks the model for
// the cells it paints, with no rebuild. Runs without a display (offscreen).

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QScrollBar>
#include <memory>

#include "apps/cadenzo/events/EventGrid.h"
#include "apps/cadenzo/events/EventGridModel.h"
#include "seq/MidiSeq.h"

namespace cadenzo {
namespace {

constexpr int kEvents = 1000000;
constexpr int kScreenRows = 40;
constexpr int kScrollPositions = 200;

// Track 1: a million events, 480 ticks per quarter, sixteenth-note steps: notes with their
// note-offs on four channels, volume and pan, pitch bend, program changes, a few system-exclusive
// messages and texts.
TMidiSeq& song() {
    static std::unique_ptr<TMidiSeq> seq = [] {
        auto s = std::make_unique<TMidiSeq>();
        TTrack& track = s->Track(1);
        track.Reserve(kEvents + 1);
        const uint8_t sysex[] = {0xF0, 0x43, 0x10, 0x4C, 0x02, 0x01, 0x00, 0x01, 0xF7};
        for (int i = 0; i < kEvents; ++i) {
            const int32_t time = (i / 4) * 120;
            const uint8_t channel = static_cast<uint8_t>(i % 4);
            TTrackEvent* e;
            switch (i % 16) {
                case 0:
                case 4:
                case 8:
                    e = TTrackEvent::Create(time, 0x90 | channel, 48 + i % 36, 100).release();
                    break;
                case 1:
                case 5:
                case 9:
                    e = TTrackEvent::Create(time, 0x80 | channel, 48 + (i - 1) % 36, 64).release();
                    break;
                case 2:
                    e = TTrackEvent::Create(time, 0xB0 | channel, 7, i % 128).release();
                    break;
                case 6:
                    e = TTrackEvent::Create(time, 0xB0 | channel, 10, i % 128).release();
                    break;
                case 10:
                    e = TTrackEvent::Create(time, 0xE0 | channel, 0, i % 128).release();
                    break;
                case 14:
                    e = i % 1024 == 14 ? static_cast<TTrackEvent*>(new TSysExEvent(sysex, time))
                        : i % 512 == 14
                            ? static_cast<TTrackEvent*>(new TStringEvent(mtMarker, "Verse", time))
                            : TTrackEvent::Create(time, 0xC0 | channel, i % 128, 0).release();
                    break;
                default:
                    e = TTrackEvent::Create(time, 0xD0 | channel, i % 128, 0).release();
                    break;
            }
            track.Append(e);
        }
        // As the event list sees a track: the end of track right after the last event.
        s->SetViewMode(vmEventList);
        track.PlaceEndEvent(true);
        return s;
    }();
    return *seq;
}

// One grid for all benchmarks: the view keeps its size and font.
TEventGrid& grid() {
    static std::unique_ptr<TEventGrid> view = [] {
        auto g = std::make_unique<TEventGrid>(song());
        g->resize(900, 700);
        g->SetTrack(1);
        return g;
    }();
    return *view;
}

void setFilter(uint16_t bits) {
    grid().Model().Filter().Bits = bits;
}

// The shown list made anew in one pass over the track (no view attached to the reset).
void BM_ModelRebuild(benchmark::State& state) {
    TEventGridModel model(song());
    model.SetTrack(1);
    model.Filter().Bits = static_cast<uint16_t>(state.range(0));
    for (auto _ : state) {
        model.Rebuild();
        benchmark::DoNotOptimize(model.ShownCount());
    }
    state.counters["shown"] = model.ShownCount();
    state.counters["events"] = song().Track(1).Count();
}
BENCHMARK(BM_ModelRebuild)
    ->ArgName("filter")
    ->Arg(1 << fbAll)
    ->Arg(1 << fbNotes)
    ->Arg(1 << fbSysEx)
    ->Unit(benchmark::kMillisecond);

// What the user waits for after a filter change or an edit: the list, the view's reset, and the
// cursor put back on the remembered event.
void BM_GridRebuild(benchmark::State& state) {
    setFilter(static_cast<uint16_t>(state.range(0)));
    grid().Rebuild();
    grid().setCurrentIndex(grid().Model().index(grid().Model().ShownCount() / 2, 0));
    for (auto _ : state)
        grid().Rebuild();
    state.counters["shown"] = grid().Model().ShownCount();
}
BENCHMARK(BM_GridRebuild)
    ->ArgName("filter")
    ->Arg(1 << fbAll)
    ->Arg(1 << fbNotes)
    ->Unit(benchmark::kMillisecond);

// A screenful of cells (40 rows, every column) asked at positions spread over the track.
void BM_ScreenfulOfCells(benchmark::State& state) {
    setFilter(1 << fbAll);
    grid().Rebuild();
    TEventGridModel& model = grid().Model();
    const int rebuilds = model.RebuildCount();
    const int rows = model.rowCount();
    int position = 0;
    for (auto _ : state) {
        const int top = static_cast<int>(int64_t{rows - kScreenRows} * position / kScrollPositions);
        position = (position + 1) % kScrollPositions;
        for (int row = top; row < top + kScreenRows; ++row)
            for (int column = 0; column < TEventGridModel::ColumnCount; ++column)
                benchmark::DoNotOptimize(model.data(model.index(row, column)));
    }
    state.counters["rebuilds"] = model.RebuildCount() - rebuilds;
    state.counters["cells"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * kScreenRows * int{TEventGridModel::ColumnCount},
        benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ScreenfulOfCells)->Unit(benchmark::kMicrosecond);

// The view scrolled to a position and painted there (into an image, the same painting a window
// gets), as dragging the scroll bar does.
void BM_ScrollAndPaint(benchmark::State& state) {
    setFilter(1 << fbAll);
    grid().Rebuild();
    grid().show();
    QCoreApplication::processEvents();
    QImage screen(grid().viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    QScrollBar* bar = grid().verticalScrollBar();
    const int rebuilds = grid().Model().RebuildCount();
    int position = 0;
    for (auto _ : state) {
        bar->setValue(static_cast<int>(int64_t{bar->maximum()} * position / kScrollPositions));
        position = (position + 1) % kScrollPositions;
        grid().viewport()->render(&screen);
    }
    state.counters["rebuilds"] = grid().Model().RebuildCount() - rebuilds;
    state.counters["rows_visible"] =
        grid().rowAt(grid().viewport()->height() - 1) - grid().rowAt(0);
    grid().hide();
}
BENCHMARK(BM_ScrollAndPaint)->Unit(benchmark::kMicrosecond);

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
