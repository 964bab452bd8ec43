// Track and tempo edits of the sequence, each recorded for undo.

#include <algorithm>

#include "core/Errors.h"
#include "seq/MidiSeq.h"

namespace cadenzo {

void TMidiSeq::announceTracksChanged() {
    if (OnTracksChanged) OnTracksChanged();
}

// Insertion index is clamped to 1..TrackCount(), so a new track never goes before index 0 and an
// index past the end appends; with 4 tracks, NewTrack(0) inserts at 1 and NewTrack(9) inserts at
// 4.
TTrack& TMidiSeq::NewTrack(int index) {
    index = std::clamp(index, 1, TrackCount());
    auto track = std::make_unique<TTrack>(*env_);
    TTrack& t = *track;
    // The undo record gets the raw address before the unique_ptr moves into tracks_; moving the
    // pointer does not move the track, so t stays valid.
    AddTrackRecord(ukNewTrack, amNew, index, &t);
    tracks_.insert(tracks_.begin() + index, std::move(track));
    // Whether the end-of-track event is placed as deferred depends on the end-of-track bit of
    // deferredKinds_.
    t.PlaceEndEvent(deferredKinds_ & KindBit(catEndOfTrack));
    t.Channel = static_cast<uint8_t>(FreeChannel(t.Port, &t));
    // Track classes are worked out again only after the list has its new member, then listeners
    // are told.
    ClassifyTracks();
    announceTracksChanged();
    return t;
}

void TMidiSeq::DeleteTrack(int index) {
    // Index 0 and indexes past the end are ignored without any record.
    if (index <= 0 || index >= TrackCount()) return;
    TTrack& t = Track(index);
    // Read while the track is still in the list, since the sysex refresh below needs to know it
    // afterwards.
    const bool heldSysEx = t.HasKind(catSysEx);
    TUndo& record = AddTrackRecord(ukDeleteTrack, amPending, index, &t);
    // The record takes ownership before the erase, so the erase removes an empty slot and the
    // track lives on for undo.
    record.OwnedTrack = std::move(tracks_[static_cast<size_t>(index)]);
    tracks_.erase(tracks_.begin() + index);
    if (heldSysEx) {
        // The port tracks listed the deleted track's system exclusive: list them anew.
        conductor_->DirtyKinds |= KindBit(catSysEx);
        Refresh(KindBit(catSysEx));
    }
    ClassifyTracks();
    Modified = true;
    announceTracksChanged();
}

void TMidiSeq::MoveTrack(int from, int to) {
    if (from <= 0 || from >= TrackCount() || to <= 0 || to >= TrackCount() || from == to) return;
    TUndo& record = AddTrackRecord(ukMoveTrack, amNew, from, &Track(from));
    record.SecondIndex = to;
    auto track = std::move(tracks_[static_cast<size_t>(from)]);
    tracks_.erase(tracks_.begin() + from);
    tracks_.insert(tracks_.begin() + to, std::move(track));
    ClassifyTracks();
    announceTracksChanged();
}

void TMidiSeq::MergeTrack(int from, int into) {
    // The target may be track 0, but track 0 is never merged away.
    if (from <= 0 || from >= TrackCount() || into < 0 || into >= TrackCount() || from == into)
        return;
    TTrack& source = Track(from);
    TTrack& target = Track(into);
    BeginCommand(ukMergeTrack);
    TUndo& record = AddRecord(ukMergeTrack, amLast);
    record.Track = &source;
    record.Container = &target;
    // SavedEvents is a copy of the whole source list, header text and end-of-track included, for
    // undo.
    record.SavedEvents.assign(source.begin(), source.end());
    std::vector<TTrackEvent*> kept;
    for (TTrackEvent* e : record.SavedEvents) {
        // Header text and end-of-track events stay in the source; every other event moves to the
        // target.
        if (e->Category() == catHeaderText || e->IsEndOfTrack()) {
            kept.push_back(e);
            continue;
        }
        // The record and the target each hold the moved event; the source lets it go.
        e->IncRef();
        record.HeldEvents.push_back(e);
        target.InsertSorted(e);
        e->DecRef();
    }
    // When AddRecord handed back the shared scratch record, it is reset here so the lists just
    // filled do not stay in it.
    if (&record == &scratchRecord_) record.Reset(ukMergeTrack);
    // The source is left holding only the kept header text and end-of-track events.
    source.TakeItems(std::move(kept));
    source.DirtyKinds = target.DirtyKinds = AllKinds;
    // Deferred kinds are left out of the refresh; if deferredKinds_ has the end-of-track bit,
    // end-of-track is not refreshed here.
    Refresh(AllKinds & static_cast<TKindSet>(~deferredKinds_));
    // The source is found again by address and deleted inside the same command, so one undo
    // restores both the merge and the track.
    DeleteTrack(IndexOfTrack(&source));
    EndCommand();
}

void TMidiSeq::SetTrackString(TTrack& track, int which, const std::string& text) {
    std::string* field = which == tsCopyright   ? &track.Copyright
                         : which == tsTrackName ? &track.Name
                                                : &track.Instrument;
    if (*field == text) return;
    // Inside a pending command (the file or track properties) the change joins that command.
    const bool ownCommand = !commandPending_;
    if (ownCommand) BeginCommand(ukStringChange);
    // The old field value is recorded before it is overwritten.
    AddStringRecord(ukStringChange, amLast, which, *field, &track);
    *field = text;
    TStringEvent* event = nullptr;
    for (TTrackEvent* e : track) {
        if (e->IsMeta() && static_cast<TMetaEvent*>(e)->MetaType == which) {
            // The first meta event of that type is used; if it is not a TStringEvent the cast
            // gives null and a new event is made instead.
            event = dynamic_cast<TStringEvent*>(e);
            break;
        }
    }
    if (event) {
        event->Text = text;
    } else {
        // A missing text event is made at tick 0; the track takes the raw pointer, and the record
        // keeps its insertion index for undo.
        auto created = std::make_unique<TStringEvent>(static_cast<uint8_t>(which), text, 0);
        TStringEvent* e = created.release();
        const int index = track.InsertSorted(e);
        AddEventRecord(ukCreateEvent, amLast, index, &track, e);
    }
    if (ownCommand) EndCommand();
}

void TMidiSeq::SetMuted(TTrack& track, bool muted) {
    // Only the muted bit changes: no undo record, no Modified flag and no announcement; the
    // transport's SetMuted also updates playback.
    track.States = muted ? (track.States | tsMuted) : (track.States & ~tsMuted);
}

// --- tempo --------------------------------------------------------------------------------

void TMidiSeq::tempoChanged() {
    // The default tempo is kept before listeners get the tempo in force at tick 0.
    tempo_.KeepDefault();
    if (OnTempoChanged) OnTempoChanged(tempo_.TempoValueAt(0));
}

TTempoEvent* TMidiSeq::SetTempo(int32_t tick, uint32_t microsecondsPerQuarter) {
    // found is the tempo event in force at tick, which may be the default one.
    auto& found = const_cast<TTempoEvent&>(tempo_.TempoAt(tick));
    // A non-default event already at that exact tick is returned unchanged; the new value is not
    // applied to it.
    if (found.Time == tick && !tempo_.IsDefault(&found)) return &found;
    // A default tempo at tick 0 is dropped so the new event takes its place.
    if (tempo_.IsDefault(&found) && tick == 0) tempo_.Remove(&found);
    auto* event = new TTempoEvent();
    event->Time = tick;
    event->SetMicrosecondsPerQuarter(microsecondsPerQuarter);
    // The scale is Division times 1000; with Division 480 it is 480000.0.
    event->SetTempoScale(Division * 1000.0);
    BeginCommand(ukNewTempo);
    const int index = conductor_->InsertSorted(event);
    AddEventRecord(ukCreateEvent, amLast, index, conductor_, event);
    EndCommand();
    tempoChanged();
    return event;
}

void TMidiSeq::DeleteTempo(TTempoEvent* event) {
    // Null, the default tempo and events not in the tempo list are ignored.
    if (!event || tempo_.IsDefault(event) || tempo_.IndexOf(event) < 0) return;
    // The event leaves the tempo list first, then the conductor removes it with an undo record.
    tempo_.Remove(event);
    BeginCommand(ukDeleteTempo);
    DeleteEventWithUndo(event, *conductor_, amLast);
    EndCommand();
    tempoChanged();
}

}  // namespace cadenzo
