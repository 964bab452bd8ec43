// Fuzz target: a chain of edits on a real song. The first byte picks a song of the shared corpus
// (a small built-in song when the corpus is absent); the rest is read as operations with their
// arguments: the measure operations with copy and paste in every mode, the track edits, setups,
// patches, ports and channels, tempo and time signatures, conversions to format 0 and 1, the
// division, view-mode changes and undo between them. The song is then saved and loaded again.
//
// An operation may refuse its arguments with ECadenzoError; the song must stay whole and the
// chain goes on. Anything else is a bug: a sanitizer report, a leak, another exception, a track
// out of time order, or a saved song that does not load.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "core/Errors.h"
#include "core/FileIO.h"
#include "core/MidiFile.h"
#include "platform/Clipboard.h"
#include "seq/ClipboardFormats.h"
#include "seq/MidiSeq.h"

namespace {

using namespace cadenzo;

// A chain is cut here, so that one input stays fast however long it is.
constexpr int kMaxOperations = 24;
// Larger songs make every input slow; the small ones reach the same code.
constexpr size_t kMaxSongBytes = 8 * 1024;

[[noreturn]] void failCheck(const char* what, const std::string& detail = {}) {
    std::fprintf(stderr, "sequence_operations_fuzzer: %s%s%s\n", what, detail.empty() ? "" : ": ",
                 detail.c_str());
    std::abort();
}

// Two tracks on one channel, a conductor with a tempo change and a signature, notes, controls
// before and after the first note, a pedal and a system-exclusive message: enough for every
// operation to find something when there is no corpus.
std::vector<uint8_t> builtInSong() {
    TMidiFile file;
    file.Format = 1;
    file.Division = 96;
    const std::vector<std::vector<uint8_t>> chunks = {
        {0x00, 0xFF, 0x58, 0x04, 0x03, 0x02, 0x18, 0x08, 0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1,
         0x20, 0x83, 0x60, 0xFF, 0x51, 0x03, 0x06, 0x1A, 0x80, 0x00, 0xFF, 0x2F, 0x00},
        {0x00, 0xFF, 0x03, 0x04, 'L',  'e',  'a',  'd',  0x00, 0xB0, 0x07, 0x64, 0x00,
         0xC0, 0x05, 0x00, 0xF0, 0x05, 0x7E, 0x7F, 0x09, 0x01, 0xF7, 0x10, 0x90, 0x3C,
         0x40, 0x30, 0xB0, 0x40, 0x7F, 0x30, 0x80, 0x3C, 0x00, 0x00, 0x90, 0x40, 0x50,
         0x60, 0xB0, 0x40, 0x00, 0x00, 0x80, 0x40, 0x00, 0x00, 0xFF, 0x2F, 0x00},
        {0x00, 0xB0, 0x0A, 0x20, 0x83, 0x00, 0x90, 0x30, 0x40, 0x81, 0x40,
         0x90, 0x30, 0x00, 0x00, 0xE1, 0x00, 0x50, 0x00, 0xFF, 0x2F, 0x00},
    };
    std::vector<uint8_t> bytes = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, 3, 0, 96};
    for (const auto& chunk : chunks) {
        const uint32_t n = static_cast<uint32_t>(chunk.size());
        bytes.insert(bytes.end(), {'M', 'T', 'r', 'k', uint8_t(n >> 24), uint8_t(n >> 16),
                                   uint8_t(n >> 8), uint8_t(n)});
        bytes.insert(bytes.end(), chunk.begin(), chunk.end());
    }
    return bytes;
}

// The songs a chain starts from: the corpus's valid and XG/GS songs that load, by name.
const std::vector<std::vector<uint8_t>>& songs() {
    static const std::vector<std::vector<uint8_t>> loaded = [] {
        namespace fs = std::filesystem;
        std::vector<fs::path> paths;
        const char* override = std::getenv("CADENZO_CORPUS_DIR");
        const fs::path corpus = override ? override : CADENZO_CORPUS_DIR;
        for (const char* folder : {"valid", "xg_gs"}) {
            std::error_code error;
            for (const auto& entry : fs::directory_iterator(corpus / folder, error)) {
                const auto extension = entry.path().extension();
                if (entry.is_regular_file() && entry.file_size() <= kMaxSongBytes &&
                    (extension == ".mid" || extension == ".kar"))
                    paths.push_back(entry.path());
            }
        }
        std::sort(paths.begin(), paths.end());
        std::vector<std::vector<uint8_t>> result;
        for (const auto& path : paths) {
            std::vector<uint8_t> bytes = ReadWholeFile(path.string());
            TMidiSeq probe;
            if (probe.LoadBytes(bytes)) result.push_back(std::move(bytes));
        }
        if (result.empty()) result.push_back(builtInSong());
        std::fprintf(stderr, "sequence_operations_fuzzer: %zu songs\n", result.size());
        return result;
    }();
    return loaded;
}

