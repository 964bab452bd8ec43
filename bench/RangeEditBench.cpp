// Range edits on one track of N events, and their undo and redo: the measure operations
// (clear, delete, insert, copy with paste-insert and paste-merge, appending a file) and the
// note editor's edits over a whole selection (velocity, transpose, quantize, thinning a row,
// deleting and moving notes, the last two also with the note lists' associations on). Each
// iteration loads the song anew (not timed), makes the edit, undoes it and redoes it; the counters
// give each of the three per event of the track, so that a figure which grows with N shows work
// that grows faster than the track.
//
//   BM_RangeEdit/<edit>/events:N
//
// See bench/README.md.

#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/MidiFile.h"
#include "core/Snap.h"
#include "platform/Clipboard.h"
#include "seq/ClipboardFormats.h"
#include "seq/MidiSeq.h"

namespace {

using namespace cadenzo;

constexpr uint16_t kDivision = 480;

// A song of one track of about n events: every 60 ticks a note of 50 ticks, seven ticks off the
// sixteenth grid, with a volume and a pitch bend between its note-on and its note-off.
std::vector<uint8_t> songOf(int n) {
    TMidiFile file;
    file.Division = kDivision;
    file.Tracks.push_back(std::make_unique<TCountedEventList>());
    auto& track = *file.Tracks.emplace_back(std::make_unique<TCountedEventList>());
    for (int i = 0; track.Count() < n - 4; ++i) {
        const int32_t at = i * 60 + 7;
        const auto key = static_cast<uint8_t>(36 + (i * 7) % 48);
        track.Append(TTrackEvent::Create(at, 0x90, key, 100).release());
        track.Append(
            TTrackEvent::Create(at + 10, 0xB0, 7, static_cast<uint8_t>(64 + (i % 40))).release());
        track.Append(
            TTrackEvent::Create(at + 20, 0xE0, 0, static_cast<uint8_t>(i % 128)).release());
        track.Append(TTrackEvent::Create(at + 50, 0x80, key, 64).release());
    }
    return file.Write();
}

const std::vector<uint8_t>& songBytes(int n) {
    static std::map<int, std::vector<uint8_t>> songs;
    auto& bytes = songs[n];
    if (bytes.empty()) bytes = songOf(n);
    return bytes;
}

// The note lists' associations on: a note's ring takes the pitch bends after it, which is found
// by the note's place in the track.
const TMidiEnvironment& associating() {
    static const TMidiEnvironment env = [] {
        TMidiEnvironment e = TMidiEnvironment::Default();
        e.AssociatePitchWheel = true;
        e.AssociatePortamentoControl = true;
        return e;
    }();
    return env;
}

bool associates(const std::string& edit) {
    return edit.ends_with("_associated");
}

std::unique_ptr<TMidiSeq> loadSong(int n, const TMidiEnvironment& env) {
    auto seq = std::make_unique<TMidiSeq>(env);
    seq->LoadBytes(songBytes(n));
    return seq;
}

int lastMeasure(const TMidiSeq& seq) {
    return seq.MetroTrack().MeasureOf(seq.EndOfSong());
}

std::vector<TTrackEvent*> noteOns(const TTrack& track) {
    std::vector<TTrackEvent*> ons;
    for (TTrackEvent* e : track)
        if (e->IsNoteOn()) ons.push_back(e);
    return ons;
}

void selectAllNotes(TMidiSeq& seq, TTrack& track) {
    seq.SelectOnly(track, noteOns(track));
}

using TEdit = std::function<void(TMidiSeq&, TTrack&, int)>;

void pasteMeasures(TMidiSeq& seq, TMidiSeq::TPasteMode mode) {
    TMemoryClipboard clipboard;
    const int last = lastMeasure(seq);
    CopyMeasures(seq, {0, last / 2, 1, 1}, clipboard);
    seq.PasteMeasures(clipboard, mode, last / 2, 1);
}

// The edits, each on the loaded song's track 1 of about n events.
const std::map<std::string, TEdit>& edits() {
    static const std::map<std::string, TEdit> table = {
        {"clear_measures",
         [](TMidiSeq& seq, TTrack&, int) { seq.ClearMeasures(0, lastMeasure(seq), 1, 1); }},
        {"delete_measures",
         [](TMidiSeq& seq, TTrack&, int) {
             const int last = lastMeasure(seq);
             seq.RemoveMeasures(last / 4, last / 2);
         }},
        {"insert_measures",
         [](TMidiSeq& seq, TTrack&, int) { seq.InsertMeasures(lastMeasure(seq) / 2, 4, 4, 2); }},
        {"copy_paste_insert",
         [](TMidiSeq& seq, TTrack&, int) { pasteMeasures(seq, TMidiSeq::pmInsert); }},
        {"copy_paste_merge",
         [](TMidiSeq& seq, TTrack&, int) { pasteMeasures(seq, TMidiSeq::pmMerge); }},
        {"append_file", [](TMidiSeq& seq, TTrack&, int n) { seq.AppendFile(songBytes(n)); }},
        {"velocity",
         [](TMidiSeq& seq, TTrack& track, int) {
             selectAllNotes(seq, track);
             seq.SetSelectedVelocity(track, 99);
         }},
        {"transpose",
         [](TMidiSeq& seq, TTrack& track, int) {
             selectAllNotes(seq, track);
             seq.TransposeNotes(track, 1);
         }},
        {"quantize",
         [](TMidiSeq& seq, TTrack& track, int) {
             TSnap snap;
             snap.Enabled = true;
             snap.Interval = 4;
             seq.QuantizeNotes(track, snap, 100, true);
         }},
        {"thin_row", [](TMidiSeq& seq, TTrack& track, int) { seq.ThinRow(track, 7, 100); }},
        {"move_controls", [](TMidiSeq& seq, TTrack& track,
                             int) { seq.MoveControls(track, seq.RowEvents(track, 7, 0), -5, 30); }},
        {"delete_notes", [](TMidiSeq& seq, TTrack& track,
                            int) { seq.DeleteNotes(track, noteOns(track), nullptr); }},
        {"move_notes",
         [](TMidiSeq& seq, TTrack& track, int) { seq.MoveNotes(track, noteOns(track), 1, 30); }},
        {"move_notes_associated",
         [](TMidiSeq& seq, TTrack& track, int) { seq.MoveNotes(track, noteOns(track), 1, 30); }},
        {"delete_notes_associated", [](TMidiSeq& seq, TTrack& track,
                                       int) { seq.DeleteNotes(track, noteOns(track), nullptr); }},
    };
    return table;
}

double secondsOf(const std::function<void()>& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_RangeEdit(benchmark::State& state, const std::string& name) {
    const int n = static_cast<int>(state.range(0));
    const TEdit& edit = edits().at(name);
    double editSeconds = 0, undoSeconds = 0, redoSeconds = 0, passSeconds = 0;
    int events = 0, changed = 0;
    for (auto _ : state) {
        auto seq = loadSong(n, associates(name) ? associating() : TMidiEnvironment::Default());
        TTrack& track = seq->Track(1);
        events = track.Count();
        // One plain pass over the track (each event read): the floor every edit stands on, and
        // what memory costs per event at this length.
        const double p = secondsOf([&] {
            int64_t sum = 0;
            for (const TTrackEvent* event : track)
                sum += event->Time + event->Data2;
            benchmark::DoNotOptimize(sum);
        });
        const double e = secondsOf([&] { edit(*seq, track, n); });
        changed = seq->UndoCount();
        const double u = secondsOf([&] {
            if (seq->UndoCount() > 0) seq->Undo();
        });
        const double r = secondsOf([&] {
            if (seq->RedoCount() > 0) seq->Redo();
        });
        state.SetIterationTime(e + u + r);
        passSeconds += p;
        editSeconds += e;
        undoSeconds += u;
        redoSeconds += r;
        seq.reset();
    }
    const double perEvent = 1e9 / static_cast<double>(state.iterations()) / events;
    state.counters["events"] = events;
    state.counters["edit_ns/event"] = editSeconds * perEvent;
    state.counters["undo_ns/event"] = undoSeconds * perEvent;
    state.counters["redo_ns/event"] = redoSeconds * perEvent;
    // The edit and its undo in plain passes over the track: flat from short tracks to long ones
    // when their cost is linear, whatever the caches do.
    state.counters["edit_passes"] = editSeconds / passSeconds;
    state.counters["undo_passes"] = undoSeconds / passSeconds;
    // 0 when the edit made no command: the figures then measure nothing.
    state.counters["commands"] = changed;
}

const bool registered = [] {
    for (const auto& [name, edit] : edits()) {
        benchmark::RegisterBenchmark(("BM_RangeEdit/" + name).c_str(), BM_RangeEdit, name)
            ->ArgName("events")
            ->Arg(50'000)
            ->Arg(200'000)
            ->Arg(800'000)
            ->UseManualTime()
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond);
    }
    return true;
}();

}  // namespace

BENCHMARK_MAIN();
