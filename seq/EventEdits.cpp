// The edits of the event list on one track: deleting and cutting rows, pasting events at their
// own times or before or after a row, inserting an event and replacing one by an edited copy.

#include <typeinfo>

#include "core/ClipLists.h"
#include "seq/ClipboardFormats.h"
#include "seq/MidiSeq.h"

namespace cadenzo {
namespace {

void takeTrackPort(const TTrack& track, TTrackEvent* e) {
    if (track.Port < 0) return;
    if (e->IsMeta())
        static_cast<TMetaEvent*>(e)->SetPort(track.Port);
    else
        e->Port = static_cast<uint8_t>(track.Port);
}

}  // namespace

int TMidiSeq::DeleteEvents(TTrack& track, const std::vector<TTrackEvent*>& events,
                           TClipboard* cutTo) {
    TChangeScope scope(*this);
    if (events.empty()) return 0;
    if (cutTo) CopyEventRows(*this, track, events, *cutTo);
    track.ClearFlagBit(efRowMark);
    for (TTrackEvent* e : events)
        e->Flags |= efRowMark;
    BeginCommand(cutTo ? ukCut : ukDeleteEvent);
    int removed = 0;
    // From the back: each recorded index stays right for the undo, which puts the events back
    // from the front.
    for (int i = track.Count() - 1; i >= 0; --i) {
        TTrackEvent* e = track[i];
        if (!(e->Flags & efRowMark)) continue;
        e->Flags &= static_cast<uint8_t>(~efRowMark);
        AddEventRecord(ukDeleteEvent, amLast, i, &track, e);
        track.Delete(i);
        ++removed;
    }
    if (!cutTo) SetPlural(removed > 1);
    EndCommand();
    return removed;
}

std::vector<TTrackEvent*> TMidiSeq::PasteEvents(TTrack& track, const TClipboard& clipboard,
                                                TEventPasteMode mode, TTrackEvent* at) {
    TChangeScope scope(*this);
    auto pasted = ReadEventPayload(clipboard, EventRowKinds, Division, *env_);
    if (!pasted || pasted->Events->Empty()) return {};
    const std::vector<TTrackEvent*> events(pasted->Events->begin(), pasted->Events->end());

    int place = -1;  // where the first event goes; -1: each at its own time
    if (at && mode != epNormal) place = track.IndexOf(at);
    // Nothing goes after the end of track: pasting after it pastes before it.
    if (place >= 0 && mode == epAfter && !at->IsEndOfTrack()) ++place;

    BeginCommand(ukPaste);
    for (TTrackEvent* e : events) {
        takeTrackPort(track, e);
        if (place >= 0) e->Time = at->Time;
        int index = place;
        if (index < 0)
            index = track.InsertSorted(e);
        else
            track.InsertAt(place++, e);
        AddEventRecord(ukCreateEvent, amLast, index, &track, e);
    }
    EndCommand();
    // The track holds the events now; the pasted list lets go of its references here.
    return events;
}

TTrackEvent* TMidiSeq::InsertEvent(TTrack& track, std::unique_ptr<TTrackEvent> event) {
    TChangeScope scope(*this);
    TTrackEvent* e = event.release();
    takeTrackPort(track, e);
    BeginCommand(ukCreateEvent);
    AddEventRecord(ukCreateEvent, amLast, track.InsertSorted(e), &track, e);
    EndCommand();
    return e;
}

TTrackEvent* TMidiSeq::ReplaceEvent(TTrack& track, TTrackEvent* current,
                                    std::unique_ptr<TTrackEvent> edited) {
    TChangeScope scope(*this);
    const int index = track.IndexOf(current);
    if (index < 0 || !edited) return current;
    BeginCommand(ukSetEventProperties);
    TTrackEvent* result = current;
    if (typeid(*current) == typeid(*edited)) {
        AddEventRecord(ukSetEventProperties, amLast, index, &track, current);
        // The flags belong to the track's event (its holders, marks and switches) and the links
        // to its track, not to the dialog's copy.
        const uint8_t flags = current->Flags;
        current->Assign(*edited);
        current->Flags = flags;
        current->RingNext = current->Partner = nullptr;
        track.RepositionEvent(current);
        markChanged(current, &track);
    } else {
        // Another class of event (a dialog that changed the kind): the old one goes, the new
        // one comes, both in this command.
        AddEventRecord(ukDeleteEvent, amLast, index, &track, current);
        track.Delete(index);
        result = edited.release();
        AddEventRecord(ukCreateEvent, amLast, track.InsertSorted(result), &track, result);
    }
    EndCommand();
    return result;
}

}  // namespace cadenzo
