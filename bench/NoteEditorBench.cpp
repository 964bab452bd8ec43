// Painting the note editor and the controller lane on a track of a million events: one
// screenful zoomed in and zoomed out, and a scroll step, at the start and at the end of the
// track, on tracks of 100,000 and 1,000,000 events; and the note editor with another track as
// large shown as ghost notes behind it, together with the velocity lane under it. What a frame
// costs must follow what is visible, not the length of the track. Runs without a display
// (offscreen).

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <map>
#include <memory>

#include "apps/cadenzo/editors/SqControlEdit.h"
#include "apps/cadenzo/editors/SqNoteEdit.h"
#include "apps/cadenzo/editors/SqVelocityLane.h"
#include "core/MidiFile.h"
#include "core/Snap.h"
#include "platform/Clipboard.h"
#include "seq/MidiSeq.h"

namespace cadenzo {
namespace {

constexpr int kWidth = 1200;
constexpr int kHeight = 700;
constexpr int kVelocityHeight = 100;

// Tracks 1 and 2 of a song at 480 ticks per quarter and 120 beats a minute: half the events are
// notes (chords of four on sixteenths, each a sixteenth or a quarter long, over five octaves),
// the other half volume, modulation and pitch bend every few ticks. A million events last about
// an hour. Track 2 (the ghosts of track 1) is the same a minor third higher.
void fillTrack(TEventList& track, int events, int transpose);

std::vector<uint8_t> songBytes(int events) {
    TMidiFile file;
    file.Division = 480;
    file.Format = 1;
    for (int i = 0; i < 3; ++i)
        file.Tracks.push_back(std::make_unique<TCountedEventList>());
    fillTrack(*file.Tracks[1], events, 0);
    fillTrack(*file.Tracks[2], events, 3);
    return file.Write();
}

void fillTrack(TEventList& track, int events, int transpose) {
    std::multimap<int32_t, std::unique_ptr<TTrackEvent>> pending;  // note-offs to come
    int made = 0;
    for (int32_t step = 0; made < events; ++step) {
        const int32_t time = step * 120;
        // The note-offs due by now, then this sixteenth's chord and controls.
        while (!pending.empty() && pending.begin()->first <= time) {
            track.Append(pending.begin()->second.release());
            pending.erase(pending.begin());
        }
        for (int voice = 0; voice < 4 && made + 2 <= events; ++voice) {
            const int key = 36 + transpose + (step * 7 + voice * 5) % 60;
            const int32_t length = (step + voice) % 3 == 0 ? 480 : 110;
            track.Append(
                TTrackEvent::Create(time, 0x90, key, 30 + (step * 13 + voice) % 97).release());
            pending.emplace(time + length, TTrackEvent::Create(time + length, 0x80, key, 64));
            made += 2;
        }
        for (int i = 0; i < 8 && made < events; ++i, ++made) {
            const int32_t at = time + i * 15;
            switch (i % 3) {
                case 0:
                    track.Append(TTrackEvent::Create(at, 0xB0, 7, (step + i) % 128).release());
                    break;
                case 1:
                    track.Append(TTrackEvent::Create(at, 0xB0, 1, (step * 3 + i) % 128).release());
                    break;
                default:
                    track.Append(TTrackEvent::Create(at, 0xE0, 0, (step + i * 9) % 128).release());
                    break;
            }
        }
    }
    for (auto& [time, e] : pending)
        track.Append(e.release());
}

struct TRig {
    explicit TRig(int events) {
        if (!seq.LoadBytes(songBytes(events))) std::abort();
        notes.resize(kWidth, kHeight);
        notes.SetTrack(1);
        notes.SetTopRow(127 - 100);
        TKit kit;
        kit.Type = ktControls;
        for (int index : {7, 1, 132})
            kit.AddRow(TKit::ControlRow(index));
        lane.SetKit(kit);
        lane.SetRowHeight(kHeight / 3);
        lane.resize(kWidth, kHeight);
        lane.SetTrack(1);
        velocities.resize(kWidth, kVelocityHeight);
        velocities.SetLeftMargin(notes.LeftMargin());
        velocities.SetTrack(1);
    }
    TMidiSeq seq;
    TSnap snap;
    TMemoryClipboard clipboard;
    TSqNoteEdit notes{seq, snap, clipboard};
    TSqControlEdit lane{seq, snap};
    TSqVelocityLane velocities{seq};
};

TRig& rig(int events) {
    static std::map<int, std::unique_ptr<TRig>> rigs;
    auto& r = rigs[events];
    if (!r) r = std::make_unique<TRig>(events);
    return *r;
}

void paint(QWidget& widget, QImage& image) {
    QPainter painter(&image);
    widget.render(&painter);
}

// Arguments: events in the track, zoom shift (0: a tick a pixel; 8: 256 ticks a pixel), where
// (0 the start, 1 the end of the track), scrolling (1: each frame a tenth of a screen on).
template <bool Lane>
void paintFrames(benchmark::State& state) {
    TRig& r = rig(static_cast<int>(state.range(0)));
    TSqEditor& editor = Lane ? static_cast<TSqEditor&>(r.lane) : r.notes;
    editor.SetZoomShift(static_cast<int>(state.range(1)));
    const int32_t span = editor.VisibleEnd() - editor.VisibleStart();
    const int32_t end = r.seq.EndOfSong();
    const int32_t start = state.range(2) ? std::max(0, end - 3 * span) : 0;
    editor.SetOrigin(start);
    QImage image(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    paint(editor, image);  // lists built before timing
    int frame = 0;
    for (auto _ : state) {
        if (state.range(3)) editor.SetOrigin(start + (frame++ % 20) * span / 10);
        paint(editor, image);
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["visible_ticks"] = span;
}

// The same frames of the piano roll with the other track's notes shown faintly behind and the
// velocity lane painted under it: the frame a musician sees with both switched on.
void paintFramesWithGhostsAndVelocities(benchmark::State& state) {
    TRig& r = rig(static_cast<int>(state.range(0)));
    r.notes.SetShowGhosts(true);
    r.notes.SetZoomShift(static_cast<int>(state.range(1)));
    const int32_t span = r.notes.VisibleEnd() - r.notes.VisibleStart();
    const int32_t start = state.range(2) ? std::max(0, r.seq.EndOfSong() - 3 * span) : 0;
    r.notes.SetOrigin(start);
    QImage image(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    QImage lane(kWidth, kVelocityHeight, QImage::Format_ARGB32_Premultiplied);
    auto frame = [&](int32_t origin) {
        r.notes.SetOrigin(origin);
        r.velocities.SetZoomShift(r.notes.ZoomShift());
        r.velocities.SetOrigin(origin);
        paint(r.notes, image);
        paint(r.velocities, lane);
    };
    frame(start);  // lists built before timing
    int n = 0;
    for (auto _ : state) {
        frame(state.range(3) ? start + (n++ % 20) * span / 10 : start);
        benchmark::DoNotOptimize(image.constBits());
        benchmark::DoNotOptimize(lane.constBits());
    }
    r.notes.SetShowGhosts(false);
    state.counters["visible_ticks"] = span;
}

void frames(benchmark::internal::Benchmark* b) {
    b->ArgNames({"events", "zoom", "at_end", "scroll"});
    for (int events : {100000, 1000000})
        for (int zoom : {0, 8})
            for (int atEnd : {0, 1})
                b->Args({events, zoom, atEnd, 0});
    for (int zoom : {0, 8})
        b->Args({1000000, zoom, 1, 1});
    b->Unit(benchmark::kMillisecond);
}

// One edit (a note moved up or down a semitone, one undoable command) and the frame after it:
// the sequence settles the track, the editor hears of it and rebuilds its note lists from the
// whole track before painting. This one grows with the track.
void editThenPaint(benchmark::State& state) {
    TRig& r = rig(static_cast<int>(state.range(0)));
    r.notes.SetZoomShift(2);
    r.notes.SetOrigin(0);
    QImage image(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    paint(r.notes, image);
    TTrack& track = r.seq.Track(1);
    TTrackEvent* note = nullptr;
    for (TTrackEvent* e : track)
        if (e->IsNoteOn()) {
            note = e;
            break;
        }
    int direction = 1;
    for (auto _ : state) {
        r.seq.MoveNotes(track, {note}, direction, 0);
        direction = -direction;
        paint(r.notes, image);
    }
}
BENCHMARK(editThenPaint)
    ->Name("BM_EditThenPaintNotes")
    ->ArgName("events")
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond);

BENCHMARK_TEMPLATE(paintFrames, false)->Name("BM_PaintNotes")->Apply(frames);
BENCHMARK_TEMPLATE(paintFrames, true)->Name("BM_PaintControlLane")->Apply(frames);
BENCHMARK(paintFramesWithGhostsAndVelocities)
    ->Name("BM_PaintNotesWithGhostsAndVelocities")
    ->Apply(frames);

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
