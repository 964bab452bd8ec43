// The system exclusive of each port: spacing the messages before the port's first note so that
// each waits for the one before it, and moving messages to another port or track.

#include <algorithm>
#include <cmath>

#include "seq/MidiSeq.h"

namespace cadenzo {
bool TMidiSeq::ArrangeSysEx(int port, bool direct) {
    TChangeScope scope(*this);
    TSysExTrack& sysex = SysExTrackOfPort(port);
    for (int i = 1; i < sysex.Count(); ++i)
        if (sysex[i]->Time < sysex[i - 1]->Time) {
            sysex.SortForSysEx();
            break;
        }
    const std::vector<TTrackEvent*> initial = InitialSysEx(port);
    auto edit = Edit(ukTimeChange);
    int32_t slot = 0;
    bool firstMoved = false;
    for (size_t i = 0; i < initial.size(); ++i) {
        TTrackEvent* e = initial[i];
        TTrack* owner = TrackHolding(e);
        const auto portNumber = static_cast<uint8_t>(sysex.PortNumber);
        if (owner && (e->Time != slot || e->Port != portNumber)) {
            firstMoved |= i == 0 && e->Time != slot;
            if (direct) {
                const int at = indexIn(*owner, e);
                e->Port = portNumber;
                e->Time = slot;
                owner->Reposition(at);
            } else {
                edit.Modify(*owner, {e}, [&](TTrackEvent& ev) {
                    ev.Port = portNumber;
                    ev.Time = slot;
                });
            }
        } else {
            e->Port = portNumber;
        }
        // The next message waits for this one: its pacing delay, and at least the time its
        // bytes take on the wire (10 bits each at 31250 baud: 0.32 ms a byte).
        const int32_t bytes = static_cast<TSysExEvent*>(e)->SysExLength + 1;
        const double wireMs = bytes * 0.32;
        const double wireTicks = std::ceil(wireMs * tempo_.TicksPerMsAt(slot));
        const int32_t wire = static_cast<int32_t>(std::min<double>(wireTicks, EndOfTime));
        // Many long messages at a slow tempo stop at the last tick rather than wrap around; and
        // none goes past the port's first note, where it would stop being part of the set-up:
        // when there is no room they wait at that tick, where they still sort before the note.
        slot = OffsetTick(slot, std::max({spacing(sysex.PortNumber, e->DelayClass(*env_), slot),
                                          wire, int32_t{1}}));
        slot = std::min(slot, sysex.EarliestNoteTime);
    }
    sysex.SortForSysEx();
    if (firstMoved) SysExRearranged = true;
    return firstMoved;
}

void TMidiSeq::ArrangeChangedSysEx() {
    TChangeScope scope(*this);
    auto edit = Edit(ukArrangeSysEx);
    bool any = false;
    for (int port = 0; port < PortCount(); ++port) {
        TSysExTrack& sysex = SysExTrackOfPort(port);
        if (!(sysex.ChangedKinds & KindBit(catSysEx))) continue;
        sysex.ChangedKinds &= static_cast<TKindSet>(~KindBit(catSysEx));
        any = true;
        ArrangeSysEx(port);
    }
    if (any) ReplaceSetups(true);
}

std::vector<TTrackEvent*> TMidiSeq::InitialSysEx(int port) {
    TSysExTrack& sysex = SysExTrackOfPort(port);
    std::vector<TTrackEvent*> initial;
    for (TTrackEvent* e : sysex)
        if (e->Time <= sysex.EarliestNoteTime) initial.push_back(e);
    return initial;
}

void TMidiSeq::MoveSysEx(const std::vector<TTrackEvent*>& events, int toPort, int toTrack) {
    TChangeScope scope(*this);
    if ((toPort < 0 && toTrack < 0) || events.empty() || toTrack >= TrackCount() || toPort > 255)
        return;
    auto edit = Edit(ukMoveSysEx);
    bool tracksChanged = false;
    for (TTrackEvent* e : events) {
        if (!e->IsSysEx()) continue;
        TTrack* owner = TrackHolding(e);
        if (!owner) continue;
        if (toPort >= 0 && e->Port != toPort) {
            edit.Modify(*owner, {e},
                        [toPort](TTrackEvent& ev) { ev.Port = static_cast<uint8_t>(toPort); });
            markDirty(*owner, KindBit(catSysEx));
            markDirty(*conductor_, KindBit(catSysEx));
        }
        if (toTrack >= 0 && &Track(toTrack) != owner) {
            TTrack& target = Track(toTrack);
            // The target takes its hold before the owner lets go.
            edit.InsertHeld(target, {e});
            edit.Remove(*owner, {e});
            tracksChanged = true;
        }
    }
    edit.Finish();
    if (tracksChanged) ClassifyTracks();
}

}  // namespace cadenzo
