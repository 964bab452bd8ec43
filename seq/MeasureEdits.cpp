// Inserting, removing and clearing time and measures across the song, and appending a file
// after its end.

#include <algorithm>

#include "core/ClipLists.h"
#include "core/Errors.h"
#include "core/MidiFile.h"
#include "seq/MidiSeq.h"

namespace cadenzo {
namespace {

bool isNoteOrControl(const TTrackEvent& e) {
    const int c = e.Category();
    return c == catNotes || c == catControls || c == catParameterNumbers;
}

// The texts a track shows as its own: the first name, instrument and copyright event.
std::vector<const TTrackEvent*> ownTexts(const TTrack& track) {
    std::vector<const TTrackEvent*> texts;
    bool seen[3] = {};
    for (const TTrackEvent* e : track) {
        if (!e->IsMeta()) continue;
        const uint8_t type = static_cast<const TMetaEvent*>(e)->MetaType;
        if (type < mtCopyright || type > mtInstrument || seen[type - mtCopyright]) continue;
        seen[type - mtCopyright] = true;
        texts.push_back(e);
    }
    return texts;
}

// Whether inserting time moves an event of the track: everything but the track's fixed events
// (its setup and parameter list on a Primary or Delayed track, its own texts, its end of track).
bool movesWithTime(const TTrack& track, const TTrackEvent& e,
                   const std::vector<const TTrackEvent*>& texts) {
    if (e.IsEndOfTrack()) return false;
    if (std::find(texts.begin(), texts.end(), &e) != texts.end()) return false;
    int slot;
    if ((track.TrackType == ttPrimary || track.TrackType == ttDelayed) && e.ControlIndex(slot) &&
        track.Setup.Get(slot) == &e)
        return false;
    if (e.Category() == catParameterNumbers && track.Params.IndexOf(&e) >= 0) return false;
    return true;
}

bool isPedalRelease(const TTrackEvent& e) {
    return (e.Status & 0xF0) == 0xB0 && (e.Data1 == 64 || e.Data1 == 66 || e.Data1 == 69) &&
           e.Data2 == 0;
}

// A note-off goes with the note-on it ends and a pedal release with its pedal-down, as copying
// takes them; an unmatched one by itself.
int32_t startOf(const TTrackEvent& e) {
    if (e.Partner() && ((e.IsNoteOff() && e.Partner()->IsNoteOn()) || isPedalRelease(e)))
        return e.Partner()->Time;
    return e.Time;
}

}  // namespace

void TMidiSeq::shiftBy(TTrack& track, const std::vector<TTrackEvent*>& moving, int32_t by) {
    if (moving.empty()) return;
    auto edit = Edit(ukTimeChange);
    edit.Shift(track, moving, [by](const TTrackEvent& e) {
        return static_cast<int32_t>(std::clamp<int64_t>(int64_t{e.Time} + by, 0, EndOfTime - 1));
    });
}

void TMidiSeq::InsertTime(TTrack& track, int32_t tick, int32_t length) {
    TChangeScope scope(*this);
    if (length <= 0) return;
    const int32_t grid = ActiveFineGrid();
    track.LinkNotes();
    const auto texts = ownTexts(track);
    std::vector<TTrackEvent*> moving;
    for (TTrackEvent* e : track) {
        const int32_t from = isNoteOrControl(*e) ? tick : tick - grid;
        if (startOf(*e) >= from && movesWithTime(track, *e, texts)) moving.push_back(e);
    }
    shiftBy(track, moving, length);
}

void TMidiSeq::ShiftTimeBack(TTrack& track, int32_t tick, int32_t length) {
    TChangeScope scope(*this);
    if (length <= 0) return;
    track.LinkNotes();
    std::vector<TTrackEvent*> moving;
    for (TTrackEvent* e : track)
        if (!e->IsEndOfTrack() && startOf(*e) >= tick) moving.push_back(e);
    shiftBy(track, moving, -length);
    for (int i = 1; i < track.Count(); ++i)
        if (track[i]->Time < track[i - 1]->Time && !track[i]->IsEndOfTrack())
            throw ECadenzoError("Remove Measure Screw Up");
}

void TMidiSeq::DeleteRange(TTrack& track, int32_t start, int32_t end) {
    TChangeScope scope(*this);
    if (end <= start) return;
    const int32_t grid = ActiveFineGrid();
    track.LinkNotes();
    const auto texts = ownTexts(track);
    std::vector<TTrackEvent*> doomed;
    for (TTrackEvent* e : track) {
        const bool exact = isNoteOrControl(*e);
        const int32_t from = exact ? start : start - grid, to = exact ? end : end - grid;
        const int32_t at = startOf(*e);
        if (at < from || at >= to || !movesWithTime(track, *e, texts)) continue;
        // Of the map kinds only the conductor's own go.
        if ((e->Category() == catTempo || e->Category() == catTimeSignature) &&
            !track.IsConductor())
            continue;
        doomed.push_back(e);
    }
    for (TTrackEvent* e : doomed) {
        if (e->Category() == catTempo) tempo_.Remove(e);
        if (e->Category() == catTimeSignature) metro_.Remove(e);
    }
    auto edit = Edit(ukDeleteEvent);
    edit.Remove(track, doomed);
}

void TMidiSeq::removeConductorRange(int32_t start, int32_t end) {
    DeleteRange(*conductor_, start, end);
    // What follows moves back, with what the tolerance counts as standing at the end.
    const int32_t grid = ActiveFineGrid();
    std::vector<TTrackEvent*> moving;
    for (TTrackEvent* e : *conductor_) {
        const int32_t from = isNoteOrControl(*e) ? end : end - grid;
        if (!e->IsEndOfTrack() && startOf(*e) >= from) moving.push_back(e);
    }
    shiftBy(*conductor_, moving, start - end);
}

void TMidiSeq::InsertMeasures(int startMeasure, int count, int numerator, int denominatorPower) {
    TChangeScope scope(*this);
    if (startMeasure < 0 || count <= 0 || numerator <= 0 || denominatorPower < 0 ||
        denominatorPower > 7)
        return;
    const int32_t start = metro_.MeasureStart(startMeasure);
    const TMetroEvent& inForce = metro_.SignatureAt(start);
    const std::unique_ptr<TTrackEvent> oldCopy = TTrackEvent::Clone(inForce);
    const auto& old = static_cast<const TMetroEvent&>(*oldCopy);
    const bool oldIsDefault = metro_.IsDefault(&inForce);
    const bool oldAtStart = inForce.Time == start && !oldIsDefault;
    auto newSignature = std::make_unique<TMetroEvent>();
    newSignature->SetNumerator(numerator);
    newSignature->MetaData[2] = static_cast<uint8_t>(denominatorPower);
    newSignature->SetClocksPerClick(old.ClocksPerClick());
    newSignature->MetaData[0] = old.ThirtySecondsPerQuarter();
    const int64_t length =
        int64_t{count} * numerator * Division * 4 / (int64_t{1} << denominatorPower);
    if (length <= 0) return;
    // Everything from the start on moves by the length; the old meter resumes after it.
    requireEditTick(std::max<int64_t>(start, EndOfSong()) + length);

    auto edit = Edit(ukInsertMeasures);
    for (int i = 0; i < TrackCount(); ++i)
        InsertTime(Track(i), start, static_cast<int32_t>(length));
    const bool same = newSignature->SignatureBytes() == old.SignatureBytes();
    auto place = [&](std::unique_ptr<TMetroEvent> signature, int32_t tick) {
        signature->Time = tick;
        edit.Insert(*conductor_, std::move(signature));
    };
    // The new meter always starts the inserted measures: a signature standing exactly at the
    // start moved on with the time, and one that repeats the meter before it is dropped again
    // by the rebuild below.
    place(std::move(newSignature), start);
    // The old meter resumes after them unless it moved there itself.
    if ((!same && !oldAtStart) || oldIsDefault) {
        auto again = std::unique_ptr<TMetroEvent>(
            static_cast<TMetroEvent*>(TTrackEvent::Clone(old).release()));
        place(std::move(again), static_cast<int32_t>(start + length));
    }
    deleteDroppedMapEvents(edit, rebuildMapFromConductor(catTimeSignature));
    rebuildMapFromConductor(catTempo);
}

void TMidiSeq::RemoveMeasures(int startMeasure, int count) {
    TChangeScope scope(*this);
    if (startMeasure < 0 || count <= 0) return;
    const int32_t start = metro_.MeasureStart(startMeasure);
    const int32_t end = metro_.MeasureStart(startMeasure + count);
    if (end <= start) return;
    auto edit = Edit(ukRemoveMeasures);
    for (int i = 1; i < TrackCount(); ++i) {
        TTrack& track = Track(i);
        DeleteRange(track, start, end);
        ShiftTimeBack(track, start + 1, end - start);
    }
    RemoveConductorTime(start, end);
}

void TMidiSeq::ClearMeasures(int firstMeasure, int lastMeasure, int firstTrack, int lastTrack) {
    TChangeScope scope(*this);
    firstTrack = std::max(0, firstTrack);
    lastTrack = std::min(TrackCount() - 1, lastTrack);
    if (firstMeasure < 0 || lastMeasure < firstMeasure || firstTrack > lastTrack) return;
    const int32_t start = metro_.Bounds(firstMeasure).Start;
    const int32_t end = metro_.Bounds(lastMeasure).End;
    auto edit = Edit(ukDeleteMeasures);
    for (int i = firstTrack; i <= lastTrack; ++i)
        DeleteRange(Track(i), start, end);
}

bool TMidiSeq::AppendFile(std::span<const uint8_t> fileBytes) {
    TChangeScope scope(*this);
    TClipLists clips(*env_);
    if (!clips.ReadClipFile(fileBytes) || clips.Count() == 0) return false;
    clips.Rescale(Division);
    clips.EnsureTempoAndSignature(0);
    const int32_t start = metro_.NextMeasureLine(EndOfSong());
    int64_t furthest = start;
    for (int i = 0; i < clips.Count(); ++i) {
        const TEventList& list = clips.List(i);
        if (!list.Empty())
            furthest = std::max(furthest, int64_t{start} + list[list.Count() - 1]->Time);
    }
    const auto added = static_cast<size_t>(clips.Count() - 1);
    if (furthest > LastEditTick || TrackCount() + added > MaxFileTracks) {
        clips.FreeAllWithEvents();
        requireEditTick(furthest);
        requireRoomForTracks(added);
    }
    for (int i = 0; i < clips.Count(); ++i)
        clips.List(i).ModifyAll(TEventList::mmAddTime, start, 0, 0);

    {
        // The clip lists hold their events without counting: the song takes them over.
        auto edit = Edit(ukAppendFile);
        std::vector<TTrackEvent*> conductorEvents, ends;
        for (TTrackEvent* e : clips.List(0))
            (e->IsEndOfTrack() ? ends : conductorEvents).push_back(e);
        edit.InsertHeld(*conductor_, conductorEvents);
        clips.List(0).TakeItems({});
        for (TTrackEvent* e : ends)
            delete e;
        for (int i = 1; i < clips.Count(); ++i) {
            TTrack& t = edit.AddTrack(TrackCount(), std::make_unique<TTrack>(*env_, host()));
            TEventList& list = clips.List(i);
            edit.InsertHeld(t, std::vector<TTrackEvent*>(list.begin(), list.end()));
            list.TakeItems({});
        }
        markDirty(*conductor_, AllKinds);
    }
    // What the view leaves for later stays left: undo and redo give back that state too.
    Refresh(AllKinds & static_cast<TKindSet>(~deferredKinds_));
    ClassifyTracks();
    noteChange({.Song = true});
    return true;
}

}  // namespace cadenzo
