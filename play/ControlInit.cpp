/*
 * Holds the controller state of one output port, per channel, and sends it back out. CollectState
 * fills each channel's latest-value list and RPN/NRPN lists from an event list up to a tick.
 * SendState sends everything; FlushPending sends only the slots marked by MarkPending, so marks
 * build up between flushes. Every channel number is reduced modulo 16 before it is used, and all
 * output goes through a short-message sink.
 */
#include "play/ControlInit.h"

#include <algorithm>

namespace cadenzo {

// Only the address of env is kept, so env must outlive the object. Each of the 16 channels gets
// state of its own.
TControlInit::TControlInit(int port, TParameterSlots isParameterSlot, const TMidiEnvironment& env)
    : Port(port), isParameterSlot_(std::move(isParameterSlot)), env_(&env) {
    for (auto& c : channels_)
        c = std::make_unique<TChannel>(env);
}

void TControlInit::ClearInit() {
    for (int c = 0; c < 16; ++c)
        ClearInit(c);
}

void TControlInit::ClearInit(int c) {
    TChannel& ch = channel(c);
    ch.params.ClearParams();
    ch.latest.Clear();
}

void TControlInit::CollectState(const TEventList& events, int32_t tick) {
    if (events.Empty()) return;
    // The loop steps back from FindFirst's index past every event at or after the tick, so events
    // 0..last are the ones before it, and -1 means there are none. Example: with events at 0, 10
    // and 20 and tick 10, starting from index 1, the loop stops at 0.
    int last = events.FindFirst(tick);
    while (last >= 0 && events[last]->Time >= tick)
        --last;
    const TPortDirectory& ports = *env_->Ports;
    for (int i = 0; i <= last; ++i) {
        TTrackEvent* e = events[i];
        int slot;
        // An event addressed to a port that does not exist plays on port 0, so its state is
        // port 0's too.
        const int playsOn = ports.PortExists(e->Port) ? e->Port : 0;
        // ControlIndex both filters out events that are not controls and gives the slot.
        if (playsOn != Port || !e->ControlIndex(slot)) continue;
        TChannel& ch = channel(e->GetChannel());
        // Parameter slots feed the channel's RPN/NRPN lists instead of the latest list.
        if (isParameterSlot_(slot)) {
            ch.params.Feed(e);
            continue;
        }
        const TTrackEvent* stored = ch.latest.Get(slot);
        // A later event replaces the stored one. At equal times the event later in the list wins.
        if (!stored || stored->Time <= e->Time) ch.latest.Set(slot, e);
    }
}

void TControlInit::MarkPending(const TTrackEvent& event) {
    int slot;
    if (event.ControlIndex(slot))
        channel(event.GetChannel()).pending.set(static_cast<size_t>(slot));
}

void TControlInit::sendLatest(TChannel& ch, const TShortMessageSink& send) {
    ch.latest.SortAndReindex();
    // Empty entries are skipped.
    for (int i = 0; i < ch.latest.Count(); ++i)
        if (const TTrackEvent* e = ch.latest.Items(i)) send(e->Packed());
}

void TControlInit::SendState(const TShortMessageSink& send, bool withParameters) {
    for (int c = 0; c < 16; ++c) {
        TChannel& ch = channel(c);
        if (ch.latest.Count() > 0) sendLatest(ch, send);
        if (withParameters && ch.params.HasEntries()) ch.params.Send(c, send);
        // Pending marks are cleared on every channel, even on channels that sent nothing.
        ch.pending.reset();
    }
}

void TControlInit::FlushPending(int c, const TShortMessageSink& send) {
    TChannel& ch = channel(c);
    // The channel number written into messages is reduced modulo 16, just like the channel lookup.
    const int number = c & 15;
    ch.latest.SortAndReindex();
    for (int i = 0; i < ch.latest.Count(); ++i) {
        const TTrackEvent* e = ch.latest.Items(i);
        int slot;
        // Stored values go first, and only for marked slots. Each sent slot loses its mark, so the
        // default pass below skips it.
        if (!e || !e->ControlIndex(slot) || !ch.pending[static_cast<size_t>(slot)]) continue;
        send(e->Packed());
        ch.pending.reset(static_cast<size_t>(slot));
    }
    // What is still pending has no stored value: its default goes, in the order of the controls.
    // Parameter slots take no default: a lone data entry would change whatever parameter the
    // module has selected; their pending state sends the parameter lists below.
    std::array<int, ControlKindCount> order{};
    // order maps sort priority to kind, so the loop below visits kinds by SortPriority. Each
    // priority is used as an index below ControlKindCount.
    for (int kind = 0; kind < ControlKindCount; ++kind)
        order[ControlKindInfo(kind).SortPriority] = kind;
    for (int kind : order) {
        if (!ch.pending[static_cast<size_t>(kind)]) continue;
        const TControlKind& info = ControlKindInfo(kind);
        if ((info.Flags & cfNoDefault) || isParameterSlot_(kind)) continue;
        uint32_t message = ControlTemplate(kind) | static_cast<uint32_t>(number);
        // A two-byte default is split into 7-bit halves, low half in the first data byte and high
        // half in the second. Example: 8192 gives 0x00 and 0x40, so 0x400000 is added. Other
        // widths shift the default into the byte that ValueByte names.
        if (info.WidthClass == wcTwoBytes)
            message |= (uint32_t{info.Default} & 0x7F) << 8 | ((uint32_t{info.Default} >> 7) & 0x7F)
                                                                  << 16;
        else
            message |= uint32_t{info.Default} << (8 * info.ValueByte);
        send(message);
        ch.pending.reset(static_cast<size_t>(kind));
    }
    // The first pending parameter slot sends the channel's whole parameter lists once and clears
    // all eight marks.
    for (int slot : {6, 38, 96, 97, 98, 99, 100, 101}) {
        if (!ch.pending[static_cast<size_t>(slot)]) continue;
        ch.params.Send(number, send);
        for (int s : {6, 38, 96, 97, 98, 99, 100, 101})
            ch.pending.reset(static_cast<size_t>(s));
        break;
    }
}

std::vector<std::string> TControlInit::Describe() const {
    std::vector<std::string> lines;
    for (int c = 0; c < 16; ++c) {
        const TChannel& ch = channel(c);
        // Channels with no latest values and no parameters are left out.
        if (ch.latest.Count() == 0 && !ch.params.HasEntries()) continue;
        // Channels are numbered from 1 here. A line holding a single space ends each channel's
        // block.
        lines.push_back("Port " + std::to_string(Port) + " Channel " + std::to_string(c + 1));
        for (int i = 0; i < ch.latest.Count(); ++i)
            if (const TTrackEvent* e = ch.latest.Items(i))
                lines.push_back("    " + e->Description(*env_) + " T=" + std::to_string(e->Time));
        for (const std::string& line : ch.params.DescribeEntries())
            lines.push_back(line);
        lines.push_back(" ");
    }
    return lines;
}

}  // namespace cadenzo
