// The deferred refresh of derived data: edits mark the kinds of events they changed; the view
// mode says which kinds the view in front can leave for later; a refresh rebuilds the summaries,
// reference tracks and classification of the kinds that are due.

#include "seq/MidiSeq.h"

namespace cadenzo {
void TMidiSeq::markChanged(const TTrackEvent* event, TEventList* container) {
    const int kind = event->Category();
    noteChange({.Kinds = KindBit(kind)});
    TTrack* owner = TrackOfList(container);
    if (owner) {
        owner->DirtyKinds |= KindBit(kind);
        owner->Touched = true;
    }
    if (deferredKinds_ & KindBit(kind)) return;
    // A track's mark for controls and parameters asks for its setup to be laid out anew. Only
    // an edit of the setup itself sets it (a setup value, the parameter lists, the operations
    // that build setups): thinning, drawing or moving controller events, in whichever view,
    // leaves the setup where it stands.
    if (owner && (kind == catControls || kind == catParameterNumbers)) return;
    TPlayList* reference = owner;
    if (kind == catTimeSignature) reference = &metro_;
    if (kind == catTempo) reference = &tempo_;
    if (kind == catSysEx) reference = &SysExTrackOfPort(event->Port);
    if (reference) reference->ChangedKinds |= KindBit(kind);
}

TKindSet TMidiSeq::DeferredKindsOf(TViewMode viewMode) {
    switch (viewMode) {
        case vmEventList:
            return AllKinds;
        case vmMeasures:
        case vmNotes:
            return KindBit(catNotes);
        case vmControls:
            return KindBit(catControls) | KindBit(catParameterNumbers);
        case vmUndoing:
            return 127;  // kinds 0 to 6
        default:
            return 0;
    }
}

void TMidiSeq::SetViewMode(TViewMode mode) {
    TChangeScope scope(*this);
    if (mode == viewMode_) return;
    const TKindSet next = DeferredKindsOf(mode);
    TKindSet leaving = deferredKinds_ & static_cast<TKindSet>(~next);
    if (deferredKinds_ & KindBit(catNotes)) leaving |= KindBit(catNotes);
    if (leaving) Refresh(leaving);
    const TKindSet entering = next & static_cast<TKindSet>(~deferredKinds_);
    if (!undoing_ && !Pure && (entering & KindBit(catSysEx))) ArrangeChangedSysEx();
    if (!undoing_ && !Pure && (entering & (KindBit(catControls) | KindBit(catParameterNumbers))))
        ReplaceSetups(false);
    if (!undoing_ && !Pure && (entering & KindBit(catPortBinding))) {
        // One command for every track's port events: one per track would push the user's own
        // commands out of the history.
        auto edit = Edit(ukInsertEvent);
        for (int i = 1; i < TrackCount(); ++i)
            if (Track(i).ChangedKinds & KindBit(catPortBinding)) RegeneratePortEvents(Track(i));
    }
    deferredKinds_ = next;
    const bool endsDeferred = next & KindBit(catEndOfTrack);
    for (auto& track : tracks_)
        track->PlaceEndEvent(endsDeferred);
    viewMode_ = mode;
}

void TMidiSeq::resummarise(TTrack& track, TKindSet refKinds) {
    // A track without channel messages keeps the channel it was given (a new track's).
    const uint8_t channel = track.Channel;
    track.ClearSummaries(AllKinds | KindBit(10) | KindBit(11));
    track.SummariseAll({track.begin(), track.end()}, refKinds | KindBit(catControls));
    track.FinishLoading();
    if (!track.HasChannel() && !track.IsMultiChannel()) track.Channel = channel;
    track.PlaceEndEvent(deferredKinds_ & KindBit(catEndOfTrack));
}

void TMidiSeq::Refresh(TKindSet kinds) {
    TChangeScope scope(*this);
    refreshKinds(kinds);
    deferredKinds_ &= static_cast<TKindSet>(~kinds);
}

void TMidiSeq::refreshKinds(TKindSet kinds) {
    TKindSet dirty = 0;
    for (const auto& track : tracks_)
        dirty |= track->IsConductor() ? track->DirtyKinds
                                      : track->DirtyKinds & static_cast<TKindSet>(~MapKinds);
    dirty &= kinds;
    if (!dirty) return;
    const TKindSet refKinds = dirty & (MapKinds | KindBit(catSysEx));
    if (refKinds & KindBit(catTimeSignature)) metro_.Clear();
    if (refKinds & KindBit(catTempo)) tempo_.Clear();
    if (refKinds & KindBit(catSysEx))
        for (auto& sysex : sysExTracks_)
            sysex->Clear();

    bool ordinaryTouched = false;
    for (auto& track : tracks_) {
        const bool redo =
            track->IsConductor()
                ? ((kinds & (MapKinds | KindBit(catSysEx))) || (track->DirtyKinds & kinds))
                : ((track->DirtyKinds & kinds & static_cast<TKindSet>(~MapKinds)) ||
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
    if (refKinds & KindBit(catTempo)) tempo_.Rebuild(Division);
    if (refKinds & KindBit(catTimeSignature)) metro_.Rebuild(Division);
    if (dirty & KindBit(catNotes)) {
        for (auto& sysex : sysExTracks_) {
            sysex->PreviousEarliestNoteTime = sysex->EarliestNoteTime;
            sysex->EarliestNoteTime = INT32_MAX;
        }
        for (auto& track : tracks_) {
            if (!track->HasNotes() || track->IsMultiPort() || (track->States & tsKeyMap)) continue;
            TSysExTrack& port = SysExTrackOfPort(track->Port);
            port.EarliestNoteTime = std::min(port.EarliestNoteTime, track->FirstNoteTime());
        }
    }
    if (ordinaryTouched) ClassifyTracks();
}

}  // namespace cadenzo
