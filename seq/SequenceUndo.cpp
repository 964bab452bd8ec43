// The sequence's undo history and its deferred refresh of derived data.

#include <algorithm>

#include "core/Errors.h"
#include "seq/MidiSeq.h"

namespace cadenzo {
namespace {

// Refresh counts these two kinds only from the conductor track: an ordinary track's marks for them
// are masked off before the dirty set is formed.
constexpr TKindSet kMapKinds = KindBit(catTimeSignature) | KindBit(catTempo);

}  // namespace

// --- recording ----------------------------------------------------------------------------

TUndoCommand& TMidiSeq::BeginCommand(uint8_t kind) {
    // Always opens a new command, and marks it pending so that later records added in amLast mode
    // join it until EndCommand clears the flag.
    TUndoCommand& command = lastCommandFor(amNew, kind);
    commandPending_ = true;
    return command;
}

// Picks the command a record goes into. amLast and amLastAny reuse the newest command, and amLast
// also demands a pending one. amPending reuses the newest only while a command is pending;
// otherwise it opens one and marks it pending. Any other mode opens a new command.
TUndoCommand& TMidiSeq::lastCommandFor(int mode, uint8_t kind) {
    if (mode == amLast || mode == amLastAny) {
        if (history_.empty()) throw ECadenzoError("Add to empty undo");
        if (mode == amLast && !commandPending_)
            throw ECadenzoError("Adding with no pending command");
        return *history_.back();
    }
    if (mode == amPending && commandPending_ && !history_.empty()) return *history_.back();
    // The command keeps the view mode that was current when it was opened.
    history_.push_back(std::make_unique<TUndoCommand>(kind, viewMode_));
    // The oldest command is dropped past UndoLimit: with a limit of 100, the 101st push erases
    // history_[0], and the new command stays at back().
    if (static_cast<int>(history_.size()) > UndoLimit) history_.erase(history_.begin());
    if (mode == amPending) commandPending_ = true;
    // OnUndoChange is called only when a command is opened, not when a record joins an existing
    // one.
    if (OnUndoChange) OnUndoChange();
    return *history_.back();
}

TUndo& TMidiSeq::AddRecord(uint8_t kind, int mode) {
    // The song is marked modified even while undo is suspended.
    Modified = true;
    // While undo is suspended, every call hands out the same scratch record, reset to the new
    // kind. Callers can still fill in its fields, but the history does not grow, and each call
    // overwrites what the previous one wrote there.
    if (undoSuspended_) {
        scratchRecord_.Reset(kind);
        return scratchRecord_;
    }
    TUndoCommand& command = lastCommandFor(mode, kind);
    command.Records.push_back(std::make_unique<TUndo>(kind));
    return *command.Records.back();
}

TUndo& TMidiSeq::AddEventRecord(uint8_t kind, int mode, int index, TEventList* container,
                                TTrackEvent* event) {
    // This is checked ahead of AddRecord, so a misplaced amLast call throws before Modified is
    // set. It is skipped while suspended, because the scratch record needs no command.
    if (mode == amLast && !undoSuspended_ && (history_.empty() || !commandPending_))
        throw ECadenzoError("Add with no undo or no command pending");
    TUndo& record = AddRecord(kind, mode);
    record.Event = event;
    record.Container = container;
    record.Index = index;
    // False only when the scratch record was handed out, that is, while undo is suspended.
    const bool stored = &record != &scratchRecord_;
    switch (UndoKindInfo(kind).Type) {
        case utReplace:
            // The full event is cloned before the caller changes it, and undo assigns the clone
            // back.
            record.SavedCopy = TTrackEvent::Clone(*event);
            break;
        case utDeleted:
        case utExtracted:
            // The record keeps a deleted event alive until it is dropped or undone.
            if (stored && TrackOfList(container)) {
                event->IncRef();
                record.HoldsEvent = true;
            }
            // Only utExtracted uses OldTime on undo. A deleted event is reinserted with the time
            // it still carries.
            record.OldTime = event->Time;
            break;
        case utTimeChange:
            record.OldTime = event->Time;
            break;
        default:
            break;
    }
    // Marking happens while the event is still in its container and unchanged, before the caller
    // deletes or moves it.
    markChanged(event, container);
    return record;
}

TUndo& TMidiSeq::AddTrackRecord(uint8_t kind, int mode, int index, TTrack* track) {
    TUndo& record = AddRecord(kind, mode);
    record.Track = track;
    record.Index = index;
    return record;
}

TUndo& TMidiSeq::AddSetupRecord(uint8_t kind, int mode, int slot, int oldValue, TTrack* track) {
    TUndo& record = AddRecord(kind, mode);
    // Slot and Which are narrowed to a byte, so values above 255 are cut by the cast.
    record.Slot = static_cast<uint8_t>(slot);
    record.OldValue = oldValue;
    record.Track = track;
    // Setup records bypass markChanged and flag controls directly on the track, so its setup is
    // laid out anew.
    track->ChangedKinds |= KindBit(catControls);
    track->EarlyKinds |= KindBit(catControls);
    return record;
}

TUndo& TMidiSeq::AddStringRecord(uint8_t kind, int mode, int which, const std::string& oldText,
                                 TTrack* track) {
    TUndo& record = AddRecord(kind, mode);
    record.Which = static_cast<uint8_t>(which);
    record.SavedString = oldText;
    record.Track = track;
    // Header text is flagged on the track itself, because a string edit has no event to pass to
    // markChanged.
    track->ChangedKinds |= KindBit(catHeaderText);
    track->EarlyKinds |= KindBit(catHeaderText);
    return record;
}

void TMidiSeq::markChanged(const TTrackEvent* event, TEventList* container) {
    const int kind = event->Category();
    TTrack* owner = TrackOfList(container);
    // The owner's DirtyKinds is marked even for deferred kinds, so a later Refresh resummarises
    // the track. ChangedKinds is only marked for kinds the current mode does not defer.
    if (owner) owner->DirtyKinds |= KindBit(kind);
    if (deferredKinds_ & KindBit(kind)) return;
    // Time signatures, tempo and system exclusive flag their reference track instead of the owner.
    // If the list is no track and the kind is none of these, no ChangedKinds is touched.
    TPlayList* reference = owner;
    if (kind == catTimeSignature) reference = &metro_;
    if (kind == catTempo) reference = &tempo_;
    if (kind == catSysEx) reference = &SysExTrackOfPort(event->Port);
    if (reference) reference->ChangedKinds |= KindBit(kind);
}

void TMidiSeq::DeleteEventWithUndo(TTrackEvent* event, TEventList& container, int mode) {
    const int index = container.IndexOf(event);
    // An event that is not in the container is ignored, and no record is made.
    if (index < 0) return;
    // The record is taken while the event still sits at index, so undo can put it back in the same
    // place.
    AddEventRecord(ukDeleteEvent, mode, index, &container, event);
    if (TTrack* owner = TrackOfList(&container)) owner->Forget(event);
    container.Delete(index);
}

void TMidiSeq::ChangeEventTimeWithUndo(TTrackEvent* event, TEventList& list, int32_t newTime,
                                       int mode) {
    // The index recorded is the one before the move. Undo of a time change uses only OldTime and
    // repositions the event.
    AddEventRecord(ukTimeChange, mode, list.IndexOf(event), &list, event);
    event->Time = newTime;
    // The list is kept in time order, so the event is moved to its new place.
    list.RepositionEvent(event);
}

void TMidiSeq::EndCommand() {
    commandPending_ = false;
    // After a command, every kind the current view does not defer is made current. Deferred kinds
    // wait for SetViewMode or a later Refresh.
    Refresh(AllKinds & static_cast<TKindSet>(~deferredKinds_));
}

void TMidiSeq::SetPlural(bool plural) {
    // Only the newest command is renamed, and listeners hear of it only when the flag really
    // changes.
    if (history_.empty() || history_.back()->Plural == plural) return;
    history_.back()->Plural = plural;
    if (OnUndoChange) OnUndoChange();
}

const TUndoCommand& TMidiSeq::UndoCommand(int index) const {
    if (index < 0 || index >= UndoCount())
        throw ECadenzoError("Undo Command List Index out of bounds " + std::to_string(index));
    return *history_[static_cast<size_t>(index)];
}

std::string TMidiSeq::UndoCaption() const {
    // The ampersand marks the menu accelerator in the caption used when there is nothing to undo.
    return history_.empty() ? "&Undo" : history_.back()->Caption();
}

void TMidiSeq::ClearUndo() {
    // Popping from the back destroys the newest command first, together with the records it owns.
    while (!history_.empty())
        history_.pop_back();  // newest first
    commandPending_ = false;
    if (OnUndoChange) OnUndoChange();
}

// --- undoing ------------------------------------------------------------------------------

void TMidiSeq::Undo() {
    if (history_.empty()) return;
    // With undoing_ set, SetViewMode skips rearranging system exclusive, replacing setups and
    // regenerating port events while the history is replayed.
    undoing_ = true;
    std::unique_ptr<TUndoCommand> command = std::move(history_.back());
    // The command leaves the history before it is replayed.
    history_.pop_back();
    // With nothing pending, a later amLast record throws instead of joining some other command.
    commandPending_ = false;
    const uint8_t previousMode = viewMode_;
    // Mode 8 defers kinds 0 to 6 (mask 127), so the marks made while records are replayed
    // accumulate until the full Refresh below.
    SetViewMode(8);
    // Records are undone newest first, so each one finds the state it left behind.
    for (auto it = command->Records.rbegin(); it != command->Records.rend(); ++it)
        undoRecord(**it);
    // Every kind is refreshed. ClassifyTracks is then called explicitly, because Refresh
    // classifies only when an ordinary track was resummarised.
    Refresh(AllKinds);
    ClassifyTracks();
    SetViewMode(previousMode);
    // OnUndo sees the command while its records still hold their saved data; the command is
    // destroyed only afterwards.
    if (OnUndo) OnUndo(*command);
    command.reset();
    if (OnUndoChange) OnUndoChange();
    undoing_ = false;
}

void TMidiSeq::undoRecord(TUndo& r) {
    const TUndoKindInfo& info = UndoKindInfo(r.Kind);
    switch (info.Class) {
        case ucEvent: {
            TEventList* list = r.Container;
            TTrackEvent* e = r.Event;
            if (!list || !e) return;
            // The owner is marked dirty directly, not through markChanged, so no ChangedKinds is
            // set here.
            if (TTrack* owner = TrackOfList(list)) owner->DirtyKinds |= KindBit(e->Category());
            switch (info.Type) {
                case utReplace:
                    // The saved copy is used once and then let go.
                    e->Assign(*r.SavedCopy);
                    r.SavedCopy.reset();
                    // The restored copy may carry another time, so the event is repositioned.
                    list->RepositionEvent(e);
                    break;
                case utCreated:
                    if (TTrack* owner = TrackOfList(list)) owner->Forget(e);
                    list->Remove(e);
                    break;
                case utDeleted:
                case utExtracted:
                    // Only an extracted event gets its old time back.
                    if (info.Type == utExtracted) e->Time = r.OldTime;
                    // The clamp keeps InsertAt in range when the list has become shorter: Index 7
                    // in a list of 5 inserts at 5, the end.
                    list->InsertAt(std::clamp(r.Index, 0, list->Count()), e);
                    // The reference taken when the record was made is released once the list holds
                    // the event again.
                    r.ReleaseEvent();
                    break;
                case utInserted: {
                    if (TTrack* owner = TrackOfList(list)) owner->Forget(e);
                    list->Remove(e);
                    break;
                }
                case utTimeChange:
                    e->Time = r.OldTime;
                    list->RepositionEvent(e);
                    break;
            }
            return;
        }
        case ucTrack: {
            switch (r.Kind) {
                case ukNewTrack:
                case ukCopyTrack: {
                    const int index = IndexOfTrack(r.Track);
                    // Both index 0 and not found (-1) are left alone.
                    if (index > 0) {
                        // The record takes ownership of the removed track, and the track is
                        // emptied.
                        r.OwnedTrack = std::move(tracks_[static_cast<size_t>(index)]);
                        tracks_.erase(tracks_.begin() + index);
                        r.OwnedTrack->Clear();
                    }
                    break;
                }
                case ukDeleteTrack:
                    if (r.OwnedTrack) {
                        // The clamp keeps a restored track behind track 0 and in range: Index 9
                        // with 4 tracks inserts at 4, the end.
                        const int index = std::clamp(r.Index, 1, TrackCount());
                        // Every kind is marked dirty, so the next Refresh summarises the whole
                        // track anew.
                        r.OwnedTrack->DirtyKinds = AllKinds;
                        tracks_.insert(tracks_.begin() + index, std::move(r.OwnedTrack));
                    }
                    break;
                case ukMoveTrack: {
                    const int from = IndexOfTrack(r.Track);
                    if (from > 0) {
                        auto track = std::move(tracks_[static_cast<size_t>(from)]);
                        tracks_.erase(tracks_.begin() + from);
                        // TrackCount here is already one less, since the track was taken out
                        // first.
                        tracks_.insert(tracks_.begin() + std::clamp(r.Index, 1, TrackCount()),
                                       std::move(track));
                    }
                    break;
                }
                case ukPortChange:
                case ukChannelChange: {
                    TTrack* track = r.Track;
                    // A record with an event undoes a single event. Without one, it undoes the
                    // whole track.
                    if (r.Event) {
                        // One event moved to another port or channel.
                        if (r.Kind == ukPortChange)
                            r.Event->Port = static_cast<uint8_t>(r.OldValue);
                        else
                            r.Event->SetChannel(r.OldValue);
                    } else if (r.Kind == ukPortChange) {
                        track->Port = r.OldValue;
                        for (TTrackEvent* e : *track) {
                            // Meta events set their port through SetPort; other events set the
                            // field directly.
                            if (e->IsMeta())
                                static_cast<TMetaEvent*>(e)->SetPort(r.OldValue);
                            else
                                e->Port = static_cast<uint8_t>(r.OldValue);
                        }
                    } else {
                        // Only channel messages take the old channel back.
                        track->Channel = static_cast<uint8_t>(r.OldValue);
                        for (TTrackEvent* e : *track)
                            if (e->IsChannelMessage()) e->SetChannel(r.OldValue);
                    }
                    track->DirtyKinds = AllKinds;
                    break;
                }
                case ukMergeTrack: {
                    // For a merge, Container holds the target track, HeldEvents the events moved
                    // into it, and SavedEvents the source's former list.
                    auto* target = static_cast<TTrack*>(r.Container);
                    for (TTrackEvent* e : r.HeldEvents)
                        target->Remove(e);
                    // What the source gained since (a placed end of track) is let go.
                    std::vector<TTrackEvent*> gained;
                    // Each event of the source is looked up in SavedEvents, so this is quadratic
                    // in track size.
                    for (TTrackEvent* e : *r.Track)
                        if (std::find(r.SavedEvents.begin(), r.SavedEvents.end(), e) ==
                            r.SavedEvents.end())
                            gained.push_back(e);
                    for (TTrackEvent* e : gained) {
                        r.Track->Forget(e);
                        r.Track->Remove(e);
                    }
                    // The moved events go back with the reference the record held.
                    r.HeldEvents.clear();
                    // The saved list replaces the source's contents whole, restoring their former
                    // order.
                    r.Track->TakeItems(std::move(r.SavedEvents));
                    target->DirtyKinds = r.Track->DirtyKinds = AllKinds;
                    break;
                }
                default:
                    break;
            }
            // Listeners are told after every track record, including kinds this switch ignores.
            announceTracksChanged();
            return;
        }
        case ucSetup: {
            TTrack* track = r.Track;
            TTrackEvent* e = track ? track->Setup.Get(r.Slot) : nullptr;
            // Setups of the conductor track are never undone, and a slot with no event is left as
            // it is.
            if (!e || track->IsConductor()) return;
            // A negative OldValue means the slot was empty before, so the slot is emptied again.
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
                    // Pasted events no longer in the track are skipped.
                    if (track->IndexOf(e) < 0) continue;
                    track->Forget(e);
                    track->Remove(e);
                }
                track->DirtyKinds = AllKinds;
            }
            r.SavedEvents.clear();
            return;
        }
        case ucParameters: {
            // The lists come back as they were (the events that set them stay as they are).
            if (r.Track) {
                // Both entry lists are replaced whole by the saved copies.
                r.Track->Params.RPN.Entries = r.SavedRPN;
                r.Track->Params.NRPN.Entries = r.SavedNRPN;
                r.Track->ChangedKinds |= KindBit(catParameterNumbers);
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
                    // Only the first meta event of that type is updated. The loop stops there even
                    // when that event is no string event.
                    if (auto* text = dynamic_cast<TStringEvent*>(e)) text->Text = r.SavedString;
                    break;
                }
            }
            track->ChangedKinds |= KindBit(catHeaderText);
            return;
        }
        default:
            return;
    }
}

