#include "apps/cadenzo/events/EventListEdits.h"

#include <typeinfo>

#include "core/ClipLists.h"
#include "platform/Clipboard.h"
#include "seq/ClipboardFormats.h"
#include "seq/MidiSeq.h"

namespace cadenzo {
namespace {

constexpr unsigned kAcceptedKinds = (1u << TClipHeader::ckEventList) | (1u << TClipHeader::ckSysEx);

// Keeps the reference tracks in step with events entering and leaving a track. The tempo and
// metronome tracks are rebuilt once, when the edit is done.
//
// In pure mode the sequence never rebuilds them from the tracks, so a new or changed tempo or
// time signature of the conductor track goes into them here (the conductor's are the only ones
// that play). In every mode an event that leaves its track also leaves the reference tracks at
// once: the undo record keeps it alive only for a while, and a reference track must never
// point at a freed event.
class TReferenceSync {
public:
    TReferenceSync(TMidiSeq& seq, const TTrack& track)
        : seq_(seq), entersMaps_(seq.Pure && track.IsConductor()) {}
    TReferenceSync(const TReferenceSync&) = delete;
    TReferenceSync& operator=(const TReferenceSync&) = delete;
    ~TReferenceSync() {
        if (tempoChanged_) seq_.TempoTrack().Rebuild(seq_.Division);
        if (metroChanged_) seq_.MetroTrack().Rebuild(seq_.Division);
    }

    void Enter(TTrackEvent* e) {
        TEventList* map = entersMaps_ ? mapOf(e) : nullptr;
        if (!map) return;
        if (map->IndexOf(e) < 0)
            map->InsertSorted(e);
        else
            map->RepositionEvent(e);
        changed(map);
    }

    void Leave(TTrackEvent* e) {
        if (TEventList* map = mapOf(e)) {
            if (map->Remove(e) >= 0) changed(map);
            return;
        }
        if (!e->IsSysEx()) return;
        for (int port = 0; port < seq_.PortCount(); ++port)
            if (seq_.SysExTrackOfPort(port).Remove(e) >= 0) return;
    }

private:
    // The map track that lists events like e; nullptr for other events.
    TEventList* mapOf(const TTrackEvent* e) {
        if (dynamic_cast<const TTempoEvent*>(e)) return &seq_.TempoTrack();
        if (dynamic_cast<const TMetroEvent*>(e)) return &seq_.MetroTrack();
        return nullptr;
    }
    void changed(const TEventList* map) {
        (map == &seq_.TempoTrack() ? tempoChanged_ : metroChanged_) = true;
    }

