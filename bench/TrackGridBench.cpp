// The Tracks page with 200 tracks: one edit of one track's volume (one command, as a click on
// the grid makes it) and the grid brought up to date and painted. Counts how many rows the grid
// marked for repainting and how many cells it painted: an edit of one track repaints that row,
// not the page. Runs without a display (offscreen).

#include <benchmark/benchmark.h>

#include <QApplication>
#include <memory>

#include "apps/cadenzo/tracks/TrackCellDelegate.h"
#include "apps/cadenzo/tracks/TrackEditor.h"
#include "apps/cadenzo/tracks/TrackGridModel.h"
#include "play/MidiOutputs.h"
#include "seq/MidiSeq.h"

namespace cadenzo {
namespace {

constexpr int kTracks = 200;

// 200 tracks, each on a port and channel of its own (13 ports of 16 channels), with a name,
// volume, pan and a note.
std::unique_ptr<TMidiSeq> song() {
    auto seq = std::make_unique<TMidiSeq>();
    while (seq->TrackCount() <= kTracks)
        seq->NewTrack(seq->TrackCount());
    for (int i = 1; i <= kTracks; ++i) {
        TTrack& track = seq->Track(i);
        seq->SetTrackPort(track, (i - 1) / 16);
        seq->SetTrackChannel(track, (i - 1) % 16);
        seq->CreateNote(track, 0, 480, 60, 100, {});
        seq->SetTrackString(track, tsTrackName, "Track " + std::to_string(i));
        seq->SetSetupValue(track, 7, 100);
        seq->SetSetupValue(track, 10, 64);
    }
    seq->ClearUndo();
    return seq;
}

void BM_EditOneTrackOfTwoHundred(benchmark::State& state) {
    std::unique_ptr<TMidiSeq> seq = song();
    TMidiOutputs outputs;
    TTrackEditor editor(*seq, outputs, nullptr);
    editor.resize(1600, 5000);  // every row on screen: the whole page could be repainted
    editor.show();
    QApplication::processEvents();
    const int volume = 7;
    int value = 0;
    long rows = 0, cells = 0, edits = 0;
    for (auto _ : state) {
        const long rowsBefore = editor.Model().RowsRefreshed();
        const long cellsBefore = TTrackCellDelegate::PaintedCells;
        TTrack& track = seq->Track(1 + (edits % kTracks));
        value = (value + 1) % 128;
        seq->SetSetupValue(track, volume, value);
        QApplication::processEvents();  // paints what the edit marked
        rows += editor.Model().RowsRefreshed() - rowsBefore;
        cells += TTrackCellDelegate::PaintedCells - cellsBefore;
        ++edits;
    }
    state.counters["rows_refreshed_per_edit"] = static_cast<double>(rows) / edits;
    state.counters["cells_painted_per_edit"] = static_cast<double>(cells) / edits;
    state.counters["rows"] = kTracks + 1;
    state.counters["volume_of_last_track_edited"] =
        seq->GetSetupValue(seq->Track(1 + (edits - 1) % kTracks), volume);
}
BENCHMARK(BM_EditOneTrackOfTwoHundred)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace cadenzo

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
