// The edits of the event list on one track: deleting and cutting rows, pasting events at their
// own times or before or after a row, inserting an event and replacing one by an edited copy.

#include <typeinfo>

#include "core/ClipLists.h"
#include "seq/ClipboardFormats.h"
#include "seq/ControlRows.h"
#include "seq/MidiSeq.h"
#include "seq/PlayList.h"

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
    auto edit = Edit(cutTo ? ukCut : ukDeleteEvent);
    const int removed = edit.Remove(track, events);
    if (!cutTo) edit.SetPlural(removed > 1);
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

    auto edit = Edit(ukPaste);
    for (TTrackEvent* e : events) {
        takeTrackPort(track, e);
        if (place >= 0) e->Time = at->Time;
    }
    if (place < 0)
        edit.InsertHeld(track, events);
    else
        edit.InsertHeldAt(track, place, events);
    // The track holds the events now; the pasted list lets go of its references here.
    return events;
}

std::vector<TTrackEvent*> TMidiSeq::PasteControls(TTrack& track, const TClipboard& clipboard,
                                                  int32_t at) {
    TChangeScope scope(*this);
    auto pasted = ReadEventPayload(clipboard, EventRowKinds, Division, *env_);
    if (!pasted) return {};
    std::vector<TTrackEvent*> controls;
    for (TTrackEvent* e : *pasted->Events)
        if (ControlIndexOf(*e) >= 0) controls.push_back(e);
    if (controls.empty() || at < 0) return {};
    const int32_t shift = at - controls.front()->Time;
    auto edit = Edit(ukPaste);
    for (TTrackEvent* e : controls) {
        e->Time =
            static_cast<int32_t>(std::clamp<int64_t>(int64_t{e->Time} + shift, 0, LastEditTick));
        if (track.HasChannel())
            e->Status = static_cast<uint8_t>((e->Status & 0xF0) | track.Channel);
        takeTrackPort(track, e);
    }
    edit.InsertHeld(track, controls);
    SelectOnly(track, controls);
    return controls;
}

TTrackEvent* TMidiSeq::InsertEvent(TTrack& track, std::unique_ptr<TTrackEvent> event) {
    TChangeScope scope(*this);
    takeTrackPort(track, event.get());
    auto edit = Edit(ukCreateEvent);
    return edit.Insert(track, std::move(event));
}

TTrackEvent* TMidiSeq::ReplaceEvent(TTrack& track, TTrackEvent* current,
                                    std::unique_ptr<TTrackEvent> edited) {
    TChangeScope scope(*this);
    const int index = track.IndexOf(current);
    if (index < 0 || !edited) return current;
    auto edit = Edit(ukSetEventProperties);
    if (typeid(*current) == typeid(*edited)) {
        edit.Modify(track, {current}, [&](TTrackEvent& e) {
            // The flags belong to the track's event (its holders, marks and switches) and the
            // links to its track, not to the dialog's copy.
            const uint8_t flags = e.Flags;
            e.Assign(*edited);
            e.Flags = flags;
            e.ClearLinks();
        });
        return current;
    }
    // Another class of event (a dialog that changed the kind): the old one goes, the new one
    // comes, both in this command.
    edit.Remove(track, {current});
    return edit.Insert(track, std::move(edited));
}

}  // namespace cadenzo