    TMidiSeq& seq_;
    const bool entersMaps_;
    bool tempoChanged_ = false;
    bool metroChanged_ = false;
};

void takeTrackPort(const TTrack& track, TTrackEvent* e) {
    if (track.Port < 0) return;
    if (e->IsMeta())
        static_cast<TMetaEvent*>(e)->SetPort(track.Port);
    else
        e->Port = static_cast<uint8_t>(track.Port);
}

// After an edit: the links of the notes are current again (none points at an event that left),
// and the end of track stands last.
void finishEdit(TMidiSeq& seq, TTrack& track) {
    seq.EndCommand();
    track.LinkNotes();
    track.PlaceEndEvent(seq.DeferredKinds() & KindBit(catEndOfTrack));
}

int insertWithRecord(TMidiSeq& seq, TTrack& track, TTrackEvent* e, int index) {
    if (index < 0)
        index = track.InsertSorted(e);
    else
        track.InsertAt(index, e);
    seq.AddEventRecord(ukCreateEvent, amLast, index, &track, e);
    return index;
}

void deleteWithRecord(TMidiSeq& seq, TTrack& track, int index, TReferenceSync& sync) {
    TTrackEvent* e = track[index];
    sync.Leave(e);
    seq.AddEventRecord(ukDeleteEvent, amLast, index, &track, e);
    track.Forget(e);
    track.Delete(index);
}

}  // namespace

bool CopyEventRows(TMidiSeq& seq, TTrack& track, const std::vector<TTrackEvent*>& rows,
                   TClipboard& clipboard) {
    if (rows.empty()) return false;
    track.ClearFlagBit(efRowMark);
    for (TTrackEvent* e : rows)
        e->Flags |= efRowMark;
    const bool copied =
        CopyEvents(seq, track, TClipHeader::ckEventList, efRowMark, false, 1, clipboard);
    track.ClearFlagBit(efRowMark);
    return copied;
}

int DeleteEventRows(TMidiSeq& seq, TTrack& track, const std::vector<TTrackEvent*>& rows,
                    TClipboard* cutTo) {
    if (rows.empty()) return 0;
    if (cutTo) CopyEventRows(seq, track, rows, *cutTo);
    track.ClearFlagBit(efRowMark);
    for (TTrackEvent* e : rows)
        e->Flags |= efRowMark;
    seq.BeginCommand(cutTo ? ukCut : ukDeleteEvent);
    int removed = 0;
    {
        TReferenceSync sync(seq, track);
        // From the back: each recorded index stays right for the undo, which puts the events
        // back from the front.
        for (int i = track.Count() - 1; i >= 0; --i) {
            if (!(track[i]->Flags & efRowMark)) continue;
            track[i]->Flags &= static_cast<uint8_t>(~efRowMark);
            deleteWithRecord(seq, track, i, sync);
            ++removed;
        }
    }
    if (!cutTo) seq.SetPlural(removed > 1);
    finishEdit(seq, track);
    return removed;
}

bool CanPasteEventRows(const TClipboard& clipboard) {
    if (!clipboard.HasFormat(EventFormat)) return false;
    const std::vector<uint8_t> payload = clipboard.Get(EventFormat);
    return payload.size() >= TClipHeader::Size && (kAcceptedKinds & (1u << (payload[0] & 31)));
}

std::vector<TTrackEvent*> PasteEventRows(TMidiSeq& seq, TTrack& track, const TClipboard& clipboard,
                                         TEventPasteMode mode, TTrackEvent* at) {
    auto pasted = ReadEventPayload(clipboard, kAcceptedKinds, seq.Division, seq.Environment());
    if (!pasted || pasted->Events->Empty()) return {};
    const std::vector<TTrackEvent*> events(pasted->Events->begin(), pasted->Events->end());

    int place = -1;  // where the first event goes; -1: each at its own time
    if (at && mode != TEventPasteMode::Normal) place = track.IndexOf(at);
    // Nothing goes after the end of track: pasting after it pastes before it.
    if (place >= 0 && mode == TEventPasteMode::After && !at->IsEndOfTrack()) ++place;

    seq.BeginCommand(ukPaste);
    {
        TReferenceSync sync(seq, track);
        for (TTrackEvent* e : events) {
            takeTrackPort(track, e);
            if (place >= 0) e->Time = at->Time;
            insertWithRecord(seq, track, e, place);
            if (place >= 0) ++place;
            sync.Enter(e);
        }
    }
    finishEdit(seq, track);
    // The track holds the events now; the pasted list lets go of its references here.
    return events;
}

TTrackEvent* InsertEventRow(TMidiSeq& seq, TTrack& track, std::unique_ptr<TTrackEvent> event) {
    TTrackEvent* e = event.release();
    takeTrackPort(track, e);
    seq.BeginCommand(ukCreateEvent);
    {
        TReferenceSync sync(seq, track);
        insertWithRecord(seq, track, e, -1);
        sync.Enter(e);
    }
    finishEdit(seq, track);
    return e;
}

TTrackEvent* ReplaceEventRow(TMidiSeq& seq, TTrack& track, TTrackEvent* current,
                             std::unique_ptr<TTrackEvent> edited) {
    const int index = track.IndexOf(current);
    if (index < 0 || !edited) return current;
    seq.BeginCommand(ukSetEventProperties);
    TTrackEvent* result = current;
    {
        TReferenceSync sync(seq, track);
        if (typeid(*current) == typeid(*edited)) {
            seq.AddEventRecord(ukSetEventProperties, amLast, index, &track, current);
            // The flags belong to the track's event (its holders, marks and switches), not to
            // the dialog's copy.
            const uint8_t flags = current->Flags;
            current->Assign(*edited);
            current->Flags = flags;
            track.RepositionEvent(current);
            sync.Enter(current);
        } else {
            // Another class of event (a dialog that changed the kind): the old one goes, the
            // new one comes, both in this command.
            deleteWithRecord(seq, track, index, sync);
            result = edited.release();
            insertWithRecord(seq, track, result, -1);
            sync.Enter(result);
        }
    }
    finishEdit(seq, track);
    return result;
}

}  // namespace cadenzo
