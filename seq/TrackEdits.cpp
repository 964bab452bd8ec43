// Edits of whole tracks, each recorded for undo: creating, deleting, moving, merging and copying
// tracks, their texts, ports and channels, breaking a track up by port and channel, stripping its
// leading controls, flattening overlapping notes and thinning controller data.

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/Errors.h"
#include "seq/MidiSeq.h"

namespace cadenzo {
namespace {

constexpr int kVolumeSlot = 7;
constexpr int kPanSlot = 10;

// The note-off a linked note-on ends with; a strike that is never released has none (its
// Partner, if any, is the strike of the same key before it).
TTrackEvent* noteOffOf(const TTrackEvent* noteOn) {
    TTrackEvent* partner = noteOn->Partner();
    return partner && partner->IsNoteOff() ? partner : nullptr;
}

}  // namespace

TTrack& TMidiSeq::NewTrack(int index) {
    TChangeScope scope(*this);
    index = std::clamp(index, 1, TrackCount());
    requireRoomForTracks(1);
    auto edit = Edit(ukNewTrack);
    TTrack& t = edit.AddTrack(index, std::make_unique<TTrack>(*env_, host()));
    t.PlaceEndEvent(deferredKinds_ & KindBit(catEndOfTrack));
    t.Channel = static_cast<uint8_t>(FreeChannel(t.Port, &t));
    ClassifyTracks();
    noteChange({.Tracks = true});
    return t;
}

void TMidiSeq::DeleteTrack(int index) {
    TChangeScope scope(*this);
    if (index <= 0 || index >= TrackCount()) return;
    const bool heldSysEx = Track(index).HasKind(catSysEx);
    // A command of its own, unless it is part of one (merging a track).
    auto edit = Edit(ukDeleteTrack);
    edit.RemoveTrack(index);
    if (heldSysEx) {
        // The port tracks listed the deleted track's system exclusive: list them anew.
        markDirty(*conductor_, KindBit(catSysEx));
        Refresh(KindBit(catSysEx));
    }
    ClassifyTracks();
}

void TMidiSeq::MoveTrack(int from, int to) {
    TChangeScope scope(*this);
    if (from <= 0 || from >= TrackCount() || to <= 0 || to >= TrackCount() || from == to) return;
    auto edit = Edit(ukMoveTrack);
    edit.MoveTrack(from, to);
    ClassifyTracks();
}

void TMidiSeq::MergeTrack(int from, int into) {
    TChangeScope scope(*this);
    if (from <= 0 || from >= TrackCount() || into < 0 || into >= TrackCount() || from == into)
        return;
    TTrack& source = Track(from);
    TTrack& target = Track(into);
    auto edit = Edit(ukMergeTrack);
    std::vector<TTrackEvent*> moving;
    for (TTrackEvent* e : source)
        if (e->Category() != catHeaderText && !e->IsEndOfTrack()) moving.push_back(e);
    // The target takes its hold before the source lets go.
    edit.InsertHeld(target, moving);
    edit.Remove(source, moving);
    markDirty(source, AllKinds);
    markDirty(target, AllKinds);
    Refresh(AllKinds & static_cast<TKindSet>(~deferredKinds_));
    DeleteTrack(IndexOfTrack(&source));
}

TTrack* TMidiSeq::CopyTrack(int source, int channel, int delay, bool delayInMilliseconds,
                            uint32_t patch, int pan, int volume) {
    TChangeScope scope(*this);
    // The conductor holds the song's maps, not something to play twice.
    if (source <= 0 || source >= TrackCount()) return nullptr;
    TTrack& original = Track(source);
    requireRoomForTracks(1);

    auto edit = Edit(ukCopyTrack);
    const int index = source + 1;
    auto owned = std::make_unique<TTrack>(*env_, host());
    owned->Resolution = original.Resolution;
    TTrack& copy = edit.AddTrack(index, std::move(owned));

    auto delayAt = [&](int32_t tick) -> int32_t {
        if (delay <= 0) return 0;
        if (!delayInMilliseconds) return delay;
        const double ticks = delay * tempo_.TicksPerMsAt(tick);
        return std::max<int32_t>(1, static_cast<int32_t>(std::lround(ticks)));
    };
    copy.Reserve(original.Count() + 1);
    bool inOrder = true;
    int32_t previous = 0;
    for (const TTrackEvent* e : original) {
        if (e->IsEndOfTrack()) continue;
        std::unique_ptr<TTrackEvent> clone = TTrackEvent::Clone(*e);
        // The copy's notes are linked among themselves, never to the original's.
        clone->ClearLinks();
        clone->SetSelected(false);
        if (clone->IsChannelMessage() && channel >= 0 && channel <= 15) clone->SetChannel(channel);
        clone->Time = static_cast<int32_t>(
            std::min<int64_t>(EndOfTime - 1, int64_t{e->Time} + delayAt(e->Time)));
        inOrder = inOrder && clone->Time >= previous;
        previous = clone->Time;
        copy.Append(clone.release());
    }
    // A delay in milliseconds shrinks where the tempo slows down, which can put a copied event
    // before one that stood ahead of it.
    if (!inOrder) {
        std::vector<TTrackEvent*> items(copy.begin(), copy.end());
        std::stable_sort(
            items.begin(), items.end(),
            [](const TTrackEvent* a, const TTrackEvent* b) { return a->Time < b->Time; });
        copy.TakeItems(std::move(items));
    }
    copy.LinkNotes();

    // The copy's own name: its first track-name text when it has one, else a new one at tick 0.
    const std::string name = "Copy of " + std::to_string(source) + " " + original.Name;
    TStringEvent* nameEvent = nullptr;
    for (TTrackEvent* e : copy) {
        if (e->IsMeta() && static_cast<TMetaEvent*>(e)->MetaType == mtTrackName) {
            nameEvent = dynamic_cast<TStringEvent*>(e);
            if (nameEvent) break;
        }
    }
    if (nameEvent) {
        nameEvent->Text = name;
    } else {
        nameEvent = new TStringEvent(mtTrackName, name, 0);
        copy.InsertSorted(nameEvent);
    }

    // Summarised as a loaded track would be; the reference tracks take its system exclusive
    // at the refresh that closes the command.
    resummarise(copy, 0);
    if (!copy.HasKind(catPortBinding)) copy.Port = original.Port;
    markDirty(copy, AllKinds);
    ClassifyTracks();

    if (volume != -1) SetSetupValue(copy, kVolumeSlot, volume);
    if (pan != -1) SetSetupValue(copy, kPanSlot, pan);
    if (((patch >> 8) & 0xFF) != 255) SetPatch(copy, patch);

    copy.PlaceEndEvent(deferredKinds_ & KindBit(catEndOfTrack));
    ClassifyTracks();
    return &copy;
}

void TMidiSeq::SetTrackString(TTrack& track, TTrackString which, const std::string& text) {
    TChangeScope scope(*this);
    // Inside a pending command (the file or track properties) the change joins that command.
    auto edit = Edit(ukStringChange);
    edit.SetTrackString(track, which, text);
}

void TMidiSeq::SetTrackSettings(TTrack& track, const TRealTimeSettings& realTime,
                                const TSnap& snap) {
    TChangeScope scope(*this);
    // A track without a snap of its own is saved with the default one: given that, it keeps
    // none.
    const bool sameSnap = track.Snap ? *track.Snap == snap : snap == TSnap();
    if (track.RealTime == realTime && sameSnap) return;
    auto edit = Edit(ukSetTrackProperties);
    edit.Touch(track);
    track.RealTime = realTime;
    track.Snap = std::make_unique<TSnap>(snap);
    noteChange({.Tracks = true});
}

void TMidiSeq::SetMuted(TTrack& track, bool muted) {
    TChangeScope scope(*this);
    track.States = muted ? (track.States | tsMuted) : (track.States & ~tsMuted);
}

void TMidiSeq::SetTrackPort(TTrack& track, int port) {
    TChangeScope scope(*this);
    if (port < 0 || port > 255 || port == track.Port) return;
    // Inside a pending command (the track properties) the change joins it.
    auto edit = Edit(ukPortChange);
    edit.Touch(track).Port = port;
    bool hasPortEvent = false;
    for (const TTrackEvent* e : track)
        hasPortEvent |= e->Category() == catPortBinding;
    edit.Modify(track, std::vector<TTrackEvent*>(track.begin(), track.end()),
                [port](TTrackEvent& e) {
                    if (e.IsMeta())
                        static_cast<TMetaEvent&>(e).SetPort(port);
                    else
                        e.Port = static_cast<uint8_t>(port);
                });
    if (!hasPortEvent) {
        // The port of a track is carried by its port events: the track gets one at the start.
        auto event = std::make_unique<TMetaEvent>(mtPort, 0);
        event->MetaLength = 1;
        event->SetPort(port);
        edit.Insert(track, std::move(event));
    }
    markDirty(track, AllKinds);
    Refresh(AllKinds);
    ClassifyTracks();
}

void TMidiSeq::SetTrackChannel(TTrack& track, int channel) {
    TChangeScope scope(*this);
    if (channel < 0 || channel > 15 || channel == track.Channel) return;
    // Inside a pending command (the track properties) the change joins it.
    auto edit = Edit(ukChannelChange);
    edit.Touch(track).Channel = static_cast<uint8_t>(channel);
    std::vector<TTrackEvent*> messages;
    for (TTrackEvent* e : track)
        if (e->IsChannelMessage()) messages.push_back(e);
    edit.Modify(track, messages, [channel](TTrackEvent& e) { e.SetChannel(channel); });
    markDirty(track, AllKinds);
    Refresh(AllKinds);
    ClassifyTracks();
}

void TMidiSeq::RegeneratePortEvents(TTrack& track) {
    TChangeScope scope(*this);
    auto edit = Edit(ukInsertEvent);
    edit.Touch(track).ChangedKinds &= static_cast<TKindSet>(~KindBit(catPortBinding));
    const bool portAtStart =
        !track.Empty() && track[0]->Time == 0 && track[0]->Category() == catPortBinding;
    std::vector<std::pair<int32_t, int>> needed;  // (tick, port) of the port events to add
    int inForce = -1;
    if (track.Port >= 0 && !portAtStart) {
        needed.emplace_back(0, track.Port);
        inForce = track.Port;
    }
    for (const TTrackEvent* e : track) {
        if (e->Category() == catPortBinding) {
            inForce = static_cast<int>(static_cast<const TMetaEvent*>(e)->MetaValue() & 0xFF);
        } else if ((e->IsChannelMessage() || e->IsSysEx()) && e->Port != inForce) {
            needed.emplace_back(e->Time, e->Port);
            inForce = e->Port;
        }
    }
    std::vector<std::unique_ptr<TTrackEvent>> events;
    for (const auto& [tick, port] : needed) {
        auto event = std::make_unique<TMetaEvent>(mtPort, tick);
        event->MetaLength = 1;
        event->SetPort(port);
        events.push_back(std::move(event));
    }
    edit.InsertAll(track, std::move(events));
}

void TMidiSeq::BreakUpTrack(int index) {
    TChangeScope scope(*this);
    if (index < 0 || index >= TrackCount()) return;
    TTrack& source = Track(index);
    if (index != 0 && !source.IsMultiChannel() && !source.IsMultiPort()) return;
    requireRoomForTracks(splitTrackCount(source));

    TUnrecordedScope unrecorded(*this, vmEventList);
    // Messages take their ports and texts their channels from the summary.
    markDirty(source, AllKinds);
    Refresh(AllKinds);
    const std::vector<TTrack*> created = splitByPortAndChannel(source);
    // The conductor plays nothing once split and gets no port events.
    if (index != 0) RegeneratePortEvents(source);
    if (!created.empty()) {
        // Port events first: summarising a track takes its port from them.
        for (TTrack* track : created) {
            RegeneratePortEvents(*track);
            track->RecountSelection();
            markDirty(*track, AllKinds);
        }
        markDirty(source, AllKinds);
        Refresh(AllKinds);
        ClassifyTracks();
        if (!Pure) {
            source.ChangedKinds |= KindBit(catControls);
            for (TTrack* track : created)
                track->ChangedKinds |= KindBit(catControls);
            ReplaceSetups(false);
        }
        source.PlaceEndEvent(true);
        for (TTrack* track : created)
            track->PlaceEndEvent(true);
        ClassifyTracks();
    }
    // Tempo and meter are listed anew (the conductor may have been the one broken up).
    markDirty(*conductor_, AllKinds);
    Refresh(AllKinds);
    deferredKinds_ = DeferredKindsOf(viewMode_);
    Modified = true;
    noteChange({.Song = true});
}

void TMidiSeq::StripControls(TTrack& track) {
    TChangeScope scope(*this);
    // Only what stands before the first note goes.
    std::vector<TTrackEvent*> leading;
    for (TTrackEvent* e : track) {
        if (e->Category() == catNotes) break;
        if (e->Category() == catControls) leading.push_back(e);
    }
    if (leading.empty()) return;

    const TViewMode previousMode = viewMode_;
    auto edit = Edit(ukStripControls);
    SetViewMode(vmUndoing);
    edit.Remove(track, leading);
    track.RecountSelection();
    track.EarlyKinds &= static_cast<TKindSet>(~KindBit(catControls));
    track.ChangedKinds |= KindBit(catControls);
    markDirty(track, KindBit(catControls));
    SetViewMode(previousMode);
    ClassifyTracks();
}

void TMidiSeq::FlattenNotes(TTrack& track, bool selectedOnly) {
    TChangeScope scope(*this);
    track.LinkNotes();
    // The note rows: the note-ons of one channel and pitch in time order.
    std::map<std::pair<int, int>, std::vector<TTrackEvent*>> rows;
    for (TTrackEvent* e : track)
        if (e->IsNoteOn()) rows[{e->GetChannel(), e->Data1}].push_back(e);

    std::vector<TTrackEvent*> doomed;
    std::vector<std::pair<TTrackEvent*, int32_t>> shortened;
    for (auto& [key, row] : rows) {
        // Of notes starting together the first stays; the others go with their note-offs.
        for (size_t k = row.size(); k-- > 1;) {
            TTrackEvent* note = row[k];
            if (note->Time != row[k - 1]->Time) continue;
            if (TTrackEvent* off = noteOffOf(note)) doomed.push_back(off);
            doomed.push_back(note);
            row.erase(row.begin() + static_cast<std::ptrdiff_t>(k));
        }
        // A note still sounding when the next of its row starts ends one tick before it.
        for (size_t k = 0; k + 1 < row.size(); ++k) {
            TTrackEvent* note = row[k];
            const TTrackEvent* next = row[k + 1];
            TTrackEvent* off = noteOffOf(note);
            if (!off || off->Time < next->Time) continue;
            if (selectedOnly && !note->IsSelected() && !next->IsSelected()) continue;
            shortened.emplace_back(off, next->Time - 1);
        }
    }
    if (doomed.empty() && shortened.empty()) return;
    auto edit = Edit(ukFlattenNotes);
    edit.Remove(track, doomed);
    std::unordered_map<const TTrackEvent*, int32_t> ends(shortened.begin(), shortened.end());
    std::vector<TTrackEvent*> offs;
    for (const auto& [off, end] : shortened)
        offs.push_back(off);
    edit.Modify(track, offs, [&](TTrackEvent& off) { off.Time = ends.at(&off); });
    track.RecountSelection();
}

void TMidiSeq::ThinControls(TTrack& track, const std::vector<TTrackEvent*>& doomed) {
    TChangeScope scope(*this);
    std::vector<TTrackEvent*> present;
    for (TTrackEvent* e : doomed)
        if (e->Category() == catControls && holds(track, e)) present.push_back(e);
    if (present.empty()) return;
    auto edit = Edit(ukThinControls);
    // In one pass: a long row loses many thousands of events at once.
    edit.Remove(track, present);
    edit.SetPlural(present.size() > 1);
}

}  // namespace cadenzo
