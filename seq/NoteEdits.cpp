// The note editor's edits of a track: selection, creating, moving, resizing, re-velocitying,
// deleting, pasting, quantizing and transposing notes, each recorded for undo. A drag is one
// pending command that records every event it may change before the first step, so that one
// Undo puts the track back exactly as it was.

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/ClipLists.h"
#include "core/PassMarks.h"
#include "seq/ClipboardFormats.h"
#include "seq/MidiSeq.h"

namespace cadenzo {
namespace {

// NoteRing stops after this many steps, even when RingNext never returns to the note-on or to
// null.
constexpr int kMaxRing = 1 << 16;  // bound on ring walks, against damaged links

// Statuses 0x80 to 0xAF are note-off, note-on and polyphonic key pressure on any channel; each
// carries a note number in Data1, so a pitch shift applies to all three.
bool isNoteMessage(const TTrackEvent& e) {
    return e.Status >= 0x80 && e.Status <= 0xAF;
}
// Masking the channel nibble accepts 0xB0 to 0xBF, a control change on any of the 16 channels.
bool isControlChange(const TTrackEvent& e) {
    return (e.Status & 0xF0) == 0xB0;
}

// Yields null when the partner is missing or is not a note-off, so callers skip notes with no
// recorded end.
TTrackEvent* noteOffOf(const TTrackEvent* noteOn) {
    TTrackEvent* partner = noteOn->Partner();
    return partner && partner->IsNoteOff() ? partner : nullptr;
}

// Wraps negative values too: -3 gives 125 and 130 gives 2.
int wrapNote(int n) {
    return ((n % 128) + 128) % 128;
}

// a + b * percent / 100, rounded to the nearest tick.
int32_t byStrength(int32_t from, int32_t to, int percent) {
    // The difference is taken in 64 bits so that extreme ticks cannot overflow, and lround rounds
    // halves away from zero: from 100 to 120 at 50% gives 110, and from 100 to 97 at 50% gives 100
    // + lround(-1.5) = 98.
    return from + static_cast<int32_t>(std::lround((int64_t{to} - from) * percent / 100.0));
}

}  // namespace

// --- a drag in progress ---------------------------------------------------------------------

int TMidiSeq::indexIn(const TTrack& track, const TTrackEvent* event) {
    // Returns -1 for null and for an event this track does not hold; the match is by pointer, not
    // by contents.
    if (!event) return -1;
    // The track is in time order: only the events of the event's tick need looking at.
    for (int i = std::max(0, track.FindFirst(event->Time)); i < track.Count(); ++i) {
        if (track[i] == event) return i;
        // Past the event's tick, the event cannot be in this track.
        if (track[i]->Time > event->Time) break;
    }
    return -1;
}

// Every edit below uses this test to ignore events that belong to another track.
bool TMidiSeq::holds(const TTrack& track, const TTrackEvent* event) {
    return indexIn(track, event) >= 0;
}

// Returns the first track in order that holds the event, or null when no track holds it.
TTrack* TMidiSeq::TrackHolding(const TTrackEvent* event) const {
    for (const auto& track : tracks_)
        if (holds(*track, event)) return track.get();
    return nullptr;
}

// True only while the pending command is the one BeginEventChange started for this same track;
// only then are the rings it captured reused.
bool TMidiSeq::inChange(const TTrack& track) const {
    return CommandPending() && changeCommand_ && changeCommand_ == history_.Last() &&
           changeTrack_ == &track;
}

// Drops the drag's bookkeeping; changeRings_ maps each dragged note-on to the events it had when
// the drag began.
void TMidiSeq::forgetChange() {
    changeCommand_ = nullptr;
    changeTrack_ = nullptr;
    changeRings_.clear();
}

// --- selection ------------------------------------------------------------------------------

void TMidiSeq::ClearSelection(TTrack& track) {
    TChangeScope scope(*this);
    if (track.SelectedCount == 0) {
        // The count may be stale; the bits decide.
        bool any = false;
        for (const TTrackEvent* e : track)
            any = any || e->IsSelected();
        // Nothing is selected, so no selection notification is sent.
        if (!any) return;
    }
    track.ClearSelection();
    selectionChanged();
}

// Events the track does not hold are ignored; the notification is sent even when the list is
// empty.
void TMidiSeq::SelectOnly(TTrack& track, const std::vector<TTrackEvent*>& events) {
    TChangeScope scope(*this);
    track.ClearSelection();
    for (TTrackEvent* e : events)
        if (holds(track, e)) track.Select(e);
    selectionChanged();
}

void TMidiSeq::SetSelected(TTrack& track, TTrackEvent* event, bool selected) {
    TChangeScope scope(*this);
    // Returns without notifying when the event is foreign or already in the wanted state.
    if (!holds(track, event) || event->IsSelected() == selected) return;
    if (selected)
        track.Select(event);
    else
        track.Deselect(event);
    selectionChanged();
}

// Goes by the selection bits in track order, not by SelectedCount.
std::vector<TTrackEvent*> TMidiSeq::SelectedEvents(const TTrack& track) const {
    std::vector<TTrackEvent*> selected;
    for (TTrackEvent* e : track)
        if (e->IsSelected()) selected.push_back(e);
    return selected;
}

// For note rows, index is a note number and only note-ons are selected; without add, the old
// selection is dropped first.
void TMidiSeq::SelectRow(TTrack& track, int index, bool add, TRowKind kind) {
    TChangeScope scope(*this);
    if (!add) track.ClearSelection();
    if (kind == rkNotes) {
        // An index outside 0 to 127 selects nothing, but the notification still fires.
        if (index >= 0 && index <= 127)
            for (TTrackEvent* e : track)
                if (e->IsNoteOn() && e->Data1 == index) track.Select(e);
    } else {
        for (TTrackEvent* e : RowEvents(track, index, pkpNote_))
            track.Select(e);
    }
    selectionChanged();
}

// --- notes ----------------------------------------------------------------------------------

std::vector<TTrackEvent*> TMidiSeq::NoteRing(TTrack& track, TTrackEvent* noteOn) {
    std::vector<TTrackEvent*> ring;
    // The ring always begins with the note-on itself, so a valid ring is never empty.
    if (!noteOn || !noteOn->IsNoteOn()) return ring;
    ring.push_back(noteOn);
    int steps = 0;
    for (TTrackEvent* e = noteOn->RingNext(); e && e != noteOn && steps < kMaxRing;
         e = e->RingNext(), ++steps) {
        // A second note-on ends the walk, so a note never takes the events of the note after it.
        if (e->IsNoteOn()) break;
        ring.push_back(e);
    }
    // With both associations off, the ring holds only the linked events.
    if (!env_->AssociatePortamentoControl && !env_->AssociatePitchWheel) return ring;
    // The editor's associations, found by position: portamento controls since the note-on
    // before this one belong to this note, pitch bends up to the next note-on too.
    const int at = indexIn(track, noteOn);
    // Without a position in this track, no neighbours can be found, so only the linked events are
    // returned.
    if (at < 0) return ring;
    // An event that is both linked and found by position is listed once.
    auto add = [&ring](TTrackEvent* e) {
        if (std::find(ring.begin(), ring.end(), e) == ring.end()) ring.push_back(e);
    };
    if (env_->AssociatePortamentoControl) {
        // Walks back to the previous note-on or to the start of the track; controller 84 is the
        // MIDI portamento control.
        for (int i = at - 1; i >= 0 && !track[i]->IsNoteOn(); --i)
            if (isControlChange(*track[i]) && track[i]->Data1 == 84) add(track[i]);
    }
    if (env_->AssociatePitchWheel) {
        // Walks forward to the next note-on, taking pitch-bend messages (status 0xE0 to 0xEF).
        for (int i = at + 1; i < track.Count() && !track[i]->IsNoteOn(); ++i)
            if ((track[i]->Status & 0xF0) == 0xE0) add(track[i]);
    }
    return ring;
}

TTrackEvent* TMidiSeq::CreateNote(TTrack& track, int32_t start, int32_t end, int note, int velocity,
                                  const TNoteOffStyle& style) {
    TChangeScope scope(*this);
    // Invalid input returns null before any edit is made. Velocity 0 is refused because a note-on
    // with velocity 0 acts as a note-off. For example, start 480 and end 480 pass and become a
    // note from 480 to 481.
    if (start < 0 || end < start || start >= LastEditTick || end > LastEditTick || note < 0 ||
        note > 127 || velocity < 1 || velocity > 127)
        return nullptr;
    // A note-off sorts before a note-on of its tick: a note is at least one tick long.
    end = std::max(end, start + 1);
    // A track without its own channel writes on channel 0.
    const int channel = track.HasChannel() ? track.Channel : 0;
    auto on = TTrackEvent::Create(start, static_cast<uint8_t>(0x90 | channel),
                                  static_cast<uint8_t>(note), static_cast<uint8_t>(velocity));
    // The end is either a real note-off with its clamped velocity, or a note-on with velocity 0.
    auto off = style.UseNoteOff
                   ? TTrackEvent::Create(
                         end, static_cast<uint8_t>(0x80 | channel), static_cast<uint8_t>(note),
                         static_cast<uint8_t>(std::clamp(style.OffVelocity, 0, 127)))
                   : TTrackEvent::Create(end, static_cast<uint8_t>(0x90 | channel),
                                         static_cast<uint8_t>(note), 0);
    if (track.Port >= 0) on->Port = off->Port = static_cast<uint8_t>(track.Port);
    // Both events go in under one edit, so one Undo removes the whole note.
    auto edit = Edit(ukCreateNote);
    TTrackEvent* noteOn = edit.Insert(track, std::move(on));
    edit.Insert(track, std::move(off));
    // The new note becomes the only selection.
    track.ClearSelection();
    track.Select(noteOn);
    selectionChanged();
    return noteOn;
}

TCommandHold TMidiSeq::BeginEventChange(TTrack& track, TUndoKind kind,
                                        const std::vector<TTrackEvent*>& events, bool withRings) {
    TChangeScope scope(*this);
    // Only these six kinds can be held open for a drag; any other kind, or an already pending
    // command, returns an empty hold.
    const bool known = kind == ukDurationChange || kind == ukNoteMove || kind == ukControlTime ||
                       kind == ukMoveControl || kind == ukOnVelocityChange ||
                       kind == ukSetControlValue;
    if (!known || CommandPending()) return {};
    std::vector<std::pair<TTrackEvent*, std::vector<TTrackEvent*>>> rings;
    int held = 0;
    for (TTrackEvent* e : events) {
        if (!holds(track, e)) continue;
        ++held;
        // Rings are captured now, before anything moves. NoteRing finds associated controllers by
        // position, and that position changes once the note has moved.
        if (withRings && e->IsNoteOn()) rings.emplace_back(e, NoteRing(track, e));
    }
    // No event of this track was given, so no command is held.
    if (held == 0) return {};
    TCommandHold hold = HoldCommand(kind);
    // The command just held is remembered so that inChange can tell that it is still the last one
    // in history.
    changeCommand_ = history_.Last();
    changeTrack_ = &track;
    for (auto& [noteOn, ring] : rings)
        changeRings_[noteOn] = std::move(ring);
    // The plural flag is set here, once, for the whole drag.
    if (held > 1) history_.Last()->Plural = true;
    return hold;
}

bool TMidiSeq::MoveNotes(TTrack& track, const std::vector<TTrackEvent*>& noteOns, int noteOffset,
                         int32_t tickOffset) {
    TChangeScope scope(*this);
    // Inside a drag, each note uses the ring captured when the drag began instead of searching
    // again.
    const bool dragging = inChange(track);
    std::vector<TTrackEvent*> moving;
    {
        // Marks events already listed, so an event shared by two rings moves only once.
        TPassMarks seen;
        for (TTrackEvent* on : noteOns) {
            // Any bad note-on makes the whole move fail before anything changes.
            if (!on || !on->IsNoteOn() || !holds(track, on)) return false;
            const auto found = dragging ? changeRings_.find(on) : changeRings_.end();
            const std::vector<TTrackEvent*> ring =
                found != changeRings_.end() ? found->second : NoteRing(track, on);
            // Only the note-on's pitch is range-checked: note 120 with offset +10 would be 130, so
            // nothing moves.
            if (on->Data1 + noteOffset < 0 || on->Data1 + noteOffset > 127) return false;
            for (TTrackEvent* e : ring) {
                // Widened to 64 bits so that a large offset cannot wrap before the range check.
                const int64_t moved = int64_t{e->Time} + tickOffset;
                if (moved < 0 || moved > LastEditTick) return false;
                if (seen.Add(e)) moving.push_back(e);
            }
        }
    }
    // Empty only when no note-ons were given, since each ring holds its note-on.
    if (moving.empty()) return false;
    // A zero move succeeds without recording an edit.
    if (noteOffset == 0 && tickOffset == 0) return true;
    auto edit = Edit(ukNoteMove);
    edit.Modify(track, moving, [&](TTrackEvent& e) {
        e.Time += tickOffset;
        if (noteOffset == 0) return;
        if (isNoteMessage(e)) {
            e.Data1 = static_cast<uint8_t>(e.Data1 + noteOffset);
        } else if (isControlChange(e)) {
            const int value = e.Data2 + noteOffset;
            // Associated controllers hold a note number as their value; a shifted value outside 0
            // to 127 becomes 0, while 60 shifted by +5 becomes 65.
            e.Data2 = static_cast<uint8_t>(value < 0 || value > 127 ? 0 : value);
        }
    });
    // When the edit does not own the command, as inside a drag, the plural flag stays as it was
    // set when the command began.
    if (edit.OwnsCommand()) edit.SetPlural(noteOns.size() > 1);
    return true;
}

void TMidiSeq::SetNoteLengths(TTrack& track, const std::vector<TTrackEvent*>& noteOns,
                              int32_t length) {
    TChangeScope scope(*this);
    // A note-off sorts before a note-on of its tick: a note of no length would lose its end.
    length = std::max<int32_t>(1, length);
    std::vector<TTrackEvent*> offs;
    for (TTrackEvent* on : noteOns) {
        if (!on || !on->IsNoteOn() || !holds(track, on)) continue;
        TTrackEvent* off = noteOffOf(on);
        // Notes without a note-off, or whose new end would pass LastEditTick, are skipped instead
        // of failing the call.
        if (!off || int64_t{on->Time} + length > LastEditTick) continue;
        if (off->Time != on->Time + length) offs.push_back(off);
    }
    if (offs.empty()) return;
    auto edit = Edit(ukDurationChange);
    // The end is recomputed from the note-on: on at 960 with length 240 puts the off at 1200.
    edit.Modify(track, offs, [&](TTrackEvent& off) { off.Time = off.Partner()->Time + length; });
    if (edit.OwnsCommand()) edit.SetPlural(offs.size() > 1);
}

void TMidiSeq::SetNoteVelocities(TTrack& track, const std::vector<TTrackEvent*>& noteOns,
                                 int velocity) {
    TChangeScope scope(*this);
    // Out-of-range values are clamped, not refused: 0 becomes 1 and 200 becomes 127.
    velocity = std::clamp(velocity, 1, 127);
    std::vector<TTrackEvent*> changing;
    for (TTrackEvent* on : noteOns)
        if (on && on->IsNoteOn() && on->Data2 != velocity && holds(track, on))
            changing.push_back(on);
    if (changing.empty()) return;
    auto edit = Edit(ukOnVelocityChange);
    edit.Modify(track, changing,
                [velocity](TTrackEvent& on) { on.Data2 = static_cast<uint8_t>(velocity); });
    if (edit.OwnsCommand()) edit.SetPlural(changing.size() > 1);
}

// Unlike SetNoteVelocities, this refuses during a pending command and counts every selected note,
// including those already at the velocity.
int TMidiSeq::SetSelectedVelocity(TTrack& track, int velocity) {
    TChangeScope scope(*this);
    velocity = std::clamp(velocity, 1, 127);
    std::vector<TTrackEvent*> changing;
    for (TTrackEvent* e : track)
        if (e->IsSelected() && e->IsNoteOn()) changing.push_back(e);
    if (changing.empty() || CommandPending()) return 0;
    auto edit = Edit(ukOnVelocityChange);
    edit.Modify(track, changing,
                [velocity](TTrackEvent& on) { on.Data2 = static_cast<uint8_t>(velocity); });
    edit.SetPlural(changing.size() > 1);
    return static_cast<int>(changing.size());
}

int TMidiSeq::DeleteNotes(TTrack& track, const std::vector<TTrackEvent*>& noteOns,
                          TClipboard* cutTo) {
    TChangeScope scope(*this);
    // efRowMark serves as a scratch mark, cleared first so that stale marks cannot doom unrelated
    // events.
    track.ClearFlagBit(efRowMark);
    int notes = 0;
    for (TTrackEvent* on : noteOns) {
        // A note-on already marked through another note's ring is neither counted nor walked
        // again.
        if (!on || !on->IsNoteOn() || (on->Flags & efRowMark) || !holds(track, on)) continue;
        ++notes;
        for (TTrackEvent* e : NoteRing(track, on))
            e->Flags |= efRowMark;
    }
    if (notes == 0) return 0;
    std::vector<TTrackEvent*> doomed;
    // Collecting by a scan of the track lists each doomed event once, in track order.
    for (TTrackEvent* e : track)
        if (e->Flags & efRowMark) doomed.push_back(e);
    // The marks are cleared before the copy and the removal, so no event keeps them.
    track.ClearFlagBit(efRowMark);
    // The copy is taken while the events are still in the track; with cutTo set, the edit is
    // recorded as a cut.
    if (cutTo) CopyNotes(*this, track, *cutTo);
    auto edit = Edit(cutTo ? ukCut : ukDeleteNote);
    edit.Remove(track, doomed);
    // Removed events may have been selected, so the count is rebuilt from the bits.
    track.RecountSelection();
    selectionChanged();
    edit.SetPlural(notes > 1);
    return notes;
}

std::vector<TTrackEvent*> TMidiSeq::PasteNotes(TTrack& track, const TClipboard& clipboard,
                                               const TNotePastePlace& place) {
    TChangeScope scope(*this);
    auto pasted = ReadNotePayload(clipboard, Division, *env_);
    // A missing or empty payload, or a negative caret, pastes nothing.
    if (!pasted || pasted->Events->Empty() || place.CaretTick < 0) return {};
    const std::vector<TTrackEvent*> events(pasted->Events->begin(), pasted->Events->end());
    const int32_t first = events.front()->Time;
    int32_t last = first;
    for (const TTrackEvent* e : events)
        last = std::max(last, e->Time);

    // Without a snap, the block's first event lands on the caret.
    int64_t offset = int64_t{place.CaretTick} - first;
    if (place.Snap && place.Snap->Enabled) {
        int32_t step = 1;
        const int32_t caret = place.Snap->SnapTime(metro_, place.CaretTick, step);
        // The block's times count from a measure start: its first event keeps its distance to
        // the grid point at or before it.
        int64_t gridBefore = first;
        if (step > 1) {
            const int64_t from = int64_t{first} - place.Snap->Offset;
            // Floor division that also holds for negative values: from -100 with step 480 gives k
            // = -1. With step 480, grid offset 0 and first event at 500, gridBefore is 480; a
            // caret snapped to 1920 gives offset 1440, so the first event lands at 1940.
            const int64_t k = from >= 0 ? from / step : -((-from + step - 1) / step);
            gridBefore = k * step + place.Snap->Offset;
        }
        offset = int64_t{caret} - gridBefore;
    }
    // The block is never pushed before tick 0: first 500 with offset -600 becomes offset -500.
    if (first + offset < 0) offset = -int64_t{first};
    requireEditTick(last + offset);

    // Only paste type 1 transposes; other types keep the copied pitches.
    const int shift =
        place.PasteType == 1 ? place.CaretNote - (pasted->Header.StartTime & 0xFF) : 0;
    // -1 keeps each event's own channel.
    const int channel = track.HasChannel() ? track.Channel : -1;
    track.ClearSelection();
    auto edit = Edit(ukPaste);
    std::vector<TTrackEvent*> noteOns;
    for (TTrackEvent* e : events) {
        e->Time = static_cast<int32_t>(e->Time + offset);
        e->SetSelected(false);
        // Shifted pitches wrap instead of failing: note 120 shifted by +10 becomes 2.
        if (shift != 0 && isNoteMessage(*e))
            e->Data1 = static_cast<uint8_t>(wrapNote(e->Data1 + shift));
        else if (shift != 0 && isControlChange(*e))
            // A controller tied to a note holds the note number as its value.
            e->Data2 = static_cast<uint8_t>(wrapNote(e->Data2 + shift));
        // Meta events take the port through SetPort, other events through their Port field.
        if (track.Port >= 0) {
            if (e->IsMeta())
                static_cast<TMetaEvent*>(e)->SetPort(track.Port);
            else
                e->Port = static_cast<uint8_t>(track.Port);
        }
        if (channel >= 0 && e->IsChannelMessage()) e->SetChannel(channel);
        if (e->IsNoteOn()) noteOns.push_back(e);
    }
    // All events go in under one paste edit, so one Undo removes the whole block.
    edit.InsertHeld(track, events);
    // Only note-ons are selected afterwards; every pasted event was deselected above.
    for (TTrackEvent* on : noteOns)
        track.Select(on);
    edit.SetPlural(noteOns.size() > 1);
    selectionChanged();
    return noteOns;
}

int TMidiSeq::QuantizeNotes(TTrack& track, const TSnap& snap, int strengthPercent, bool ends) {
    TChangeScope scope(*this);
    // Refused while a command is pending, as are TransposeNotes and SetSelectedVelocity.
    if (CommandPending()) return 0;
    strengthPercent = std::clamp(strengthPercent, 0, 100);
    TSnap grid;
    grid.Assign(snap);
    grid.Enabled = true;
    grid.SnapToNext = false;  // the nearest grid point

    // If any note-on is selected, only selected notes are quantized; otherwise every note is.
    bool anySelected = false;
    for (const TTrackEvent* e : track)
        anySelected = anySelected || (e->IsSelected() && e->IsNoteOn());
    struct TMove {
        TTrackEvent* on;
        TTrackEvent* off;
        int32_t delta, offTime;
    };
    std::vector<TMove> moves;
    for (TTrackEvent* on : track) {
        if (!on->IsNoteOn() || (anySelected && !on->IsSelected())) continue;
        int32_t step = 1;
        // SnapTime also reports the grid step through step.
        const int32_t target = grid.SnapTime(metro_, on->Time, step);
        const int32_t start = byStrength(on->Time, target, strengthPercent);
        TTrackEvent* off = noteOffOf(on);
        // Without ends, the note-off moves by the same amount as the start, keeping the length.
        int32_t offTime = off ? off->Time + (start - on->Time) : 0;
        // With grid 480, strength 100 and a note from 470 to 500: the start goes to 480, its end
        // snaps to 480, which is not past the target, so it becomes 960.
        if (off && ends) {
            // An end that would fall on the start goes to the grid point after it instead.
            const int32_t startStep = std::max<int32_t>(1, step);
            int32_t end = grid.SnapTime(metro_, off->Time, step);
            if (end <= target) end = target + startStep;
            // The end always stays at least one tick after the new start.
            offTime = std::max(start + 1, byStrength(off->Time, end, strengthPercent));
        }
        // Notes that would not change are left out of the edit and the count.
        if (start == on->Time && (!off || offTime == off->Time)) continue;
        moves.push_back({on, off, start - on->Time, offTime});
    }
    if (moves.empty()) return 0;
    // Each event of the moved notes once, with its new time; where notes share an event, the
    // later note's move holds, as it would applied in turn.
    std::vector<TTrackEvent*> moving;
    std::vector<int32_t> newTimes;
    {
        TPassMarks seen;
        for (auto m = moves.rbegin(); m != moves.rend(); ++m)
            for (TTrackEvent* e : NoteRing(track, m->on)) {
                if (!seen.Add(e)) continue;
                moving.push_back(e);
                // Other ring events move with the start and are floored at tick 0.
                newTimes.push_back(e == m->off ? m->offTime
                                               : std::max<int32_t>(0, e->Time + m->delta));
            }
    }
    auto edit = Edit(ukNoteMove);
    size_t next = 0;  // Modify changes the events in the order given
    edit.Modify(track, moving, [&](TTrackEvent& e) { e.Time = newTimes[next++]; });
    edit.SetPlural(moves.size() > 1);
    // Returns the number of notes moved, not the number of events.
    return static_cast<int>(moves.size());
}

bool TMidiSeq::TransposeNotes(TTrack& track, int semitones) {
    TChangeScope scope(*this);
    if (CommandPending()) return false;
    std::vector<TTrackEvent*> selected;
    for (TTrackEvent* e : track)
        if (e->IsSelected() && e->IsNoteOn()) selected.push_back(e);
    if (selected.empty()) return false;
    // Moves by pitch only; if any selected note would leave 0 to 127, nothing is transposed.
    return MoveNotes(track, selected, semitones, 0);
}

}  // namespace cadenzo