// --- deferred refresh ---------------------------------------------------------------------

TKindSet TMidiSeq::DeferredKindsOf(uint8_t viewMode) {
    // Mode 2 defers every kind; modes 3 and 5 defer notes; mode 6 defers controls and parameter
    // numbers; mode 8 defers kinds 0 to 6. Any other mode defers nothing.
    switch (viewMode) {
        case 2:
            return AllKinds;
        case 3:
        case 5:
            return KindBit(catNotes);
        case 6:
            return KindBit(catControls) | KindBit(catParameterNumbers);
        case 8:
            return 127;  // kinds 0 to 6
        default:
            return 0;
    }
}

void TMidiSeq::SetViewMode(uint8_t mode) {
    // Selecting the current mode does nothing at all.
    if (mode == viewMode_) return;
    const TKindSet next = DeferredKindsOf(mode);
    TKindSet leaving = deferredKinds_ & static_cast<TKindSet>(~next);
    // Notes are refreshed whenever they were deferred, even when the next mode defers them too:
    // going from mode 3 to mode 5 still refreshes notes.
    if (deferredKinds_ & KindBit(catNotes)) leaving |= KindBit(catNotes);
    if (leaving) Refresh(leaving);
    // These steps run for kinds that become deferred, before deferral starts. Entering mode 2 from
    // mode 0 runs all three.
    const TKindSet entering = next & static_cast<TKindSet>(~deferredKinds_);
    if (!undoing_ && !Pure && (entering & KindBit(catSysEx))) ArrangeChangedSysEx();
    if (!undoing_ && !Pure && (entering & (KindBit(catControls) | KindBit(catParameterNumbers))))
        ReplaceSetups(false);
    if (!undoing_ && !Pure && (entering & KindBit(catPortBinding))) {
        // Track 0 is skipped.
        for (int i = 1; i < TrackCount(); ++i)
            if (Track(i).ChangedKinds & KindBit(catPortBinding)) RegeneratePortEvents(Track(i));
    }
    // The Refresh above ran with the old set; the new one is stored only now.
    deferredKinds_ = next;
    const bool endsDeferred = next & KindBit(catEndOfTrack);
    // Every track places or withholds its end event according to whether end of track is now
    // deferred.
    for (auto& track : tracks_)
        track->PlaceEndEvent(endsDeferred);
    viewMode_ = mode;
}

