// Pasting measures from the clipboard: replacing, inserting or merging a range of measures of
// several tracks, the conductor's meter and tempo included when the copy held them.

#include <algorithm>

#include "core/ClipLists.h"
#include "platform/Clipboard.h"
#include "seq/ClipboardFormats.h"
#include "seq/MidiSeq.h"

namespace cadenzo {
namespace {

// The clip's events that end up in no track are freed with the clip.
struct TFreeEventsLeftOver {
    TClipLists& clips;
    ~TFreeEventsLeftOver() { clips.FreeAllWithEvents(); }
};

// Rounded to the nearest multiple of step.
int32_t roundTo(int32_t value, int32_t step) {
    return step > 0 ? static_cast<int32_t>((int64_t{value} + step / 2) / step * step) : value;
}

// Whether a pasted event goes into a track: map events, header texts, port and channel-prefix
// events stay behind (the track has its own).
bool isPasted(const TTrackEvent& e) {
    switch (e.Category()) {
        case catTimeSignature:
        case catTempo:
        case catHeaderText:
        case catPortBinding:
        case catChannelPrefix:
        case catEndOfTrack:
            return false;
        default:
            return true;
    }
}

}  // namespace

bool TMidiSeq::PasteMeasures(const TClipboard& clipboard, TPasteMode mode, int measure, int row,
                             TMeasureRange* pasted) {
    TChangeScope scope(*this);
    // The row after the last track takes new tracks.
    if (mode < pmReplace || mode > pmMerge || measure < 0 || row < 0 || row > TrackCount())
        return false;
    TClipLists clips(*env_);
    clips.LoadFromClipboard(clipboard, MeasureFormat);
    const TFreeEventsLeftOver freeRest{clips};
    const bool holdsConductor = clips.Header.FromFirstTrack != 0;
    if (row == 0 ? !holdsConductor || clips.Count() < 3 : clips.Count() < 3) return false;

    // The copy's length from its header, which another program may have filled with anything.
    const auto copiedLength = [&] {
        const int64_t span = int64_t{clips.Header.EndTime} - clips.Header.StartTime;
        return span > 0 && span <= LastEditTick ? static_cast<int32_t>(span) : 0;
    };
    int32_t length = copiedLength();
    if (length > 0 && clips.Header.Resolution != Division && clips.Header.Resolution > 0) {
        clips.Rescale(Division);
        length = roundTo(copiedLength(), Division / 2);
    }
    if (length <= 0) return false;
    const int32_t clipStart = clips.Header.StartTime;
    const int32_t start = metro_.MeasureStart(measure);
    // The copy lands at the start, each event as far from it as from the copy's start; an insert
    // also moves everything from the start on by the length.
    int64_t furthest = int64_t{start} + length;
    for (int i = 0; i < clips.Count(); ++i) {
        const TEventList& list = clips.List(i);
        if (!list.Empty())
            furthest =
                std::max(furthest, int64_t{start} + list[list.Count() - 1]->Time - clipStart);
    }
    if (mode == pmInsert)
        furthest = std::max(furthest, std::max<int64_t>(start, EndOfSong()) + length);
    requireEditTick(furthest);
    requireRoomForTracks(static_cast<size_t>(std::max(0, row + clips.Count() - 2 - TrackCount())));
    const TUndoKind kinds[3] = {ukPasteReplaceMeasures, ukPasteInsertMeasures,
                                ukPasteMergeMeasures};
    auto edit = Edit(kinds[mode]);

    const int lists = clips.Count() - 2;
    const int existing = std::max(0, std::min(lists, TrackCount() - row));
    if (mode == pmReplace)
        for (int k = 0; k < existing; ++k)
            DeleteRange(Track(row + k), start, start + length);
    if (mode == pmInsert) {
        const uint32_t tempoBefore = tempo_.TempoValueAt(start);
        for (int i = 0; i < TrackCount(); ++i)
            InsertTime(Track(i), start, length);
        // The copy's meter and tempo come along; its values at its start stand at the start.
        auto placeMap = [&](TEventList& list, std::unique_ptr<TMetaEvent> initial) {
            bool atStart = false;
            for (TTrackEvent* e : list)
                atStart |= e->Time == clipStart;
            if (!atStart) {
                initial->Time = start;
                edit.Insert(*conductor_, std::move(initial));
            }
            const std::vector<TTrackEvent*> events(list.begin(), list.end());
            list.TakeItems({});
            for (TTrackEvent* e : events)
                e->Time = OffsetTick(start, int64_t{e->Time} - clipStart);
            edit.InsertHeld(*conductor_, events);
        };
        auto initialSignature = std::make_unique<TMetroEvent>();
        std::copy(clips.Header.TimeSignature.begin(), clips.Header.TimeSignature.end(),
                  initialSignature->MetaData);
        placeMap(clips.List(0), std::move(initialSignature));
        auto initialTempo = std::make_unique<TTempoEvent>();
        initialTempo->SetMicrosecondsPerQuarter(clips.Header.Tempo);
        placeMap(clips.List(1), std::move(initialTempo));
        auto resume = std::make_unique<TTempoEvent>();
        resume->SetMicrosecondsPerQuarter(tempoBefore);
        resume->Time = start + length;
        edit.Insert(*conductor_, std::move(resume));
        deleteDroppedMapEvents(edit, rebuildMapFromConductor(catTimeSignature));
        deleteDroppedMapEvents(edit, rebuildMapFromConductor(catTempo));
    } else if (mode == pmReplace && row == 0 && holdsConductor && !clips.List(1).Empty()) {
        const uint32_t tempoAfter = tempo_.TempoValueAt(start + length);
        const std::vector<TTrackEvent*> tempos(clips.List(1).begin(), clips.List(1).end());
        clips.List(1).TakeItems({});
        for (TTrackEvent* e : tempos)
            e->Time = OffsetTick(start, int64_t{e->Time} - clipStart);
        edit.InsertHeld(*conductor_, tempos);
        auto resume = std::make_unique<TTempoEvent>();
        resume->SetMicrosecondsPerQuarter(tempoAfter);
        resume->Time = start + length;
        edit.Insert(*conductor_, std::move(resume));
        deleteDroppedMapEvents(edit, rebuildMapFromConductor(catTempo));
    }

    const int firstNewTrack = TrackCount();
    bool addedTracks = false, pastEnd = false;
    for (int k = 0; k < lists; ++k) {
        TEventList& list = clips.List(k + 2);
        const int index = row + k;
        TTrack* track = nullptr;
        const bool fresh = index >= TrackCount();
        if (fresh) {
            track = &edit.AddTrack(TrackCount(), std::make_unique<TTrack>(*env_, host()));
            addedTracks = true;
        } else {
            track = &Track(index);
        }
        const bool oneChannel = track->HasChannel() && !track->IsMultiChannel() && !fresh;
        // The device-name event a copy puts in front names the copied track's port.
        const TTrackEvent* leading =
            !list.Empty() && list[0]->Category() == catPortBinding ? list[0] : nullptr;
        const int32_t firstNoteOn = [&] {
            for (const TTrackEvent* e : list)
                if (e->IsNoteOn()) return e->Time;
            return EndOfTime;
        }();
        std::vector<TTrackEvent*> taken, left;
        for (TTrackEvent* e : list) {
            const bool mergeSetup = mode == pmMerge && start == 0 && e->Category() == catControls &&
                                    e->Time < firstNoteOn;
            const bool leadingPort = fresh && e == leading;
            if (!(isPasted(*e) || leadingPort) || mergeSetup) {
                left.push_back(e);
                continue;
            }
            e->Time = leadingPort ? 0 : OffsetTick(start, int64_t{e->Time} - clipStart);
            if (oneChannel && e->IsChannelMessage()) e->SetChannel(track->Channel);
            if (!fresh && track->Port >= 0 && !e->IsMeta())
                e->Port = static_cast<uint8_t>(track->Port);
            pastEnd |= !fresh && e->Time > track->LastTime[catNotes];
            taken.push_back(e);
        }
        // The clip lists hold their events without counting: what the track takes leaves them.
        list.TakeItems(std::move(left));
        edit.InsertHeld(*track, taken);
        markDirty(*track, AllKinds);
    }
    Refresh(AllKinds & static_cast<TKindSet>(~deferredKinds_));
    ClassifyTracks();
    if (addedTracks) giveNewTracksTheirSetups(clipboard, firstNewTrack, row);
    if (pastEnd) ReplaceSetups(true);
    edit.Finish();
    // Measured after the paste: an insert may have brought its own meter along.
    if (pasted) *pasted = {measure, metro_.MeasureOf(start + length - 1), row, row + lists - 1};
    return true;
}

void TMidiSeq::giveNewTracksTheirSetups(const TClipboard& clipboard, int firstNewTrack, int row) {
    TClipLists setups(*env_);
    setups.LoadFromClipboard(clipboard, ControlInitializationFormat);
    const TFreeEventsLeftOver freeRest{setups};
    setups.Rescale(Division);
    bool changed = false;
    for (int index = firstNewTrack; index < TrackCount(); ++index) {
        const int k = index - row;
        if (k < 0 || k >= setups.Count()) continue;
        TTrack& track = Track(index);
        const uint8_t type = track.TrackType;
        if (type == ttReflected || type == ttConflicting || type == ttMultichannel) continue;
        if (type == ttNone) {
            // A track without a place of its own takes its setup only onto a free channel.
            const int channel = setups.CommonChannel(k);
            bool used = false;
            for (int i = 1; i < TrackCount(); ++i)
                used |= i != index && Track(i).HasChannel() && Track(i).Channel == channel;
            if (channel < 0 || used) continue;
        }
        TEventList& list = setups.List(k);
        const std::vector<TTrackEvent*> events(list.begin(), list.end());
        list.TakeItems({});
        for (TTrackEvent* e : events)
            e->Time = 0;
        auto edit = Edit(ukPaste);
        edit.InsertHeld(track, events);
        markDirty(track, KindBit(catControls) | KindBit(catParameterNumbers));
        changed = true;
    }
    if (changed) {
        Refresh(AllKinds & static_cast<TKindSet>(~deferredKinds_));
        ClassifyTracks();
    }
}

}  // namespace cadenzo
