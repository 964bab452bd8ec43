/*
 * Implements the edit transaction. Construction opens a scope on the sequence and destruction
 * closes it, and the outermost transaction ends the command it began. Each event primitive calls
 * keep on the track before changing it and marks every touched event changed. The track-list
 * operations keep the track order instead and note a change of the tracks. A moved-from
 * transaction has a null sequence, and its destructor does nothing.
 */
#include "seq/SongEdit.h"

#include <algorithm>

#include "core/PassMarks.h"
#include "seq/MidiSeq.h"

namespace cadenzo {

TSongEdit::TSongEdit(TMidiSeq& seq, bool outermost) : seq_(&seq), outermost_(outermost) {
    seq_->openScope();
}

// Only the new object closes the scope; the old one is left with a null sequence.
TSongEdit::TSongEdit(TSongEdit&& other) noexcept : seq_(other.seq_), outermost_(other.outermost_) {
    other.seq_ = nullptr;
}

TSongEdit::~TSongEdit() {
    if (!seq_) return;
    // The outermost transaction ends its command before the depth drops and the scope closes.
    if (outermost_) Finish();
    --seq_->transaction_.Depth;
    seq_->closeScope();
}

bool TSongEdit::OwnsCommand() const {
    return outermost_ && seq_->transaction_.Began;
}

void TSongEdit::Finish() {
    if (!OwnsCommand()) return;
    // Began is cleared first, so a second Finish, or the destructor's, does nothing.
    seq_->transaction_.Began = false;
    seq_->endCommand();
}

void TSongEdit::keep(TTrack& track) {
    seq_->keepTrack(track);
}

// --- events -----------------------------------------------------------------------------------

TTrackEvent* TSongEdit::Insert(TTrack& track, std::unique_ptr<TTrackEvent> event) {
    keep(track);
    // From here the track holds the event.
    TTrackEvent* raw = event.release();
    track.InsertSorted(raw);
    seq_->markChanged(raw, &track);
    return raw;
}

void TSongEdit::InsertHeldAt(TTrack& track, int index, const std::vector<TTrackEvent*>& events) {
    if (events.empty()) return;
    keep(track);
    // The index is clamped: -3 becomes 0, and an index past Count appends. The events go in at
    // index, index+1 and so on, in the order given, with no sorting by time.
    index = std::clamp(index, 0, track.Count());
    for (TTrackEvent* e : events) {
        track.InsertAt(index++, e);
        seq_->markChanged(e, &track);
    }
}

std::vector<TTrackEvent*> TSongEdit::InsertAll(TTrack& track,
                                               std::vector<std::unique_ptr<TTrackEvent>> events) {
    std::vector<TTrackEvent*> raw;
    raw.reserve(events.size());
    for (auto& e : events)
        raw.push_back(e.release());
    InsertHeld(track, raw);
    return raw;
}

void TSongEdit::InsertHeld(TTrack& track, const std::vector<TTrackEvent*>& events) {
    if (events.empty()) return;
    keep(track);
    track.InsertAllSorted(events);
    for (TTrackEvent* e : events)
        seq_->markChanged(e, &track);
}

int TSongEdit::Remove(TTrack& track, const std::vector<TTrackEvent*>& events) {
    TPassMarks doomed;
    // Duplicates and events the track does not hold are dropped, so the count can be below
    // events.size().
    for (TTrackEvent* e : events)
        if (!doomed.Has(e) && TMidiSeq::holds(track, e)) doomed.Add(e);
    // With nothing to remove, it returns before keep.
    if (doomed.Empty()) return 0;
    keep(track);
    for (const TTrackEvent* e : doomed.Added())
        seq_->markChanged(e, &track);
    return track.RemoveEvents(doomed);
}

void TSongEdit::Modify(TTrack& track, const std::vector<TTrackEvent*>& events,
                       const std::function<void(TTrackEvent&)>& change) {
    if (events.empty()) return;
    keep(track);
    for (TTrackEvent* e : events) {
        // Each event's content is kept before change alters it; the track is reordered once, after
        // all the changes.
        seq_->keepContent(*e);
        change(*e);
        seq_->markChanged(e, &track);
    }
    track.RepositionEvents(events);
}

void TSongEdit::Shift(TTrack& track, const std::vector<TTrackEvent*>& events,
                      const std::function<int32_t(const TTrackEvent&)>& newTime) {
    if (events.empty()) return;
    keep(track);
    for (TTrackEvent* e : events) {
        seq_->keepContent(*e);
        e->Time = newTime(*e);
        seq_->markChanged(e, &track);
    }
    // Stable: events of one tick keep their order.
    track.SortByTime();
}

// --- tracks -------------------------------------------------------------------------------------

TTrack& TSongEdit::Touch(TTrack& track) {
    keep(track);
    return track;
}

TTrack& TSongEdit::AddTrack(int index, std::unique_ptr<TTrack> track) {
    seq_->keepTrackOrder();
    auto& tracks = seq_->tracks_;
    // An index of 0 or below becomes 1, and one past the end becomes size, an append.
    index = std::clamp(index, 1, static_cast<int>(tracks.size()));
    // The reference is taken before the pointer is moved into the list.
    TTrack& added = *track;
    tracks.insert(tracks.begin() + index, std::move(track));
    added.Touched = true;
    seq_->noteChange({.Tracks = true});
    return added;
}

void TSongEdit::RemoveTrack(int index) {
    auto& tracks = seq_->tracks_;
    if (index <= 0 || index >= static_cast<int>(tracks.size())) return;
    seq_->keepTrackOrder();
    std::unique_ptr<TTrack> gone = std::move(tracks[static_cast<size_t>(index)]);
    tracks.erase(tracks.begin() + index);
    // A recording command takes the removed track for undo; otherwise gone destroys it when the
    // method returns.
    if (TUndoCommand* command = seq_->history_.Recording())
        command->Before.KeepRemovedTrack(std::move(gone));
    // The reference tracks list no more of its events.
    seq_->markDirty(*seq_->conductor_, AllKinds);
    seq_->noteChange({.Tracks = true});
}

void TSongEdit::MoveTrack(int from, int to) {
    auto& tracks = seq_->tracks_;
    const int count = static_cast<int>(tracks.size());
    // to is the track's final index: with tracks 0,A,B,C,D, moving 1 to 3 gives 0,B,C,A,D.
    if (from <= 0 || from >= count || to <= 0 || to >= count || from == to) return;
    seq_->keepTrackOrder();
    std::unique_ptr<TTrack> moving = std::move(tracks[static_cast<size_t>(from)]);
    tracks.erase(tracks.begin() + from);
    tracks.insert(tracks.begin() + to, std::move(moving));
    seq_->noteChange({.Tracks = true});
}

void TSongEdit::SetTrackString(TTrack& track, TTrackString which, const std::string& text) {
    std::string& field = which == tsCopyright   ? track.Copyright
                         : which == tsTrackName ? track.Name
                                                : track.Instrument;
    // An unchanged text returns before keep, leaving nothing to undo.
    if (field == text) return;
    keep(track);
    field = text;
    TStringEvent* event = nullptr;
    for (TTrackEvent* e : track) {
        if (e->IsMeta() && static_cast<TMetaEvent*>(e)->MetaType == which) {
            // Only the first meta event of the kind is looked at; if it is no TStringEvent the
            // cast yields null and a new text event goes in at tick 0.
            event = dynamic_cast<TStringEvent*>(e);
            break;
        }
    }
    if (event)
        Modify(track, {event}, [&](TTrackEvent& e) { static_cast<TStringEvent&>(e).Text = text; });
    else
        Insert(track, std::make_unique<TStringEvent>(static_cast<uint8_t>(which), text, 0));
    track.ChangedKinds |= KindBit(catHeaderText);
    seq_->noteChange({.Kinds = KindBit(catHeaderText)});
}

// --- the command --------------------------------------------------------------------------------

void TSongEdit::SetPlural(bool plural) {
    TUndoCommand* last = seq_->history_.Last();
    // Only a pending last command is changed, and only when the flag differs, so the undo history
    // is announced only on a real change.
    if (!last || !seq_->history_.Pending() || last->Plural == plural) return;
    last->Plural = plural;
    seq_->noteChange({.UndoHistory = true});
}

void TSongEdit::ContinuesSetup(int slot, const TTrack& track) {
    TUndoCommand* last = seq_->history_.Last();
    // The same guard: the slot and track are set only on a pending last command.
    if (!last || !seq_->history_.Pending()) return;
    last->ContinuedSlot = slot;
    last->ContinuedTrack = &track;
}

}  // namespace cadenzo