TTrack* TMidiSeq::TrackOfList(const TEventList* list) const {
    // The list is matched by identity. Reference tracks and other lists give null.
    for (const auto& track : tracks_)
        if (track.get() == list) return track.get();
    return nullptr;
}

int TMidiSeq::IndexOfTrack(const TTrack* track) const {
    for (int i = 0; i < TrackCount(); ++i)
        if (tracks_[static_cast<size_t>(i)].get() == track) return i;
    return -1;
}

void TMidiSeq::resummarise(TTrack& track, TKindSet refKinds) {
    // The track is wiped, kinds 10 and 11 included, and then summarised event by event in list
    // order. Controls are always summarised, and map or system exclusive kinds only when they are
    // in refKinds.
    track.ClearSummaries(AllKinds | KindBit(10) | KindBit(11));
    for (TTrackEvent* e : track)
        track.Summarise(e, refKinds | KindBit(catControls), *this);
    track.FinishLoading();
    track.PlaceEndEvent(deferredKinds_ & KindBit(catEndOfTrack));
}

void TMidiSeq::Refresh(TKindSet kinds) {
    TKindSet dirty = 0;
    for (const auto& track : tracks_)
        dirty |= track->IsConductor() ? track->DirtyKinds
                                      : track->DirtyKinds & static_cast<TKindSet>(~kMapKinds);
    dirty &= kinds;
    // When nothing is dirty, the function returns before deferredKinds_ is touched.
    if (!dirty) return;
    const TKindSet refKinds = dirty & (kMapKinds | KindBit(catSysEx));
    // Reference tracks of the dirty map and system exclusive kinds are cleared before the tracks
    // are summarised with refKinds. They are sorted or rebuilt afterwards.
    if (refKinds & KindBit(catTimeSignature)) metro_.Clear();
    if (refKinds & KindBit(catTempo)) tempo_.Clear();
    if (refKinds & KindBit(catSysEx))
        for (auto& sysex : sysExTracks_)
            sysex->Clear();

    bool ordinaryTouched = false;
    for (auto& track : tracks_) {
        // The conductor is redone when any map or system exclusive kind is requested, or when one
        // of its own dirty kinds is. An ordinary track is redone when it has a requested non-map
        // kind dirty, or when the system exclusive lists are being rebuilt.
        const bool redo =
            track->IsConductor()
                ? ((kinds & (kMapKinds | KindBit(catSysEx))) || (track->DirtyKinds & kinds))
                : ((track->DirtyKinds & kinds & static_cast<TKindSet>(~kMapKinds)) ||
                   (refKinds & KindBit(catSysEx)));
        if (!redo) continue;
        resummarise(*track, refKinds);
        // Everything was summarised anew: the markers of kinds beyond the refreshed ones too.
        track->DirtyKinds &= static_cast<TKindSet>(~(kinds | KindBit(10) | KindBit(11)));
        ordinaryTouched |= !track->IsConductor();
    }
    if (refKinds & KindBit(catSysEx))
        for (auto& sysex : sysExTracks_)
            sysex->SortForSysEx();
    // Tempo and meter maps are rebuilt only after all tracks have been summarised.
    if (refKinds & KindBit(catTempo)) tempo_.Rebuild(Division);
    if (refKinds & KindBit(catTimeSignature)) metro_.Rebuild(Division);
    if (dirty & KindBit(catNotes)) {
        for (auto& sysex : sysExTracks_) {
            // The old earliest time is kept before the search starts again. For example, tracks on
            // one port with first notes at 480 and 96 give 96.
            sysex->PreviousEarliestNoteTime = sysex->EarliestNoteTime;
            sysex->EarliestNoteTime = INT32_MAX;
        }
        for (auto& track : tracks_) {
            // Tracks spanning several ports, or marked tsKeyMap, do not count.
            if (!track->HasNotes() || track->IsMultiPort() || (track->States & tsKeyMap)) continue;
            TSysExTrack& port = SysExTrackOfPort(track->Port);
            port.EarliestNoteTime = std::min(port.EarliestNoteTime, track->FirstNoteTime());
        }
    }
    if (ordinaryTouched) ClassifyTracks();
    // The requested kinds are no longer deferred.
    deferredKinds_ &= static_cast<TKindSet>(~kinds);
}

}  // namespace cadenzo
