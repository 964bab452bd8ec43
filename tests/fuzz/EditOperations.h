#pragma once
// Chains of edits on a song, read from bytes: the operations the fuzz target and the edit
// property test share. The first byte of an input picks the song (from the caller's list); the
// rest is read as operations with their arguments: the measure operations with copy and paste
// in every mode, the track edits, setups, patches, ports and channels, tempo and time
// signatures, conversions to format 0 and 1, the division, view-mode changes and undo between
// them, and the note and controller editors' edits (moves on and off the grid, drags in steps,
// lengths, velocities, quantizing, thinning, transposing, drawing).
//
// An operation may refuse its arguments with ECadenzoError; the song must stay whole and the
// chain goes on. RunEditChain then checks what must always hold: every track in time order
// after every operation, undo and redo giving back the song exactly, and a saved song that loads
// again with the same events and saves to the same bytes. A broken rule is thrown as
// TChainFailure.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/ByteStream.h"
#include "core/Errors.h"
#include "core/MidiFile.h"
#include "core/Snap.h"
#include "platform/Clipboard.h"
#include "seq/ClipboardFormats.h"
#include "seq/MidiSeq.h"
#include "tests/seq/EventBrief.h"

namespace cadenzo::test {

// A rule the chain broke, with what was done.
class TChainFailure : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

// A chain is cut here, so that one input stays fast however long it is: eight operations meet
// each other in every order the fuzzer finds, longer chains mostly repeat that at their cost.
constexpr int kMaxEditOperations = 8;

// The input read as small numbers; past its end every number is 0.
class TEditInput {
public:
    explicit TEditInput(std::span<const uint8_t> bytes) : bytes_(bytes) {}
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

inline int lastMeasure(const TMidiSeq& seq) {
    return seq.MetroTrack().MeasureOf(seq.EndOfSong()) + 1;
}
inline int anyTrack(TMidiSeq& seq, TEditInput& in) {
    return in.Between(0, seq.TrackCount() - 1);
}
inline int ordinaryTrack(TMidiSeq& seq, TEditInput& in) {
    return in.Between(1, seq.TrackCount() - 1);
}

// A division a user might choose, or any at all.
inline int divisionOf(TEditInput& in) {
    static constexpr int kCommon[] = {24, 48, 96, 120, 192, 240, 384, 480, 768, 960, 1920, 32767};
    const int pick = in.Byte();
    return pick < 192 ? kCommon[pick % std::size(kCommon)] : in.Between(1, 32767);
}

// Controls of one kind of the track (every second one), as the controller editor's thinning
// would choose them.
inline std::vector<TTrackEvent*> controlsToThin(TTrack& track, TEditInput& in) {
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

// The operations that cannot be undone and begin the history anew: breaking up a track,
// converting the format, a new division.
constexpr bool beginsHistoryAnew(int code) {
    return code == 11 || code == 19 || code == 20;
}

// The note and controller editors' edits, reading their arguments (codes from 31 on).
void applyEditorOne(TMidiSeq& seq, TEditInput& in, int code);

// Applies the operation of the code, reading its arguments.
inline void applyOne(TMidiSeq& seq, TClipboard& clipboard, TEditInput& in, int code,
                     const std::vector<std::vector<uint8_t>>& songs) {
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
            const auto& all = songs;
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
        case 31: {
            const std::vector<uint8_t> exported = seq.ExportFormat0();
            if (!exported.empty()) {
                try {
                    (void)TMidiFile::Read(exported);
                } catch (const ECadenzoError& error) {
                    throw TChainFailure(std::string("an exported format-0 file does not read: ") +
                                        error.what());
                }
            }
            return;
        }
        default:
            applyEditorOne(seq, in, code);
            return;
    }
}

namespace edit_detail {

inline std::vector<TTrackEvent*> noteOnsOf(const TTrack& track) {
    std::vector<TTrackEvent*> ons;
    for (TTrackEvent* e : track)
        if (e->IsNoteOn()) ons.push_back(e);
    return ons;
}

// Some note-ons of the track: every one, a run of them, or every n-th.
inline std::vector<TTrackEvent*> someNotes(const TTrack& track, TEditInput& in) {
    std::vector<TTrackEvent*> all = noteOnsOf(track);
    if (all.empty()) return all;
    const int pick = in.Byte() % 3;
    if (pick == 0) return all;
    const int first = in.Between(0, static_cast<int>(all.size()) - 1);
    if (pick == 1) {
        const int count = in.Between(1, 12);
        const auto end = std::min(all.size(), static_cast<size_t>(first + count));
        return {all.begin() + first, all.begin() + static_cast<std::ptrdiff_t>(end)};
    }
    std::vector<TTrackEvent*> every;
    const int step = in.Between(2, 5);
    for (size_t i = static_cast<size_t>(first); i < all.size(); i += static_cast<size_t>(step))
        every.push_back(all[i]);
    return every;
}

// Events of one control row of the track (CC, key pressure, program, channel pressure, bend).
inline std::vector<TTrackEvent*> someControls(TMidiSeq& seq, const TTrack& track, TEditInput& in,
                                              int& index) {
    static constexpr int kRows[] = {7, 10, 11, 64, 1, 130, 131, 132};
    index = in.Flag() ? kRows[in.Byte() % std::size(kRows)] : in.Between(0, 132);
    std::vector<TTrackEvent*> row = seq.RowEvents(track, index, seq.PKPNote());
    if (row.size() > 1 && in.Flag())
        row.resize(static_cast<size_t>(in.Between(1, static_cast<int>(row.size()))));
    return row;
}

// A tick offset as an editor makes it: whole grid steps with snap on, any ticks without.
inline int32_t tickOffsetOf(const TMidiSeq& seq, TEditInput& in) {
    const int32_t quarter = seq.Division;
    if (in.Flag()) {
        static constexpr int kSteps[] = {1, 2, 4, 8, 16};
        const int32_t step =
            std::max<int32_t>(1, quarter * 4 / kSteps[in.Byte() % std::size(kSteps)]);
        return step * in.Between(-8, 8);
    }
    return in.Between(-4 * quarter, 4 * quarter);
}

inline TSnap snapOf(TEditInput& in) {
    TSnap snap;
    snap.Enabled = true;
    snap.Interval = static_cast<uint8_t>(in.Between(0, 7));
    snap.Triplets = in.Flag();
    return snap;
}

}  // namespace edit_detail

inline void applyEditorOne(TMidiSeq& seq, TEditInput& in, int code) {
    using namespace edit_detail;
    TTrack& track = seq.Track(anyTrack(seq, in));
    switch (code) {
        case 32: {
            const std::vector<TTrackEvent*> notes = someNotes(track, in);
            if (!notes.empty())
                seq.MoveNotes(track, notes, in.Between(-12, 12), tickOffsetOf(seq, in));
            return;
        }
        case 33: {
            // A drag: one command, several steps, each from where the last left the notes.
            const std::vector<TTrackEvent*> notes = someNotes(track, in);
            if (notes.empty()) return;
            TCommandHold drag = seq.BeginEventChange(track, ukNoteMove, notes, true);
            if (!drag) return;
            for (int steps = in.Between(1, 5); steps > 0; --steps)
                seq.MoveNotes(track, notes, in.Between(-3, 3), tickOffsetOf(seq, in));
            return;
        }
        case 34: {
            const std::vector<TTrackEvent*> notes = someNotes(track, in);
            if (notes.empty()) return;
            TCommandHold drag;
            if (in.Flag()) drag = seq.BeginEventChange(track, ukDurationChange, notes, true);
            if (drag) {
                for (int steps = in.Between(1, 4); steps > 0; --steps)
                    seq.SetNoteLengths(track, notes, in.Between(0, 4 * seq.Division));
            } else {
                seq.SetNoteLengths(track, notes, in.Between(0, 4 * seq.Division));
            }
            return;
        }
        case 35: {
            int index = 0;
            const std::vector<TTrackEvent*> row = someControls(seq, track, in, index);
            if (row.empty()) return;
            const bool drag = in.Flag();
            const TUndoKind kind = in.Flag() ? ukControlTime : ukMoveControl;
            TCommandHold hold;
            if (drag) hold = seq.BeginEventChange(track, kind, row, false);
            if (hold) {
                for (int steps = in.Between(1, 4); steps > 0; --steps)
                    seq.MoveControls(track, row, in.Between(-20, 20), tickOffsetOf(seq, in));
                if (in.Flag()) seq.AutoCorrectRow(track, index);
            } else {
                seq.MoveControls(track, row, in.Between(-20, 20), tickOffsetOf(seq, in));
            }
            return;
        }
        case 36: {
            const TSnap snap = snapOf(in);
            if (in.Flag()) seq.SelectOnly(track, someNotes(track, in));
            seq.QuantizeNotes(track, snap, in.Between(0, 100), in.Flag());
            return;
        }
        case 37: {
            int index = 0;
            (void)someControls(seq, track, in, index);
            seq.ThinRow(track, index, in.Between(0, 200));
            return;
        }
        case 38:
            seq.SelectOnly(track, someNotes(track, in));
            if (in.Flag())
                seq.SetSelectedVelocity(track, in.Between(-5, 140));
            else
                seq.SetNoteVelocities(track, someNotes(track, in), in.Between(0, 130));
            return;
        case 39:
            seq.SelectOnly(track, someNotes(track, in));
            seq.TransposeNotes(track, in.Between(-24, 24));
            return;
        case 40: {
            const int index = in.Flag() ? 7 : in.Between(0, 132);
            const int32_t from = in.Between(0, std::max(0, seq.EndOfSong()));
            const int32_t to = from + in.Between(0, 4 * seq.Division);
            seq.DrawControlLine(track, index, from, in.Between(0, 127), to, in.Between(0, 127),
                                seq.PKPNote());
            return;
        }
        case 41: {
            const int32_t start = in.Between(0, std::max(0, seq.EndOfSong()) + seq.Division);
            seq.CreateNote(track, start, start + in.Between(0, 2 * seq.Division),
                           in.Between(0, 127), in.Between(1, 127), {in.Flag(), in.Between(0, 127)});
            return;
        }
        default: {
            const std::vector<TTrackEvent*> notes = someNotes(track, in);
            if (!notes.empty()) seq.DeleteNotes(track, notes, nullptr);
            return;
        }
    }
}

// Every track in time order, whatever was done to it.
inline void checkTimeOrder(const TMidiSeq& seq, const std::string& done) {
    static const std::string unnamed;
    for (int i = 0; i < seq.TrackCount(); ++i) {
        if (seq.Track(i).CheckOrder(unnamed))
            throw TChainFailure(*seq.Track(i).CheckOrder("track " + std::to_string(i)) +
                                " after operations " + done);
    }
}

// Each track's events as the file holds them (time and message), for comparing a song with the song
// it saved.
inline std::vector<std::string> eventTexts(const TMidiSeq& seq) {
    std::vector<std::string> texts;
    for (int i = 0; i < seq.TrackCount(); ++i) {
        texts.push_back("track " + std::to_string(i));
        for (const TTrackEvent* e : seq.Track(i))
            if (!e->IsEndOfTrack()) texts.push_back(brief(*e));  // placed by the view mode
    }
    return texts;
}

// The song as a file would hold it now, without laying anything out as saving does.
inline std::vector<uint8_t> songBytes(const TMidiSeq& seq) {
    TByteWriter out;
    WriteHeader(out, {seq.Format, static_cast<uint16_t>(seq.TrackCount()), seq.Division});
    for (int i = 0; i < seq.TrackCount(); ++i)
        seq.Track(i).WriteChunk(out);
    return out.TakeBytes();
}

// When the operation made one new command: undo gives back the song exactly as it was before
// (before), and redo exactly as it was after (after).
inline void checkUndoRedo(TMidiSeq& seq, const TUndoCommand* lastBefore,
                          const std::vector<uint8_t>& before, const std::vector<uint8_t>& after,
                          const std::string& done) {
    const int count = seq.UndoCount();
    const TUndoCommand* last = seq.LastCommand();
    if (!last || last == lastBefore || seq.CommandPending()) return;
    const TUndoCommand* previous = count >= 2 ? &seq.UndoCommand(count - 2) : nullptr;
    if (previous != lastBefore) return;  // the history was cleared, or more than one was made
    seq.Undo();
    if (songBytes(seq) != before)
        throw TChainFailure("undo does not give back the song as it was after operations " + done);
    seq.Redo();
    if (songBytes(seq) != after)
        throw TChainFailure("redo does not give back the song as it was after operations " + done);
}

// A chain applied to a song. Every track must be in time order after each operation. Undo is
// checked either after each operation (checkUndoRedo: slow, names the operation) or once for the
// whole chain (UndoesWhole: undoing every command the history holds gives back the song as it
// was where the history began, redoing them the song as the chain left it).
class TEditChain {
public:
    TEditChain(const std::vector<std::vector<uint8_t>>& songs, std::span<const uint8_t> input,
               bool checkEachOperation)
        : songs_(songs), in_(input), checkEach_(checkEachOperation) {
        if (!seq_.LoadBytes(songs[in_.Byte() % songs.size()]))
            throw TChainFailure("a song no longer loads: " + seq_.LastLoadError);
        start_ = songBytes(seq_);
    }

