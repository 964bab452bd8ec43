// The sequence's undo history: recording the single changes of a command, and taking the newest
// command back.

#include <algorithm>
#include <cassert>

#include "core/Errors.h"
#include "seq/MidiSeq.h"

namespace cadenzo {

// --- recording ----------------------------------------------------------------------------

TUndoCommand& TMidiSeq::BeginCommand(TUndoKind kind) {
    forgetChange();
    TUndoCommand& command = history_.Begin(kind, viewMode_);
    noteChange({.UndoHistory = true});
    return command;
}

TUndo& TMidiSeq::AddRecord(TUndoKind kind, TAddMode mode) {
    Modified = true;
    bool started;
    TUndo& record = history_.Add(kind, mode, viewMode_, started);
    if (started) noteChange({.UndoHistory = true});
    return record;
}

TUndo& TMidiSeq::AddEventRecord(TUndoKind kind, TAddMode mode, int index, TEventList* container,
                                TTrackEvent* event) {
    if (mode == amLast && !history_.Suspended() && (history_.Empty() || !history_.Pending()))
        throw ECadenzoError("Add with no undo or no command pending");
    TUndo& record = AddRecord(kind, mode);
    record.Event = event;
    record.Container = container;
    record.Index = index;
    const bool stored = !history_.IsScratch(record);
    switch (UndoKindInfo(kind).Type) {
        case utReplace:
            record.SavedCopy = TTrackEvent::Clone(*event);
            break;
        case utDeleted:
        case utExtracted:
            // The record keeps a deleted event alive until it is dropped or undone.
            if (stored && TrackOfList(container)) {
                event->IncRef();
                record.HoldsEvent = true;
            }
            record.OldTime = event->Time;
            break;
        case utTimeChange:
            record.OldTime = event->Time;
            break;
        default:
            break;
    }
    markChanged(event, container);
    return record;
}

TUndo& TMidiSeq::AddTrackRecord(TUndoKind kind, TAddMode mode, int index, TTrack* track) {
    TUndo& record = AddRecord(kind, mode);
    record.Track = track;
    record.Index = index;
    return record;
}

TUndo& TMidiSeq::AddSetupRecord(TUndoKind kind, TAddMode mode, int slot, int oldValue,
                                TTrack* track) {
    TUndo& record = AddRecord(kind, mode);
    record.Slot = static_cast<uint8_t>(slot);
    record.OldValue = oldValue;
    record.Track = track;
    track->ChangedKinds |= KindBit(catControls);
    track->EarlyKinds |= KindBit(catControls);
    noteChange({.Kinds = KindBit(catControls)});
    return record;
}

TUndo& TMidiSeq::AddStringRecord(TUndoKind kind, TAddMode mode, TTrackString which,
                                 const std::string& oldText, TTrack* track) {
    TUndo& record = AddRecord(kind, mode);
    record.Which = static_cast<uint8_t>(which);
    record.SavedString = oldText;
    record.Track = track;
    track->ChangedKinds |= KindBit(catHeaderText);
    track->EarlyKinds |= KindBit(catHeaderText);
    noteChange({.Kinds = KindBit(catHeaderText)});
    return record;
}

void TMidiSeq::DeleteEventWithUndo(TTrackEvent* event, TEventList& container, TAddMode mode) {
    const int index = container.IndexOf(event);
    if (index < 0) return;
    AddEventRecord(ukDeleteEvent, mode, index, &container, event);
    container.Delete(index);
}

void TMidiSeq::ChangeEventTimeWithUndo(TTrackEvent* event, TEventList& list, int32_t newTime,
                                       TAddMode mode) {
    AddEventRecord(ukTimeChange, mode, list.IndexOf(event), &list, event);
    event->Time = newTime;
    list.RepositionEvent(event);
}

void TMidiSeq::EndCommand() {
    TChangeScope scope(*this);
    history_.End();
    forgetChange();
    Refresh(AllKinds & static_cast<TKindSet>(~deferredKinds_));
}

void TMidiSeq::SetPlural(bool plural) {
    TChangeScope scope(*this);
    TUndoCommand* last = history_.Last();
    if (!last || last->Plural == plural) return;
    last->Plural = plural;
    noteChange({.UndoHistory = true});
}

std::string TMidiSeq::UndoCaption() const {
    return history_.Empty() ? "&Undo" : history_.Last()->Caption();
}

void TMidiSeq::ClearUndo() {
    TChangeScope scope(*this);
    forgetChange();
    history_.Clear();
    noteChange({.UndoHistory = true});
}

// --- undoing ------------------------------------------------------------------------------

void TMidiSeq::undoShift(TUndo& r) {
    TEventList& list = *r.Container;
    for (size_t i = 0; i < r.SavedEvents.size(); ++i)
        r.SavedEvents[i]->Time = r.SavedTimes[i];
    const auto first = static_cast<size_t>(r.Index);
    // The later records of the command were undone first: the list holds the same events as
    // right after the shift.
    assert(static_cast<size_t>(list.Count()) == first + r.SavedEvents.size());
    std::vector<TTrackEvent*> items(list.begin(),
                                    list.begin() + static_cast<std::ptrdiff_t>(first));
    items.insert(items.end(), r.SavedEvents.begin(), r.SavedEvents.end());
    list.TakeItems(std::move(items));
    if (TTrack* owner = TrackOfList(&list)) markDirty(*owner, AllKinds);
}

void TMidiSeq::Undo() {
    TChangeScope scope(*this);
    forgetChange();
    std::unique_ptr<TUndoCommand> command = history_.TakeLast();
    if (!command) return;
    undoing_ = true;
    const TViewMode previousMode = viewMode_;
    SetViewMode(vmUndoing);
    for (auto it = command->Records.rbegin(); it != command->Records.rend(); ++it)
        undoRecord(**it);
    Refresh(AllKinds);
    ClassifyTracks();
    SetViewMode(previousMode);
    command.reset();
    noteChange({.UndoHistory = true});
    undoing_ = false;
}

void TMidiSeq::undoRecord(TUndo& r) {
    if (r.SavedSettings) {
        // A track's own settings, whatever the command's kind.
        if (r.Track) {
            r.Track->RealTime = r.SavedSettings->RealTime;
            r.Track->Snap = std::move(r.SavedSettings->Snap);
            noteChange({.Tracks = true});
        }
        return;
    }
    const TUndoKindInfo& info = UndoKindInfo(r.Kind);
    switch (info.Class) {
        case ucEvent: {
            TEventList* list = r.Container;
            TTrackEvent* e = r.Event;
            if (list && !e && info.Type == utTimeChange) {
                undoShift(r);
                return;
            }
            if (!list || !e) return;
            TTrack* owner = TrackOfList(list);
            if (owner) markDirty(*owner, KindBit(e->Category()));
            // An event that changed or moved goes back to its place as well, not merely to a
            // place its time allows.
            const auto backInPlace = [&] {
                const int at = list->IndexOf(e);
                if (at >= 0 && r.Index >= 0)
                    list->Move(at, std::min(r.Index, list->Count() - 1));
                else
                    list->RepositionEvent(e);
            };
            switch (info.Type) {
                case utReplace: {
                    // The links belong to the track as it is now; they are made anew.
                    const uint8_t flags = e->Flags;
                    e->Assign(*r.SavedCopy);
                    e->Flags = flags;
                    e->RingNext = e->Partner = nullptr;
                    r.SavedCopy.reset();
                    backInPlace();
                    if (owner) markDirty(*owner, KindBit(e->Category()));
                    break;
                }
                case utCreated:
                    list->Remove(e);
                    break;
                case utDeleted:
                case utExtracted:
                    if (info.Type == utExtracted) e->Time = r.OldTime;
                    list->InsertAt(std::clamp(r.Index, 0, list->Count()), e);
                    r.ReleaseEvent();
                    break;
                case utInserted: {
                    list->Remove(e);
                    break;
                }
                case utTimeChange:
                    e->Time = r.OldTime;
                    backInPlace();
                    break;
            }
            return;
        }
        case ucTrack:
        case ucRecording: {
            switch (r.Kind) {
                case ukNewTrack:
                case ukCopyTrack:
                case ukRecord: {
                    const int index = IndexOfTrack(r.Track);
                    if (index > 0) {
                        r.OwnedTrack = std::move(tracks_[static_cast<size_t>(index)]);
                        tracks_.erase(tracks_.begin() + index);
                        r.OwnedTrack->Clear();
                    }
                    break;
                }
                case ukDeleteTrack:
                    if (r.OwnedTrack) {
                        const int index = std::clamp(r.Index, 1, TrackCount());
                        markDirty(*r.OwnedTrack, AllKinds);
                        tracks_.insert(tracks_.begin() + index, std::move(r.OwnedTrack));
                    }
                    break;
                case ukMoveTrack: {
                    const int from = IndexOfTrack(r.Track);
                    if (from > 0) {
                        auto track = std::move(tracks_[static_cast<size_t>(from)]);
                        tracks_.erase(tracks_.begin() + from);
                        tracks_.insert(tracks_.begin() + std::clamp(r.Index, 1, TrackCount()),
                                       std::move(track));
                    }
                    break;
                }
                case ukPortChange:
                case ukChannelChange: {
                    TTrack* track = r.Track;
                    if (r.Event) {
                        // One event moved to another port or channel.
                        if (r.Kind == ukPortChange)
                            r.Event->Port = static_cast<uint8_t>(r.OldValue);
                        else
                            r.Event->SetChannel(r.OldValue);
                    } else if (r.Kind == ukPortChange) {
                        track->Port = r.OldValue;
                        for (TTrackEvent* e : *track) {
                            if (e->IsMeta())
                                static_cast<TMetaEvent*>(e)->SetPort(r.OldValue);
                            else
                                e->Port = static_cast<uint8_t>(r.OldValue);
                        }
                    } else {
                        track->Channel = static_cast<uint8_t>(r.OldValue);
                        for (TTrackEvent* e : *track)
                            if (e->IsChannelMessage()) e->SetChannel(r.OldValue);
                    }
                    markDirty(*track, AllKinds);
                    break;
                }
                case ukMergeTrack: {
                    auto* target = static_cast<TTrack*>(r.Container);
                    for (TTrackEvent* e : r.HeldEvents)
                        target->Remove(e);
                    // What the source gained since (a placed end of track) is let go.
                    std::vector<TTrackEvent*> gained;
                    for (TTrackEvent* e : *r.Track)
                        if (std::find(r.SavedEvents.begin(), r.SavedEvents.end(), e) ==
                            r.SavedEvents.end())
                            gained.push_back(e);
                    for (TTrackEvent* e : gained) {
                        r.Track->Remove(e);
                    }
                    // The moved events go back with the reference the record held.
                    r.HeldEvents.clear();
                    r.Track->TakeItems(std::move(r.SavedEvents));
                    markDirty(*target, AllKinds);
                    markDirty(*r.Track, AllKinds);
                    break;
                }
                default:
                    break;
            }
            noteChange({.Tracks = true});
            return;
        }
        case ucSetup: {
            TTrack* track = r.Track;
            TTrackEvent* e = track ? track->Setup.Get(r.Slot) : nullptr;
            if (!e || track->IsConductor()) return;
            if (r.OldValue < 0)
                track->Setup.Set(r.Slot, nullptr);
            else
                e->SetControlValue(r.OldValue);
            return;
        }
        case ucMeasures: {
            // A paste: the pasted events still in their track go again.
            if (TTrack* track = TrackOfList(r.Container)) {
                for (TTrackEvent* e : r.SavedEvents) {
                    if (track->IndexOf(e) < 0) continue;
                    track->Remove(e);
                }
                markDirty(*track, AllKinds);
            }
            r.SavedEvents.clear();
            return;
        }
        case ucParameters: {
            // The lists come back as they were (the events that set them stay as they are).
            if (r.Track) {
                r.Track->Params.RPN.Entries = r.SavedRPN;
                r.Track->Params.NRPN.Entries = r.SavedNRPN;
                r.Track->ChangedKinds |= KindBit(catParameterNumbers);
                noteChange({.Kinds = KindBit(catParameterNumbers)});
            }
            return;
        }
        case ucString: {
            TTrack* track = r.Track;
            if (!track) return;
            std::string* field = r.Which == tsCopyright   ? &track->Copyright
                                 : r.Which == tsTrackName ? &track->Name
                                                          : &track->Instrument;
            *field = r.SavedString;
            for (TTrackEvent* e : *track) {
                if (e->IsMeta() && static_cast<TMetaEvent*>(e)->MetaType == r.Which) {
                    if (auto* text = dynamic_cast<TStringEvent*>(e)) text->Text = r.SavedString;
                    break;
                }
            }
            track->ChangedKinds |= KindBit(catHeaderText);
            noteChange({.Kinds = KindBit(catHeaderText)});
            return;
        }
        default:
            return;
    }
}

}  // namespace cadenzo
