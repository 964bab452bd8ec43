// Classifying the tracks: which track owns the controller setup of its port and channel
// (Primary), which share it (Reflected), follow it (Delayed), clash with it (Conflicting), only
// control it (Control), or play on several channels or ports.

#include <algorithm>
#include <map>

#include "seq/MidiSeq.h"

namespace cadenzo {
namespace {

// Sorts the tracks of one port and channel and types them. Example: A (notes 0–100), B (notes
// 200–300), C (notes from 250, no early controls), D (no notes) give A Primary, B Delayed (100 <
// 200), C Reflected with Reference A, and D Control.
void resolveGroup(std::vector<TTrack*>& group) {
    if (group.size() == 1) {
        group[0]->TrackType = ttPrimary;
        return;
    }
    SortByFirstNote(group);
    TTrack* lastWithNotes = nullptr;
    for (TTrack* t : group) {
        if (!t->HasNotes()) {
            t->TrackType = ttControl;
            continue;
        }
        // Each noted track is compared with the noted track just before it. The first noted track
        // stays ttNone and so is offered the Primary role below.
        if (lastWithNotes) {
            if (lastWithNotes->LastNoteTime() < t->FirstNoteTime())
                t->TrackType = ttDelayed;
            else if (!(t->EarlyKinds & KindBit(catControls)))
                t->TrackType = ttReflected;
        }
        lastWithNotes = t;
    }
    TTrack* primary = nullptr;
    // The first untyped track is Primary and later ones Conflicting. A Control track whose
    // controls start before the Primary's first note clashes with its setup.
    for (TTrack* t : group) {
        if (t->TrackType == ttNone) {
            if (primary) {
                t->TrackType = ttConflicting;
            } else {
                t->TrackType = ttPrimary;
                primary = t;
            }
        } else if (t->TrackType == ttControl) {
            if (primary && t->FirstTime[catControls] < primary->FirstNoteTime())
                t->TrackType = ttConflicting;
            if (!primary) primary = t;
        }
    }
    // A Reflected track shares the Primary's setup; with no Primary it becomes the Primary itself.
    for (TTrack* t : group) {
        if (t->TrackType != ttReflected) continue;
        if (primary) {
            t->Reference = primary;
        } else {
            t->TrackType = ttPrimary;
            primary = t;
        }
    }
}

}  // namespace

void TMidiSeq::ClassifyTracks() {
    TChangeScope scope(*this);
    // The old types decide whether a change is reported at the end.
    std::vector<uint8_t> before;
    for (const auto& track : tracks_)
        before.push_back(track->TrackType);
    std::map<std::pair<int, int>, std::vector<TTrack*>> groups;
    for (int i = 1; i < TrackCount(); ++i) {
        TTrack& t = Track(i);
        t.Reference = &t;
        t.Index = i;
        t.TrackType = ttNone;
        const TKindSet kinds = t.EarlyKinds | t.LateKinds;
        const TKindSet played = KindBit(catNotes) | KindBit(catSysEx) | KindBit(catControls);
        // Only system exclusive among the played kinds.
        if ((kinds & played) == KindBit(catSysEx)) {
            t.TrackType = ttSysEx;
        } else if (t.IsMultiPort() || t.IsMultiChannel()) {
            t.TrackType = ttMultichannel;
        } else if (t.HasChannel() && t.Port >= 0) {
            // Ports beyond the known ones group with port 0. Tracks without a channel or port stay
            // ttNone.
            const int port = t.Port < PortCount() ? t.Port : 0;
            groups[{port, t.Channel}].push_back(&t);
        }
    }
    for (auto& [key, group] : groups)
        resolveGroup(group);
    conductor_->TrackType = ttTempo;
    conductor_->Index = 0;
    bool changed = false;
    for (size_t i = 0; i < tracks_.size(); ++i)
        changed |= tracks_[i]->TrackType != before[i];
    if (changed) noteChange({.TrackTypes = true});
}

}  // namespace cadenzo
