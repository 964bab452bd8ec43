// Controller setups: the first value of each control before a track's first note, which the
// sequence keeps laid out in a fixed order, one transmission delay apart, so that a sound
// module receives a track's whole set-up in order before its first note.

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <unordered_map>
#include <vector>

#include "seq/MidiSeq.h"

namespace cadenzo {
namespace {

// The control kinds in setup order (the order of controls at one tick).
const std::array<int, ControlKindCount>& setupOrder() {
    static const std::array<int, ControlKindCount> order = [] {
        std::array<int, ControlKindCount> o{};
        for (int kind = 0; kind < ControlKindCount; ++kind)
            o[ControlKindInfo(kind).SortPriority] = kind;
        return o;
    }();
    return order;
}

bool isParameterNumber(int kind) {
    return kind == 6 || kind == 38 || (kind >= 96 && kind <= 101);
}

int maxValueOf(int slot) {
    return slot == ckPitchBend ? 16383 : 127;
}

}  // namespace

bool TMidiSeq::IsParameterSlot(int, int slot) const {
    // Without a control kit of its own a port's parameter slots are the parameter-number
    // controllers, the kinds no message produces and those without a default value.
    return isParameterNumber(slot) || slot == 84 || slot == ckKeyPressure ||
           slot == ckKeyPressureValue || slot == ckPitchBendValue;
}

int TMidiSeq::GetSetupValue(const TTrack& track, int slot) const {
    if (slot < 0 || slot >= ControlKindCount) return -1;
    const auto* primary = static_cast<const TTrack*>(track.Reference);
    const TTrackEvent* e = primary->Setup.Get(slot);
    return e ? e->GetControlValue() : -1;
}

void TMidiSeq::SetSetupValue(TTrack& track, int slot, int value) {
    TChangeScope scope(*this);
    if (slot < 0 || slot >= ControlKindCount) return;
    if (IsParameterSlot(track.Port, slot) || !track.CanHoldSetup()) return;
    value = value < 0 ? -1 : std::min(value, maxValueOf(slot));
    // While the song records controller changes a value is played into the take, not stored
    // (a removal is no performance: it stays an edit).
    if (value >= 0 && RecordsControls()) {
        playIntoTake(track, ControlTemplate(slot), value);
        return;
    }
    auto& primary = static_cast<TTrack&>(*track.Reference);
    const int current = GetSetupValue(primary, slot);
    if (value == current) return;

    // Dragging a slider sends many values: they continue the last command of the same slot.
    const TUndoCommand* last = LastCommand();
    const bool continues = !history_.Pending() && transaction_.Depth == 0 && last &&
                           last->Kind == ukControlChange && last->ContinuedSlot == slot &&
                           last->ContinuedTrack == &primary;
    const TCommandHold continued = continues ? reopenLast() : TCommandHold();
    auto edit = Edit(ukControlChange);
    edit.Touch(primary).PatchPending = true;
    edit.ContinuesSetup(slot, primary);
    primary.ChangedKinds |= KindBit(catControls);
    primary.EarlyKinds |= KindBit(catControls);
    noteChange({.Kinds = KindBit(catControls)});

    TTrackEvent* e = primary.Setup.Get(slot);
    if (!e) {
        if (value < 0) return;
        // The new event stands where the setup order puts it: at the last setup event before
        // it, or at the start (for a Delayed track just before its first note).
        int32_t tick =
            primary.TrackType == ttDelayed ? std::max(0, primary.FirstNoteTime() - 1) : 0;
        for (int kind : setupOrder()) {
            if (kind == slot) break;
            if (IsParameterSlot(primary.Port, kind)) continue;
            if (const TTrackEvent* before = primary.Setup.Get(kind)) tick = before->Time;
        }
        const uint32_t message = ControlTemplate(slot) | primary.Channel;
        auto created = TTrackEvent::CreatePacked(tick, message);
        created->SetControlValue(value);
        created->Port = static_cast<uint8_t>(std::max(0, primary.Port));
        primary.Setup.Set(slot, edit.Insert(primary, std::move(created)));
    } else if (value < 0) {
        edit.Remove(primary, {e});
        primary.Setup.Set(slot, nullptr);
    } else {
        edit.Modify(primary, {e}, [value](TTrackEvent& ev) { ev.SetControlValue(value); });
        dropLaterValues(edit, primary, slot);
    }
}

// Later values of the slot before the first note would override the setup's before anything
// sounds: they go, so that the new value is the one heard.
void TMidiSeq::dropLaterValues(TSongEdit& edit, TTrack& primary, int slot) {
    TTrackEvent* first = primary.Setup.Get(slot);
    const TTrackEvent* last = primary.LoadingSetup.Get(slot);
    if (!first || !last || last == first || !primary.HasNotes()) return;
    std::vector<TTrackEvent*> later;
    bool after = false;
    for (TTrackEvent* e : primary) {
        int kind;
        if (e == first) {
            after = true;
        } else if (after && e->ControlIndex(kind) && kind == slot) {
            later.push_back(e);
            if (e == last) break;
        }
    }
    edit.Remove(primary, later);
    primary.LoadingSetup.Set(slot, first);
}

uint32_t TMidiSeq::GetPatch(const TTrack& track) const {
    auto byte = [&](int slot) {
        const int v = GetSetupValue(track, slot);
        return static_cast<uint32_t>(v < 0 ? 255 : v);
    };
    return (byte(ckProgramChange) << 8) | (byte(0) << 16) | (byte(32) << 24);
}

void TMidiSeq::SetPatch(TTrack& track, uint32_t patch) {
    TChangeScope scope(*this);
    auto value = [](uint32_t b) { return b == 255 ? -1 : static_cast<int>(b); };
    if (RecordsControls() && track.CanHoldSetup()) {
        // Played, not stored: the bytes that are set, in the order a module takes them.
        for (const int slot : {0, 32, int{ckProgramChange}}) {
            const int shift = slot == 0 ? 16 : slot == 32 ? 24 : 8;
            const int v = value((patch >> shift) & 0xFF);
            if (v >= 0) SetSetupValue(track, slot, v);
        }
        return;
    }
    auto edit = Edit(ukVoicePatchPresetChange);
    SetSetupValue(track, 0, value((patch >> 16) & 0xFF));
    SetSetupValue(track, 32, value((patch >> 24) & 0xFF));
    SetSetupValue(track, ckProgramChange, value((patch >> 8) & 0xFF));
    track.PatchPending = true;
}

void TMidiSeq::SetParameterLists(TTrack& track, const TPNList& rpn, const TPNList& nrpn) {
    TChangeScope scope(*this);
    if (!track.CanHoldSetup()) return;
    auto& primary = static_cast<TTrack&>(*track.Reference);
    if (primary.Params.RPN.Same(rpn) && primary.Params.NRPN.Same(nrpn)) return;
    auto edit = Edit(ukRPNChange);
    edit.Touch(primary);
    primary.Params.RPN.Entries = rpn.Entries;
    primary.Params.NRPN.Entries = nrpn.Entries;
    primary.ChangedKinds |= KindBit(catParameterNumbers);
    noteChange({.Kinds = KindBit(catParameterNumbers)});
}

// --- laying out the setups ----------------------------------------------------------------

int32_t TMidiSeq::spacing(int port, TDelayType type, int32_t tick) const {
    const TPortDirectory::TDelay delay = env_->Ports->PortDelay(port, type);
    if (delay.InTicks || delay.Value <= 0) return std::max(0, delay.Value);
    // However slow the tempo, a spacing never reaches past the last tick.
    const double ticks = std::min<double>(delay.Value * tempo_.TicksPerMsAt(tick), EndOfTime);
    return std::max<int32_t>(1, static_cast<int32_t>(std::lround(ticks)));
}

int32_t TMidiSeq::placeSetup(TSongEdit& edit, TTrack& track, int32_t start, int32_t lower,
                             int32_t upper) {
    track.Setup.SortAndReindex();
    track.ChangedKinds &= static_cast<TKindSet>(~KindBit(catControls));
    const TMidiParams& params = track.Params;
    if (track.Setup.Count() == 0 && params.Empty()) return start;
    int32_t earliest = track.Setup.EarliestTime();
    if (track.Setup.Count() == 0)
        for (const TTrackEvent* e : params)
            earliest = std::min(earliest, e->Time);
    const int port = std::max(0, track.Port);
    const bool delayed = track.TrackType == ttDelayed;

    int32_t current = start;
    auto step = [&](TDelayType type, bool forwards) {
        const int32_t gap = spacing(port, type, current);
        current = forwards ? static_cast<int32_t>(std::min<int64_t>(upper, int64_t{current} + gap))
                           : std::max(lower, current - gap);
    };
    auto controlsPass = [&](bool forwards, bool dryRun) {
        if (!delayed) current = std::min(current, upper);
        const auto& order = setupOrder();
        auto visit = [&](int kind) {
            if (isParameterNumber(kind)) return;
            TTrackEvent* e = track.Setup.Get(kind);
            if (!e) return;
            const TDelayType type = env_->ControlDelays[kind];
            if (!forwards) step(type, false);
            if (!dryRun && e->Time != current)
                edit.Modify(track, {e}, [current](TTrackEvent& ev) { ev.Time = current; });
            if (forwards) step(type, true);
        };
        if (forwards)
            for (int kind : order)
                visit(kind);
        else
            for (auto it = order.rbegin(); it != order.rend(); ++it)
                visit(*it);
    };
    auto parametersPass = [&](bool forwards, bool dryRun) {
        const std::vector<TTrackEvent*> events(params.begin(), params.end());
        auto visit = [&](TTrackEvent* e) {
            if (!forwards) step(dlothercontrol, false);
            if (!dryRun && e->Time != current)
                edit.Modify(track, {e}, [current](TTrackEvent& ev) { ev.Time = current; });
            if (forwards) step(dlothercontrol, true);
        };
        if (forwards)
            for (TTrackEvent* e : events)
                visit(e);
        else
            for (auto it = events.rbegin(); it != events.rend(); ++it)
                visit(*it);
    };
    // A setup that would have to move later is first measured (a dry run) and then laid out
    // backwards from where it ends, so that no event passes another: controls, then
    // parameters; the second pass takes them in the opposite order.
    const bool forwards = !delayed;
    const bool dryRun = delayed ? !(earliest > start) : earliest < start;
    controlsPass(forwards, dryRun);
    parametersPass(forwards, dryRun);
    if (dryRun) {
        parametersPass(!forwards, false);
        controlsPass(!forwards, false);
    }
    return current;
}

void TMidiSeq::ReplaceSetups(bool all) {
    TChangeScope scope(*this);
    // The moves join the command under way, or make one "Time Change" of their own.
    auto edit = Edit(ukTimeChange);
    std::vector<TTrack*> tracks;
    for (int i = 1; i < TrackCount(); ++i)
        if (Track(i).CanHoldSetup()) tracks.push_back(&Track(i));
    SortByFirstNote(tracks);
    // The tracks of each port and channel in first-note order, found once for all: a setup
    // may use the room before the first note of its port and channel, a Delayed track's the
    // room after the notes of the track before it.
    std::map<std::pair<int, int>, std::vector<TTrack*>> groups;
    for (int i = 1; i < TrackCount(); ++i) {
        TTrack& t = Track(i);
        if (!t.IsMultiChannel()) groups[{t.Port, t.Channel}].push_back(&t);
    }
    std::unordered_map<const TTrack*, const TTrack*> trackBefore;
    for (auto& [key, group] : groups) {
        SortByFirstNote(group);
        for (size_t i = 1; i < group.size(); ++i)
            trackBefore[group[i]] = group[i - 1];
    }
    int32_t c = 0;
    int previousPort = -2;
    for (TTrack* t : tracks) {
        if (t->Port != previousPort) {
            const TSysExTrack& sysex = SysExTrackOfPort(t->Port);
            if (sysex.Empty()) {
                c = 0;
            } else {
                const TTrackEvent* last = sysex[sysex.Count() - 1];
                const int32_t after = OffsetTick(
                    last->Time, spacing(sysex.PortNumber, last->DelayClass(*env_), last->Time));
                c = std::min(after, sysex.EarliestNoteTime);
            }
            previousPort = t->Port;
        }
        const bool changed =
            t->ChangedKinds & (KindBit(catControls) | KindBit(catParameterNumbers));
        if (!all && !changed) {
            // An unchanged setup keeps its place; the next one starts after it.
            if (t->TrackType != ttDelayed && t->Setup.Count() > 0) {
                const TTrackEvent* latest = nullptr;
                for (int i = 0; i < t->Setup.Count(); ++i) {
                    const TTrackEvent* e = t->Setup.Items(i);
                    if (e && (!latest || e->Time > latest->Time)) latest = e;
                }
                if (latest)
                    c = std::max(c, OffsetTick(latest->Time,
                                               spacing(std::max(0, t->Port),
                                                       latest->DelayClass(*env_), latest->Time)));
            }
            continue;
        }
        if (t->TrackType == ttDelayed) {
            const int32_t upper = t->FirstNoteTime();
            const auto before = trackBefore.find(t);
            const int32_t lower = before == trackBefore.end()
                                      ? SysExTrackOfPort(std::max(0, t->Port)).EarliestNoteTime
                                      : before->second->LastNoteTime();
            placeSetup(edit, *t, upper, std::min(lower, upper), upper);
        } else {
            const int32_t upper = groups.at({t->Port, t->Channel}).front()->FirstNoteTime();
            c = placeSetup(edit, *t, c, 0, upper);
        }
    }
}

}  // namespace cadenzo