    // Applies the operations; throws TChainFailure at the first broken rule.
    void Apply() {
        TMemoryClipboard clipboard;
        for (int n = 0; n < kMaxEditOperations && !in_.AtEnd(); ++n) {
            const int code = in_.Byte() % 43;
            done_ += (done_.empty() ? "" : " ") + std::to_string(code);
            const TUndoCommand* lastBefore = seq_.LastCommand();
            try {
                applyOne(seq_, clipboard, in_, code, songs_);
            } catch (const ECadenzoError&) {
                // Refused in words: the song must still be whole, which the checks see.
            }
            checkTimeOrder(seq_, done_);
            if (checkEach_)
                checkOperation(lastBefore);
            else
                followHistory(code);
        }
    }

    // Whether undoing every command leads back to where the history began and redoing them to
    // the song as it stands; false too when that cannot be told (see StartLost). The song is
    // left as it stands.
    bool UndoesWhole() {
        if (seq_.UndoCount() >= TMidiSeq::UndoLimit) startLost_ = true;
        if (startLost_ || seq_.CommandPending()) return false;
        // An empty history: start_ was taken where the song stands.
        if (seq_.UndoCount() == 0 && seq_.RedoCount() == 0) return true;
        const std::vector<uint8_t> end = songBytes(seq_);
        const int undone = undoAll();
        const bool backToStart = songBytes(seq_) == start_;
        redo(undone);
        return backToStart && songBytes(seq_) == end;
    }
    // True when commands may have fallen off the history's far end: no undo leads to where it
    // began.
    bool StartLost() const { return startLost_; }

