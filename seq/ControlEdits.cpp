// The controller editor's edits of a track: thinning a row, drawing events and ramps at the
// port's thinning spacing, moving events within their rows' bounds and auto-correcting a row
// after a drag, each recorded for undo.

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/ControlKinds.h"
#include "core/PassMarks.h"
#include "play/MidiOutputs.h"
#include "seq/ControlRows.h"
#include "seq/MidiSeq.h"

namespace cadenzo {
namespace {

// The control kit of a port: the port's own or the program's default; the built-in kit when the
// sequence has no ports of the output layer.
const TKit& controlKitOf(const TMidiEnvironment& env, int port) {
    // Only a port directory of the output-layer type that knows this port supplies the kit. Any
    // other directory, or a port it does not have, falls through to the built-in controls kit.
    if (const auto* outputs = dynamic_cast<const TMidiOutputs*>(env.Ports);
        outputs && outputs->PortExists(port))
        return outputs->Port(port).Kit(ktControls);
    return TDefaultKits::Builtin().Controls;
}

}  // namespace

// Gathers the row's events in the track's own order. A key pressure row keeps only the events of
// one note. An index that names no row gives an empty list.
std::vector<TTrackEvent*> TMidiSeq::RowEvents(const TTrack& track, int index,
                                              int pressureNote) const {
    std::vector<TTrackEvent*> row;
    if (!IsControlRow(index)) return row;
    for (TTrackEvent* e : track)
        if (ControlIndexOf(*e) == index && (index != ckKeyPressure || e->Data1 == pressureNote))
            row.push_back(e);
    return row;
}

int TMidiSeq::RowValueAt(const TTrack& track, int index, int32_t tick, int pressureNote) const {
    // -1 means no event of the row lies at or before the tick. The loop stops at the first later
    // event, so it relies on the row being in ascending time. With values 10 at tick 0 and 20 at
    // tick 480, tick 300 gives 10 and tick 480 gives 20; of several events at one tick, the last
    // wins.
    int value = -1;
    for (const TTrackEvent* e : RowEvents(track, index, pressureNote)) {
        if (e->Time > tick) break;
        value = ControlValueOf(*e);
    }
    return value;
}

int32_t TMidiSeq::ThinSpacing(int port, int32_t tick) const {
    // A negative port or tick is raised to 0 before the thinning delay is asked for, so port -1
    // spaces like port 0.
    return spacing(std::max(0, port), dlthin, std::max<int32_t>(0, tick));
}

int TMidiSeq::ThinRow(TTrack& track, int index, int thresholdMs) {
    TChangeScope scope(*this);
    // Refuses while a command is held open, such as a line being drawn, and returns 0 without
    // recording anything.
    if (!IsControlRow(index) || CommandPending()) return 0;
    // Uses the sequence's own key pressure note, not a parameter.
    const std::vector<TTrackEvent*> row = RowEvents(track, index, pkpNote_);
    const TKit& kit = controlKitOf(*env_, std::max(0, track.Port));
    TThinRules rules;
    rules.Index = index;
    rules.ChangeType = kit.ChangeTypeOf(index);
    rules.Centred = kit.IsCentred(index);
    rules.DefaultValue = kit.DefaultOf(index);
    // A negative threshold counts as 0, which no rounded gap falls below, so only repeated values
    // can go.
    rules.ThresholdMs = std::max(0, thresholdMs);
    const std::vector<TTrackEvent*> doomed = ChooseThinning(
        row, rules, [this](int32_t tick) { return tempo_.ElapsedSeconds(tick) * 1000.0; });
    // With nothing chosen no edit is made, and 0 is returned.
    if (doomed.empty()) return 0;
    ThinControls(track, doomed);
    return static_cast<int>(doomed.size());
}

TTrackEvent* TMidiSeq::DrawControl(TTrack& track, int index, int32_t tick, int value, int pkpNote,
                                   int32_t clearFrom) {
    TChangeScope scope(*this);
    // Returns nullptr for an index that is no row, a tick outside 0..LastEditTick, or a key
    // pressure note outside 0..127.
    if (!IsControlRow(index) || tick < 0 || tick > LastEditTick ||
        (index == ckKeyPressure && (pkpNote < 0 || pkpNote > 127)))
        return nullptr;
    // A drawing in several steps holds its command open (HoldCommand) and each step joins it.
    if (CommandPending() && history_.Last()->Kind != ukDrawControl) return nullptr;
    auto edit = Edit(ukDrawControl);

    // The cleared span runs between clearFrom and tick, whichever is first, and never starts below
    // 0. For example, tick 100 with clearFrom 120 clears 100..120, and clearFrom -5 clears 0..100.
    // clearFrom equal to tick clears only that tick.
    const int32_t low = std::clamp(std::min(clearFrom, tick), 0, tick);
    const int32_t high = std::max(clearFrom, tick);
    std::vector<TTrackEvent*> cleared;
    // Walks back from the last event at or before high and stops at the first event earlier than
    // low, which relies on the track being in time order.
    for (int i = track.FindLast(high); i >= 0; --i) {
        TTrackEvent* e = track[i];
        if (e->Time < low) break;
        if (e->Time > high || ControlIndexOf(*e) != index) continue;
        if (index == ckKeyPressure && e->Data1 != pkpNote) continue;
        cleared.push_back(e);
    }
    // Events of this row already in the span go, including any at the tick itself, so the new
    // event takes their place.
    edit.Remove(track, cleared);

    const uint32_t packed = ControlTemplate(index);
    const int channel = track.HasChannel() ? track.Channel : 0;
    auto created = TTrackEvent::CreatePacked(tick, packed);
    // Keeps the message type of the row's template in the high nibble and puts the track's channel
    // in the low nibble. A track without a channel gets channel 0.
    created->Status = static_cast<uint8_t>((created->Status & 0xF0) | channel);
    if (index == ckKeyPressure) created->Data1 = static_cast<uint8_t>(pkpNote);
    // The value is clamped to the row's range; pitch bend takes 0..16383.
    SetControlValueOf(*created, value);
    // A track with a negative port leaves the port the packed event was created with.
    if (track.Port >= 0) created->Port = static_cast<uint8_t>(track.Port);
    TTrackEvent* e = edit.Insert(track, std::move(created));
    track.Select(e);
    selectionChanged();
    return e;
}

bool TMidiSeq::MoveControls(TTrack& track, const std::vector<TTrackEvent*>& events, int valueOffset,
                            int32_t tickOffset) {
    TChangeScope scope(*this);
    std::vector<TTrackEvent*> moving;
    // The offsets every event allows.
    int lowestValue = std::numeric_limits<int>::min();
    int highestValue = std::numeric_limits<int>::max();
    int64_t lowestTick = std::numeric_limits<int64_t>::min();
    int64_t highestTick = std::numeric_limits<int64_t>::max();
    {
        TPassMarks seen;
        for (TTrackEvent* e : events) {
            const int index = e ? ControlIndexOf(*e) : -1;
            // Skips null pointers, events that are not controls, duplicates and events that are
            // not in this track.
            if (index < 0 || seen.Has(e) || !holds(track, e)) continue;
            seen.Add(e);
            moving.push_back(e);
            const int value = ControlValueOf(*e);
            // For example, values 10 and 120 in a 128-value row give a value offset range of
            // -10..7, so an offset of +20 becomes +7 and the 120 reaches 127.
            lowestValue = std::max(lowestValue, -value);
            highestValue = std::min(highestValue, ControlRange(index) - 1 - value);
            // The tick bounds are worked in 64 bits so that negating or subtracting event times
            // cannot overflow.
            lowestTick = std::max<int64_t>(lowestTick, -int64_t{e->Time});
            highestTick = std::min<int64_t>(highestTick, int64_t{LastEditTick} - e->Time);
        }
    }
    if (moving.empty()) return false;
    valueOffset = std::clamp(valueOffset, lowestValue, highestValue);
    tickOffset = static_cast<int32_t>(std::clamp<int64_t>(tickOffset, lowestTick, highestTick));
    // When the clamped offsets leave nothing to move, no command is recorded and the result is
    // false.
    if (valueOffset == 0 && tickOffset == 0) return false;

    auto edit = Edit(ukMoveControl);
    edit.Modify(track, moving, [&](TTrackEvent& e) {
        SetControlValueOf(e, ControlValueOf(e) + valueOffset);
        e.Time += tickOffset;
    });
    // A plural name is set only when this edit opened its own command, not when it joined one.
    if (edit.OwnsCommand()) edit.SetPlural(moving.size() > 1);
    return true;
}

int TMidiSeq::AutoCorrectRow(TTrack& track, int index) {
    TChangeScope scope(*this);
    const std::vector<TTrackEvent*> row = RowEvents(track, index, pkpNote_);
    // A row with fewer than two events, or an index that names no row, needs nothing.
    if (row.size() < 2) return 0;
    // Walking back from the last event: a repeated value goes (the later of the two); of two
    // events at one tick or closer than the port may send them, the earlier goes.
    std::vector<TTrackEvent*> doomed;
    TTrackEvent* next = row.back();
    // `i-- > 0` visits the indices from the second-to-last down to 0. next is the nearest later
    // event that survives.
    for (size_t i = row.size() - 1; i-- > 0;) {
        TTrackEvent* e = row[i];
        const int port = track.Port >= 0 ? track.Port : e->Port;
        // In a run of equal values each later event goes and the comparison moves back, so only
        // the run's first event stays.
        if (ControlValueOf(*e) == ControlValueOf(*next)) {
            doomed.push_back(next);
            next = e;
        } else if (next->Time == e->Time || next->Time - e->Time < ThinSpacing(port, e->Time)) {
            doomed.push_back(e);
        } else {
            next = e;
        }
    }
    if (doomed.empty()) return 0;
    auto edit = Edit(ukMoveControl);
    edit.Remove(track, doomed);
    selectionChanged();
    return static_cast<int>(doomed.size());
}

int TMidiSeq::DrawControlLine(TTrack& track, int index, int32_t fromTick, int fromValue,
                              int32_t toTick, int toValue, int pkpNote) {
    TChangeScope scope(*this);
    // Refuses while a command is already held, because the line holds its own.
    if (!IsControlRow(index) || CommandPending() || fromTick < 0 || toTick < 0 ||
        fromTick > LastEditTick || toTick > LastEditTick ||
        (index == ckKeyPressure && (pkpNote < 0 || pkpNote > 127)))
        return 0;
    // Swaps the ends so that the line is always drawn from left to right.
    if (fromTick > toTick) {
        std::swap(fromTick, toTick);
        std::swap(fromValue, toValue);
    }
    const int range = ControlRange(index);
    fromValue = std::clamp(fromValue, 0, range - 1);
    toValue = std::clamp(toValue, 0, range - 1);
    const int port = std::max(0, track.Port);
    // Clearing first means that only the points this line draws end up selected.
    track.ClearSelection();
    // Keeps one command open while the line draws, so each DrawControl call joins it instead of
    // being refused.
    const TCommandHold line = HoldCommand(ukDrawControl);
    int drawn = 0;
    // -1 never equals a clamped value, so the first point is always drawn.
    int last = -1;
    int32_t clearFrom = fromTick;
    for (int32_t tick = fromTick;;) {
        // Interpolates linearly and rounds. For example, from 0 at tick 0 to 100 at tick 1000,
        // tick 250 gives 25. A line of one tick draws only toValue.
        const int value =
            toTick == fromTick
                ? toValue
                : fromValue +
                      static_cast<int>(std::lround(double(toValue - fromValue) * (tick - fromTick) /
                                                   (toTick - fromTick)));
        // Every point clears the row up to it; a repeated value draws nothing.
        if (value != last) {
            // The first point clears from fromTick; each later point clears from just after the
            // point drawn before it.
            DrawControl(track, index, tick, value, pkpNote, clearFrom);
            ++drawn;
            clearFrom = tick + 1;
            last = value;
        }
        if (tick >= toTick) break;
        // At least one tick per step, so a spacing of 0 still moves the loop on.
        const int32_t step = std::max<int32_t>(1, ThinSpacing(port, tick));
        // The last step is clamped to toTick, so the end point is always visited. Widening to 64
        // bits keeps the sum from overflowing.
        tick = static_cast<int32_t>(std::min<int64_t>(int64_t{tick} + step, toTick));
    }
    // The row's events after the last point drawn and up to the end of the line go too.
    auto edit = Edit(ukDrawControl);  // joins the line's command
    // When the last point was drawn at toTick, clearFrom is toTick + 1 and nothing is left to
    // clear.
    if (clearFrom <= toTick) {
        std::vector<TTrackEvent*> cleared;
        for (int i = track.FindLast(toTick); i >= 0; --i) {
            TTrackEvent* e = track[i];
            if (e->Time < clearFrom) break;
            if (e->Time > toTick || ControlIndexOf(*e) != index) continue;
            if (index == ckKeyPressure && e->Data1 != pkpNote) continue;
            cleared.push_back(e);
        }
        edit.Remove(track, cleared);
    }
    track.RecountSelection();
    edit.SetPlural(drawn > 1);
    // Returns the number of points drawn, not the number of ticks visited.
    return drawn;
}

}  // namespace cadenzo