// The input read as small numbers; past its end every number is 0.
class TInput {
public:
    explicit TInput(std::span<const uint8_t> bytes) : bytes_(bytes) {}
    bool AtEnd() const { return next_ >= bytes_.size(); }
    uint8_t Byte() { return AtEnd() ? 0 : bytes_[next_++]; }
    uint16_t Word() { return static_cast<uint16_t>(Byte() << 8 | Byte()); }
    // A number from low to high, both included.
    int Between(int low, int high) {
        if (high <= low) return low;
        const uint32_t span = static_cast<uint32_t>(high - low) + 1;
        const uint32_t raw = span > 256 ? Word() : Byte();
        return low + static_cast<int>(raw % span);
    }
    bool Flag() { return Byte() & 1; }

private:
    std::span<const uint8_t> bytes_;
    size_t next_ = 0;
};

int lastMeasure(const TMidiSeq& seq) {
    return seq.MetroTrack().MeasureOf(seq.EndOfSong()) + 1;
}
int anyTrack(TMidiSeq& seq, TInput& in) {
    return in.Between(0, seq.TrackCount() - 1);
}
int ordinaryTrack(TMidiSeq& seq, TInput& in) {
    return in.Between(1, seq.TrackCount() - 1);
}

// Every track in time order: the lists are sorted, whatever was done to them.
void checkTimeOrder(const TMidiSeq& seq, const std::string& after) {
    for (int i = 0; i < seq.TrackCount(); ++i) {
        int32_t previous = 0;
        for (const TTrackEvent* e : seq.Track(i)) {
            if (e->Time < previous)
                failCheck("a track is out of time order",
                          "track " + std::to_string(i) + " after " + after);
            previous = e->Time;
        }
    }
}

// A division a user might choose, or any at all.
int divisionOf(TInput& in) {
    static constexpr int kCommon[] = {24, 48, 96, 120, 192, 240, 384, 480, 768, 960, 1920, 32767};
    const int pick = in.Byte();
    return pick < 192 ? kCommon[pick % std::size(kCommon)] : in.Between(1, 32767);
}

// Controls of one kind of the track (every second one), as the controller editor's thinning
// would choose them.
std::vector<TTrackEvent*> controlsToThin(TTrack& track, TInput& in) {
    std::vector<TTrackEvent*> doomed;
    const int controller = in.Byte() & 0x7F;
    bool take = in.Flag();
    for (TTrackEvent* e : track) {
        if ((e->Status & 0xF0) != 0xB0 || e->Data1 != controller) continue;
        if (take) doomed.push_back(e);
        take = !take;
    }
    return doomed;
}