    TMidiSeq& Seq() { return seq_; }
    // The operations' codes, for messages.
    const std::string& Done() const { return done_; }

private:
    void checkOperation(const TUndoCommand* lastBefore) {
        std::vector<uint8_t> after = songBytes(seq_);
        checkUndoRedo(seq_, lastBefore, start_, after, done_);
        start_ = std::move(after);
    }

    // Keeps start_ where undoing every command leads.
    void followHistory(int code) {
        if (seq_.UndoCount() >= TMidiSeq::UndoLimit) {
            startLost_ = true;
        } else if (beginsHistoryAnew(code)) {
            // What the operation laid out after beginning anew is in the history: where undoing
            // it leads is known only by undoing it.
            const int undone = undoAll();
            start_ = songBytes(seq_);
            startLost_ = false;
            redo(undone);
        } else if (seq_.UndoCount() == 0 && seq_.RedoCount() == 0) {
            start_ = songBytes(seq_);
            startLost_ = false;
        }
    }

    int undoAll() {
        int undone = 0;
        for (; seq_.UndoCount() > 0; ++undone)
            seq_.Undo();
        return undone;
    }
    void redo(int count) {
        for (; count > 0; --count)
            seq_.Redo();
    }

    const std::vector<std::vector<uint8_t>>& songs_;
    TEditInput in_;
    const bool checkEach_;
    TMidiSeq seq_;
    std::string done_;
    // The song as it was where the history began; with checkEach_, before the last operation.
    std::vector<uint8_t> start_;
    bool startLost_ = false;
};

// Whether eventTexts gives the two songs the same lines, without making them.
inline bool sameEvents(const TMidiSeq& seq, const TMidiSeq& again) {
    if (again.TrackCount() != seq.TrackCount()) return false;
    const auto held = [](const TTrack& track) {
        std::vector<const TTrackEvent*> events;
        for (const TTrackEvent* e : track)
            if (!e->IsEndOfTrack()) events.push_back(e);
        return events;
    };
    for (int i = 0; i < seq.TrackCount(); ++i) {
        const auto a = held(seq.Track(i)), b = held(again.Track(i));
        if (!std::equal(
                a.begin(), a.end(), b.begin(), b.end(),
                [](const TTrackEvent* x, const TTrackEvent* y) { return sameBrief(*x, *y); }))
            return false;
    }
    return true;
}

// The same events in every track (ends of track aside), or the first that differs.
inline void checkSameEvents(const TMidiSeq& seq, const TMidiSeq& again, const std::string& done) {
    if (sameEvents(seq, again)) return;
    const std::vector<std::string> before = eventTexts(seq), after = eventTexts(again);
    size_t i = 0;
    while (i < before.size() && i < after.size() && before[i] == after[i])
        ++i;
    const auto line = [&](const std::vector<std::string>& texts) {
        return i < texts.size() ? texts[i] : std::string("(nothing)");
    };
    throw TChainFailure("a saved song loads with other events after operations " + done +
                        ": line " + std::to_string(i) + " was \"" + line(before) + "\", is \"" +
                        line(after) + "\"");
}

// Saves the song, loads the saved bytes and checks them: the same events, the same bytes again.
inline void checkSaveAndLoad(TMidiSeq& seq, const std::string& done) {
    std::vector<uint8_t> saved;
    try {
        saved = seq.SaveBytes();
    } catch (const ECadenzoError& error) {
        throw TChainFailure(std::string("the song does not save: ") + error.what() +
                            " after operations " + done);
    }
    TMidiSeq again;
    if (!again.LoadBytes(saved))
        throw TChainFailure("a saved song does not load: " + again.LastLoadError +
                            " after operations " + done);
    checkSameEvents(seq, again, done);
    if (again.SaveBytes() != saved)
        throw TChainFailure("a loaded song saves other bytes after operations " + done);
}

// Loads the song the input's first byte picks, applies the chain, checks its undo and redo,
// saves the song as redoing left it, loads the saved bytes and checks them; throws
// TChainFailure at the first broken rule. Undo is checked once for the whole chain; when that
// fails, the chain is run again with undo and redo checked after each operation, to name the
// one that broke it.
inline void RunEditChain(const std::vector<std::vector<uint8_t>>& songs,
                         std::span<const uint8_t> input) {
    TEditChain chain(songs, input, false);
    chain.Apply();
    if (!chain.UndoesWhole()) {
        TEditChain stepwise(songs, input, true);
        stepwise.Apply();
        if (!chain.StartLost())
            throw TChainFailure(
                "undoing every command does not give back the song as it was where the history "
                "began, or redoing them the song as it stood, after operations " +
                chain.Done());
    }
    checkSaveAndLoad(chain.Seq(), chain.Done());
}

}  // namespace cadenzo::test
