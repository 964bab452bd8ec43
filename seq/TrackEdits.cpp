// Whole-track edits: copying a track with new playing values, breaking a track up by port and
// channel, stripping a track's leading controls and flattening overlapping notes.

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "seq/MidiSeq.h"

namespace cadenzo {
namespace {

constexpr int kVolumeSlot = 7;
constexpr int kPanSlot = 10;

// Puts undo recording and the view mode back however breaking up ends.
class TBreakUpScope {
public:
    TBreakUpScope(TMidiSeq& seq, uint8_t viewMode) : seq_(seq), viewMode_(viewMode) {}
    TBreakUpScope(const TBreakUpScope&) = delete;
    TBreakUpScope& operator=(const TBreakUpScope&) = delete;
    ~TBreakUpScope() {
        seq_.SuspendUndo(false);
        seq_.SetViewMode(viewMode_);
    }

private:
    TMidiSeq& seq_;
    uint8_t viewMode_;
};

// The note-off a linked note-on ends with; a strike that is never released has none (its
// Partner, if any, is the strike of the same key before it).
TTrackEvent* noteOffOf(const TTrackEvent* noteOn) {
    TTrackEvent* partner = noteOn->Partner;
    return partner && partner->IsNoteOff() ? partner : nullptr;
}

}  // namespace

TTrack* TMidiSeq::CopyTrack(int source, int channel, int delay, bool delayInMilliseconds,
                            uint32_t patch, int pan, int volume) {
    // The conductor holds the song's maps, not something to play twice.
    if (source <= 0 || source >= TrackCount()) return nullptr;
    TTrack& original = Track(source);

    BeginCommand(ukCopyTrack);
    const int index = source + 1;
    auto owned = std::make_unique<TTrack>(*env_);
    TTrack& copy = *owned;
    copy.Resolution = original.Resolution;
    AddTrackRecord(ukCopyTrack, amLast, index, &copy);
    tracks_.insert(tracks_.begin() + index, std::move(owned));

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
        clone->Partner = nullptr;
        clone->RingNext = nullptr;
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
    copy.DirtyKinds = AllKinds;
    ClassifyTracks();

    if (volume != -1) SetSetupValue(copy, kVolumeSlot, volume);
    if (pan != -1) SetSetupValue(copy, kPanSlot, pan);
    if (((patch >> 8) & 0xFF) != 255) SetPatch(copy, patch);

    copy.PlaceEndEvent(deferredKinds_ & KindBit(catEndOfTrack));
    ClassifyTracks();
    Modified = true;
    EndCommand();
    announceTracksChanged();
    return &copy;
}

void TMidiSeq::BreakUpTrack(int index) {
    if (index < 0 || index >= TrackCount()) return;
    TTrack& source = Track(index);
    if (index != 0 && !source.IsMultiChannel() && !source.IsMultiPort()) return;

    TBreakUpScope scope(*this, viewMode_);
    SetViewMode(2);
    ClearUndo();
    SuspendUndo(true);
    // Messages take their ports and texts their channels from the summary.
    source.DirtyKinds = AllKinds;
    Refresh(AllKinds);
    const std::vector<TTrack*> created = splitByPortAndChannel(source);
    // The conductor plays nothing once split and gets no port events.
    if (index != 0) RegeneratePortEvents(source);
    if (!created.empty()) {
        // Port events first: summarising a track takes its port from them.
        for (TTrack* track : created) {
            RegeneratePortEvents(*track);
            track->RecountSelection();
            track->DirtyKinds = AllKinds;
        }
        source.DirtyKinds = AllKinds;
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
    conductor_->DirtyKinds = AllKinds;
    Refresh(AllKinds);
    deferredKinds_ = DeferredKindsOf(viewMode_);
    Modified = true;
    announceSequenceChanged();
}

void TMidiSeq::StripControls(TTrack& track) {
    // Only what stands before the first note goes.
    std::vector<TTrackEvent*> leading;
    for (TTrackEvent* e : track) {
        if (e->Category() == catNotes) break;
        if (e->Category() == catControls) leading.push_back(e);
    }
    if (leading.empty()) return;

    const uint8_t previousMode = viewMode_;
    BeginCommand(ukStripControls);
    SetViewMode(8);
    for (TTrackEvent* e : leading) {
        const int index = track.IndexOf(e);
        AddEventRecord(ukExtractEvent, amLast, index, &track, e);
        track.Forget(e);
        track.Delete(index);
    }
    track.RecountSelection();
    track.EarlyKinds &= static_cast<TKindSet>(~KindBit(catControls));
    track.ChangedKinds |= KindBit(catControls);
    track.DirtyKinds |= KindBit(catControls);
    SetViewMode(previousMode);
    ClassifyTracks();
    Refresh(AllKinds & static_cast<TKindSet>(~deferredKinds_));
    EndCommand();
}

void TMidiSeq::FlattenNotes(TTrack& track, bool selectedOnly) {
    track.LinkNotes();
    // The note rows: the note-ons of one channel and pitch in time order.
    std::map<std::pair<int, int>, std::vector<TTrackEvent*>> rows;
    for (TTrackEvent* e : track)
        if (e->IsNoteOn()) rows[{e->GetChannel(), e->Data1}].push_back(e);

    bool opened = false;
    auto open = [&] {
        if (opened) return;
        BeginCommand(ukFlattenNotes);
        opened = true;
    };
    for (auto& [key, row] : rows) {
        // Of notes starting together the first stays; the others go with their note-offs.
        for (size_t k = row.size(); k-- > 1;) {
            TTrackEvent* note = row[k];
            if (note->Time != row[k - 1]->Time) continue;
            open();
            TTrackEvent* off = noteOffOf(note);
            if (off) DeleteEventWithUndo(off, track, amLast);
            DeleteEventWithUndo(note, track, amLast);
            row.erase(row.begin() + static_cast<std::ptrdiff_t>(k));
        }
        // A note still sounding when the next of its row starts ends one tick before it.
        for (size_t k = 0; k + 1 < row.size(); ++k) {
            TTrackEvent* note = row[k];
            const TTrackEvent* next = row[k + 1];
            TTrackEvent* off = noteOffOf(note);
            if (!off || off->Time < next->Time) continue;
            if (selectedOnly && !note->IsSelected() && !next->IsSelected()) continue;
            open();
            ChangeEventTimeWithUndo(off, track, next->Time - 1, amLast);
        }
    }
    if (!opened) return;
    track.RecountSelection();
    EndCommand();
}

}  // namespace cadenzo