// Applies the operation of the code, reading its arguments.
void applyOne(TMidiSeq& seq, TClipboard& clipboard, TInput& in, int code) {
    switch (code) {
        case 0: {
            const int start = in.Between(0, lastMeasure(seq));
            const int count = in.Between(1, 4);
            const int numerator = in.Flag() ? in.Between(1, 255) : in.Between(1, 12);
            seq.InsertMeasures(start, count, numerator, in.Between(0, 7));
            return;
        }
        case 1:
            seq.RemoveMeasures(in.Between(0, lastMeasure(seq)), in.Between(1, 4));
            return;
        case 2:
        case 3: {
            const int first = in.Between(0, lastMeasure(seq));
            const int last = in.Between(first, lastMeasure(seq));
            const int track1 = anyTrack(seq, in);
            const int track2 = in.Between(track1, seq.TrackCount() - 1);
            if (in.Byte() & 2) {
                seq.ClearMeasures(first, last, track1, track2);
                return;
            }
            CopyMeasures(seq, {first, last, track1, track2}, clipboard);
            return;
        }
        case 4:
        case 5: {
            const auto mode = static_cast<TMidiSeq::TPasteMode>(in.Between(0, 2));
            const int measure = in.Between(0, lastMeasure(seq));
            seq.PasteMeasures(clipboard, mode, measure, in.Between(0, seq.TrackCount()));
            return;
        }
        case 6:
            seq.NewTrack(in.Between(1, seq.TrackCount()));
            return;
        case 7:
            if (seq.TrackCount() > 2) seq.DeleteTrack(ordinaryTrack(seq, in));
            return;
        case 8:
            seq.MoveTrack(ordinaryTrack(seq, in), ordinaryTrack(seq, in));
            return;
        case 9:
            seq.MergeTrack(ordinaryTrack(seq, in), anyTrack(seq, in));
            return;
        case 10: {
            const int source = ordinaryTrack(seq, in);
            const int channel = in.Between(0, 15);
            const bool milliseconds = in.Flag();
            const int delay = milliseconds ? in.Between(0, 250) : in.Between(0, 4000);
            const uint32_t patch = in.Flag() ? 0xFFFFFFFFu : uint32_t(in.Between(0, 127)) << 8;
            const int pan = in.Between(-1, 127);
            seq.CopyTrack(source, channel, delay, milliseconds, patch, pan, in.Between(-1, 127));
            return;
        }
        case 11:
            seq.BreakUpTrack(anyTrack(seq, in));
            return;
        case 12:
            seq.StripControls(seq.Track(anyTrack(seq, in)));
            return;
        case 13:
            seq.FlattenNotes(seq.Track(anyTrack(seq, in)), false);
            return;
        case 14:
        case 15: {
            TTrack& track = seq.Track(anyTrack(seq, in));
            static constexpr int kSlots[] = {0, 1, 7, 10, 11, 32, 64, 71, 91, 93, 130, 131, 132};
            const int slot = in.Flag() ? kSlots[in.Byte() % std::size(kSlots)] : in.Between(0, 133);
            const int value = slot == 132 ? in.Between(-1, 16383) : in.Between(-1, 127);
            seq.SetSetupValue(track, slot, value);
            return;
        }
        case 16: {
            TTrack& track = seq.Track(anyTrack(seq, in));
            const uint32_t patch = uint32_t(in.Byte()) | uint32_t(in.Between(0, 127)) << 8 |
                                   uint32_t(in.Flag() ? 255 : in.Between(0, 127)) << 16 |
                                   uint32_t(in.Flag() ? 255 : in.Between(0, 127)) << 24;
            seq.SetPatch(track, patch);
            return;
        }
        case 17:
            seq.SetTrackPort(seq.Track(ordinaryTrack(seq, in)), in.Between(0, seq.PortCount()));
            return;
        case 18:
            seq.SetTrackChannel(seq.Track(ordinaryTrack(seq, in)), in.Between(0, 15));
            return;
        case 19:
            if (seq.Format == 1)
                seq.ConvertToFormat0();
            else
                seq.ConvertToFormat1();
            return;
        case 20:
            seq.SetDivision(divisionOf(in));
            return;
        case 21:
        case 22:
            if (seq.UndoCount() > 0) seq.Undo();
            return;
        case 23:
            seq.FineGridEnabled = !seq.FineGridEnabled;
            return;
        case 24: {
            const auto mode = static_cast<TViewMode>(in.Between(vmNone, vmSysEx));
            seq.UserViewMode = mode;
            seq.SetViewMode(mode);
            return;
        }
        case 25: {
            const int first = in.Between(0, lastMeasure(seq));
            const int last = in.Between(first, first + 3);
            seq.SetTimeSignature(first, last, in.Between(1, 16), 1 << in.Between(0, 7));
            return;
        }
        case 26: {
            const int32_t tick = in.Between(0, std::max(0, seq.EndOfSong()));
            if (in.Flag()) {
                seq.SetTempo(tick, static_cast<uint32_t>(in.Between(1, 0xFFFFFF)));
            } else {
                TTempoTrack& tempos = seq.TempoTrack();
                if (tempos.Count() > 0)
                    seq.DeleteTempo(
                        static_cast<TTempoEvent*>(tempos[in.Between(0, tempos.Count() - 1)]));
            }
            return;
        }
        case 27:
            seq.RepairTimeSignatures();
            return;
        case 28: {
            const auto& all = songs();
            seq.AppendFile(all[in.Between(0, static_cast<int>(all.size()) - 1)]);
            return;
        }
        case 29: {
            TTrack& track = seq.Track(anyTrack(seq, in));
            const std::vector<TTrackEvent*> doomed = controlsToThin(track, in);
            if (!doomed.empty()) seq.ThinControls(track, doomed);
            return;
        }
        case 30: {
            const int port = in.Between(0, seq.PortCount() - 1);
            std::vector<TTrackEvent*> events = seq.InitialSysEx(port);
            if (in.Flag() && events.size() > 1) events.resize(1);
            seq.MoveSysEx(events, in.Between(-1, seq.PortCount()),
                          in.Between(-1, seq.TrackCount() - 1));
            return;
        }
        default: {
            const std::vector<uint8_t> exported = seq.ExportFormat0();
            if (!exported.empty()) {
                try {
                    (void)TMidiFile::Read(exported);
                } catch (const ECadenzoError& error) {
                    failCheck("an exported format-0 file does not read", error.what());
                }
            }
            return;
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto& all = songs();
    TInput in({data, size});
    TMidiSeq seq;
    if (!seq.LoadBytes(all[in.Byte() % all.size()])) failCheck("a corpus song no longer loads");
    TMemoryClipboard clipboard;
    for (int n = 0; n < kMaxOperations && !in.AtEnd(); ++n) {
        const int code = in.Byte() % 32;
        try {
            applyOne(seq, clipboard, in, code);
        } catch (const ECadenzoError&) {
            // Refused in words: the song must still be whole, which the checks below see.
        }
        checkTimeOrder(seq,
                       "operation " + std::to_string(n) + " (code " + std::to_string(code) + ")");
    }
    const std::vector<uint8_t> saved = seq.SaveBytes();
    TMidiSeq again;
    if (!again.LoadBytes(saved)) failCheck("a saved song does not load", again.LastLoadError);
    if (again.TrackCount() != seq.TrackCount())
        failCheck("a saved song loads with another number of tracks");
    return 0;
}
