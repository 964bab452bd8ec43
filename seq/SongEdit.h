#pragma once
// The one way to change a song: an edit transaction of the sequence. TMidiSeq::Edit(kind)
// opens one; an operation that opens one while another is open joins it, so a whole operation
// (and a dialog that groups operations) is one transaction. At its first change the outermost
// transaction begins an undoable command of its kind, unless a command is held open (a drag:
// TMidiSeq::HoldCommand), which it then joins; a transaction that changes nothing leaves no
// command. The command ends when the outermost transaction that began it goes out of scope.
// The transaction offers the few changes every edit is made of; each keeps what undo needs
// before it changes anything (see TSongSnapshot) and marks the kinds of events it touched, so
// that the sequence refreshes what derives from them and tells its listeners once the outermost
// operation is complete.
//
//     auto edit = seq.Edit(ukCreateNote);
//     TTrackEvent* on = edit.Insert(track, TTrackEvent::Create(0, 0x90, 60, 100));
//     edit.Modify(track, {on}, [](TTrackEvent& e) { e.Time = 480; });
//
// Only the thread that owns the sequence may hold one.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "seq/Undo.h"

namespace cadenzo {

class TMidiSeq;
class TSnap;
class TTrack;
class TTrackEvent;
struct TRealTimeSettings;

class TSongEdit {
public:
    TSongEdit(TSongEdit&& other) noexcept;
    TSongEdit& operator=(TSongEdit&&) = delete;
    TSongEdit(const TSongEdit&) = delete;
    TSongEdit& operator=(const TSongEdit&) = delete;
    ~TSongEdit();

    // --- events -------------------------------------------------------------------------------
    // Puts an event into the track at its place in time (before the first event it does not
    // sort after); returns it, now held by the track.
    TTrackEvent* Insert(TTrack& track, std::unique_ptr<TTrackEvent> event);
    // Events another list may hold too, in the order given from an index of the track on (a
    // paste before or after a row of the event list); the track takes a hold of its own.
    void InsertHeldAt(TTrack& track, int index, const std::vector<TTrackEvent*>& events);
    // Many events at once, in one pass over the track: each goes where Insert would put it,
    // those of one place in the order given. Returns them, held by the track.
    std::vector<TTrackEvent*> InsertAll(TTrack& track,
                                        std::vector<std::unique_ptr<TTrackEvent>> events);
    // The same for events another list may hold too (a clipboard's): the track takes a hold of
    // its own on each.
    void InsertHeld(TTrack& track, const std::vector<TTrackEvent*>& events);
    // Takes the events out of the track in one pass; events not in it are passed over. Returns
    // how many went.
    int Remove(TTrack& track, const std::vector<TTrackEvent*>& events);
    // Changes the events' content (time, data) through change, then puts them in order again.
    // The events must be in the track.
    void Modify(TTrack& track, const std::vector<TTrackEvent*>& events,
                const std::function<void(TTrackEvent&)>& change);
    // Moves the events of the track to new times, keeping the order of events that share a
    // tick (a stable sort of the whole track): the measure operations' shift of time.
    void Shift(TTrack& track, const std::vector<TTrackEvent*>& events,
               const std::function<int32_t(const TTrackEvent&)>& newTime);

    // --- tracks -------------------------------------------------------------------------------
    // Keeps the track as it is now before its own fields change (names, port, channel,
    // settings, parameter lists); the primitives above do this themselves.
    TTrack& Touch(TTrack& track);
    // A new track at the index (1 .. count); returns it.
    TTrack& AddTrack(int index, std::unique_ptr<TTrack> track);
    // Takes the track at the index (1 .. count-1) out of the song; the command keeps it.
    void RemoveTrack(int index);
    void MoveTrack(int from, int to);
    // A track text: the field and the track's first text event of its kind (one at tick 0 when
    // it has none).
    void SetTrackString(TTrack& track, TTrackString which, const std::string& text);

    // --- the command --------------------------------------------------------------------------
    // The command covers more than one object ("&Undo Delete Notes").
    void SetPlural(bool plural);
    // Marks the command as one a later change of the same setup slot of the track continues.
    void ContinuesSetup(int slot, const TTrack& track);
    // Whether this is the outermost transaction and it began the command (the operation is the
    // whole command, not a step of a larger one).
    bool OwnsCommand() const;
    // Ends the command now rather than when the transaction goes out of scope.
    void Finish();

private:
    friend class TMidiSeq;
    TSongEdit(TMidiSeq& seq, bool outermost);
    // Keeps the track for undo and marks the song modified.
    void keep(TTrack& track);

    TMidiSeq* seq_;
    bool outermost_;
};

// A command kept open across operations (see TMidiSeq::HoldCommand); it ends when the hold is
// let go or destroyed.
class TCommandHold {
public:
    TCommandHold() = default;
    TCommandHold(TCommandHold&& other) noexcept;
    TCommandHold& operator=(TCommandHold&& other) noexcept;
    TCommandHold(const TCommandHold&) = delete;
    TCommandHold& operator=(const TCommandHold&) = delete;
    ~TCommandHold() { Release(); }

    explicit operator bool() const { return seq_ != nullptr; }
    // Ends the command (if it is still the open one).
    void Release();

private:
    friend class TMidiSeq;
    TCommandHold(TMidiSeq& seq, const TUndoCommand* command) : seq_(&seq), command_(command) {}

    TMidiSeq* seq_ = nullptr;
    const TUndoCommand* command_ = nullptr;
};

}  // namespace cadenzo
