/*
 * Carries out the SysEx page's edits on one port's system exclusive. Each edit reads the port's
 * reference track only after a refresh, so its list, first-note tick and reset marks include
 * earlier changes. It opens one song edit under the command's name and changes events through it.
 * It then refreshes again and lets ArrangeSysEx re-space the port's initial messages. Inserting
 * and moving first set ticks that only fix the wanted order; the arrangement then turns that order
 * into proper spacing.
 */
#include "seq/SysExPageEdits.h"

#include <algorithm>

#include "core/ByteStream.h"
#include "core/ClipLists.h"
#include "core/MidiFile.h"
#include "core/TrackEvent.h"
#include "platform/Clipboard.h"
#include "seq/ClipboardFormats.h"
#include "seq/MidiSeq.h"

namespace cadenzo {
namespace {

// The port's reference track as it is now, marks included.
TSysExTrack& currentTrack(TMidiSeq& seq, int port) {
    // Notes are refreshed as well as SysEx because EarliestNoteTime, which bounds the initial
    // messages, comes from the port's notes.
    seq.Refresh(KindBit(catSysEx) | KindBit(catNotes));
    return seq.SysExTrackOfPort(port);
}

int32_t firstNoteOfPort(TMidiSeq& seq, int port) {
    return currentTrack(seq, port).EarliestNoteTime;
}

// The ticks that put the initial messages in this order: increasing from the first one's tick,
// but never past the port's first note, where a message would stop being part of the set-up.
// Where the first note leaves no room, the messages share its tick.
std::vector<int32_t> orderedTicks(const std::vector<TTrackEvent*>& order, int32_t firstNote) {
    // Example: with the first note at 10 and four messages whose first sits at 8, the ticks are 8,
    // 9, 10, 10. Every tick after the first comes from the one before, not from the event's own
    // time.
    std::vector<int32_t> ticks;
    ticks.reserve(order.size());
    for (TTrackEvent* e : order)
        ticks.push_back(ticks.empty()              ? e->Time
                        : ticks.back() < firstNote ? ticks.back() + 1
                                                   : ticks.back());
    return ticks;
}

void retime(TMidiSeq& seq, TSongEdit& edit, const std::vector<TTrackEvent*>& order,
            const std::vector<int32_t>& ticks) {
    for (size_t i = 0; i < order.size(); ++i) {
        TTrackEvent* e = order[i];
        const int32_t tick = ticks[i];
        // Events no track holds are skipped, and an event already at its tick is not recorded, so
        // unchanged events add nothing to the command.
        if (TTrack* owner = OwnerTrack(seq, e); owner && e->Time != tick)
            edit.Modify(*owner, {e}, [tick](TTrackEvent& ev) { ev.Time = tick; });
    }
}

}  // namespace

std::vector<TTrackEvent*> SysExRows(TMidiSeq& seq, int port, bool initialOnly) {
    TSysExTrack& track = currentTrack(seq, port);
    std::vector<TTrackEvent*> rows;
    for (TTrackEvent* e : track)
        if (!initialOnly || e->Time <= track.EarliestNoteTime) rows.push_back(e);
    return rows;
}

TTrack* OwnerTrack(const TMidiSeq& seq, const TTrackEvent* event) {
    return seq.TrackHolding(event);
}

TTrackEvent* InsertSysEx(TMidiSeq& seq, int port, int row, std::span<const uint8_t> bytes,
                         bool append) {
    std::vector<TTrackEvent*> initial = SysExRows(seq, port, true);
    const int32_t firstNote = firstNoteOfPort(seq, port);
    auto edit = seq.Edit(append ? ukAppendSysEx : ukInsertSysEx);
    // A row beyond either end is clamped, so a row equal to the count means after the last initial
    // message, the same place as append.
    const size_t at =
        append ? initial.size() : static_cast<size_t>(std::clamp<int>(row, 0, int(initial.size())));
    // The new message takes the tick of the row it goes before, or of the last initial message
    // when placed after it. Example: three rows with an insert at 3 uses row 2's tick. With no
    // initial rows it starts at 0.
    const int32_t tick = initial.empty() ? 0 : initial[std::min(at, initial.size() - 1)]->Time;
    auto event = std::make_unique<TSysExEvent>(bytes, tick);
    event->Port = static_cast<uint8_t>(port);
    TTrackEvent* e = edit.Insert(seq.Track(0), std::move(event));
    // The new event is added to the local list at its row so that orderedTicks and retime place it
    // there among the others.
    initial.insert(initial.begin() + static_cast<long>(at), e);
    retime(seq, edit, initial, orderedTicks(initial, firstNote));
    seq.Refresh(KindBit(catSysEx));
    seq.ArrangeSysEx(port);
    return e;
}

bool MoveSysExRow(TMidiSeq& seq, int port, int from, int to) {
    std::vector<TTrackEvent*> initial = SysExRows(seq, port, true);
    const int count = static_cast<int>(initial.size());
    if (from < 0 || from >= count || to < 0 || to >= count || from == to) return false;
    TTrackEvent* moving = initial[static_cast<size_t>(from)];
    initial.erase(initial.begin() + from);
    initial.insert(initial.begin() + to, moving);
    const std::vector<int32_t> ticks = orderedTicks(initial, firstNoteOfPort(seq, port));
    // Messages that must all wait at the first note's tick keep their order there.
    bool moves = false;
    // When the first note leaves no room, every tick may already match the events' times; then
    // nothing changes and no command is opened.
    for (size_t i = 0; i < initial.size(); ++i)
        moves |= initial[i]->Time != ticks[i];
    if (!moves) return false;
    auto edit = seq.Edit(ukArrangeSysEx);
    retime(seq, edit, initial, ticks);
    seq.Refresh(KindBit(catSysEx));
    seq.ArrangeSysEx(port);
    return true;
}

int DeleteSysExRows(TMidiSeq& seq, const std::vector<TTrackEvent*>& events, TClipboard* cutTo) {
    std::vector<std::pair<TTrackEvent*, TTrack*>> doomed;
    // Only events some track holds are removed. A cut still copies the whole list given, before
    // anything is removed.
    for (TTrackEvent* e : events)
        if (TTrack* owner = OwnerTrack(seq, e)) doomed.emplace_back(e, owner);
    if (doomed.empty()) return 0;
    if (cutTo) CopySysExRows(seq, events, *cutTo);
    auto edit = seq.Edit(cutTo ? ukCut : ukDeleteEvent);
    for (const auto& [event, owner] : doomed)
        edit.Remove(*owner, {event});
    // The plural form is set only for a plain delete, not for a cut.
    if (!cutTo) edit.SetPlural(doomed.size() > 1);
    return static_cast<int>(doomed.size());
}

bool CopySysExRows(TMidiSeq& seq, const std::vector<TTrackEvent*>& events, TClipboard& clipboard) {
    TEventList list(seq.Environment());
    // Events that are not system exclusive are left out; when none remain the clipboard is left as
    // it was.
    for (TTrackEvent* e : events)
        if (e->IsSysEx()) list.Append(e);
    if (list.Empty()) return false;
    TClipHeader header;
    header.ContentKind = TClipHeader::ckSysEx;
    header.Resolution = seq.Division;
    header.ListCount = 1;
    TByteWriter out;
    header.WriteTo(out);
    WriteEventChunk(list, out, 0);
    clipboard.Put(EventFormat, out.TakeBytes());
    return true;
}

std::vector<TTrackEvent*> PasteSysEx(TMidiSeq& seq, int port, const TClipboard& clipboard) {
    auto pasted = ReadEventPayload(clipboard, EventRowKinds, seq.Division, seq.Environment());
    std::vector<TTrackEvent*> events;
    if (!pasted) return events;
    for (TTrackEvent* e : *pasted->Events)
        if (e->IsSysEx()) events.push_back(e);
    if (events.empty()) return events;
    auto edit = seq.Edit(ukPaste);
    // The port is set before insertion, so the conductor takes the events already on the page's
    // port.
    for (TTrackEvent* e : events)
        e->Port = static_cast<uint8_t>(port);
    edit.InsertHeld(seq.Track(0), events);
    // Notes are refreshed too, since ArrangeSysEx keeps every initial message at or before the
    // port's first note.
    seq.Refresh(KindBit(catSysEx) | KindBit(catNotes));
    seq.ArrangeSysEx(port);
    // The conductor holds the events now; the pasted list lets go of its references here.
    return events;
}

namespace {

// The message a switch stands for, or nullptr ("User" on a port without a reset of its own).
const TSysExEvent* switchMessage(const TMidiSeq& seq, int port, TResetSwitch which) {
    switch (which) {
        case rsGM:
            return &TSysExEvent::GMReset();
        case rsXG:
            return &TSysExEvent::XGSystemOn();
        default: {
            const TSysExEvent* own = seq.Environment().Ports->PortResetMessage(port);
            // A port reset message with no bytes counts as none, so the User switch then does
            // nothing.
            return own && own->SysExLength > 0 ? own : nullptr;
        }
    }
}

}  // namespace

bool ResetSwitchDown(TMidiSeq& seq, int port, TResetSwitch which) {
    const TSysExTrack& track = currentTrack(seq, port);
    const TSysExEvent* message = switchMessage(seq, port, which);
    // GM is compared with the reset mark; XG and User both use the mode mark. Pressing User while
    // XG System On is marked therefore changes that same message.
    const TSysExEvent* mark = which == rsGM ? track.ResetMark : track.ModeMark;
    return message && mark && mark->MatchesTemplate(*message);
}

void SetResetSwitch(TMidiSeq& seq, int port, TResetSwitch which, bool down) {
    const TSysExEvent* message = switchMessage(seq, port, which);
    if (!message) return;
    TSysExTrack& track = currentTrack(seq, port);
    auto* mark = const_cast<TSysExEvent*>(which == rsGM ? track.ResetMark : track.ModeMark);
    TTrack* owner = mark ? OwnerTrack(seq, mark) : nullptr;
    if (down) {
        if (mark && mark->MatchesTemplate(*message)) return;
        // A marked message that no track holds is left alone rather than replaced by a second one.
        if (mark && !owner) return;
    } else if (!mark || !mark->MatchesTemplate(*message) || !owner) {
        return;
    }
    // The command name follows the case: released gives "Reset Off", pressed over an existing mark
    // gives "Reset Change", and pressed with no mark gives "Reset On".
    auto edit = seq.Edit(!down ? ukResetOff : mark ? ukResetChange : ukResetOn);
    if (!down) {
        edit.Remove(*owner, {mark});
    } else if (!mark) {
        // The new message starts at tick 0 in the conductor track; ArrangeSysEx then gives it its
        // place among the port's initial messages.
        auto event = std::make_unique<TSysExEvent>(message->Bytes(), 0);
        event->Port = static_cast<uint8_t>(port);
        edit.Insert(seq.Track(0), std::move(event));
    } else {
        edit.Modify(*owner, {mark}, [&](TTrackEvent& e) {
            // The port is saved before SetData and written back after it, so the mark stays on its
            // port whatever SetData leaves there.
            const uint8_t keepPort = e.Port;
            static_cast<TSysExEvent&>(e).SetData(message->Bytes());
            e.Port = keepPort;
        });
    }
    seq.Refresh(KindBit(catSysEx));
    seq.ArrangeSysEx(port);
}

}  // namespace cadenzo
