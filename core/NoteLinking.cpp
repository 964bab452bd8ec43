// Note linking: ties each note-off to the note-on it ends, key pressure to the note it
// presses, and each pedal-down to its release.
//
// A note's chain starts at its note-on and runs through RingNext over its key pressure (and,
// in the note editor, its portamento control and pitch bend) to its note-off. Partner joins a
// note-on and its note-off both ways, and a pedal-down and its release. While a key is held
// more than once, Partner of the newest strike points to the strike before it; note-offs end
// the oldest strike first.

#include <array>
#include <memory>

#include "core/ControlLists.h"

namespace cadenzo {
namespace {

constexpr int kMaxWalk = 1 << 20;  // bound on link walks, against damaged links

int pedalSlot(const TTrackEvent& e) {
    if ((e.Status & 0xF0) != 0xB0) return -1;
    switch (e.Data1) {
        case 64:
            return 128;
        case 66:
            return 129;
        case 69:
            return 130;
        default:
            return -1;
    }
}

void insertAfter(TTrackEvent* head, TTrackEvent* e) {
    e->RingNext = head->RingNext;
    head->RingNext = e;
}

// Pairs off with the oldest pending strike reachable from first; true when that strike was
// first itself, so no strike of the key is left pending.
bool linkPartner(TTrackEvent* first, TTrackEvent* off) {
    TTrackEvent* p = first;
    TTrackEvent* before = nullptr;
    for (int steps = 0; p->Partner && steps < kMaxWalk; ++steps) {
        before = p;
        p = p->Partner;
    }
    if (before) before->Partner = nullptr;
    p->Partner = off;
    off->Partner = p;
    insertAfter(p, off);
    return p == first;
}

class TNoteLinker {
public:
    // Links one event against the pending state of its channel; false ends the pass.
    bool Visit(TTrackEvent* e, TControlList& state) {
        if (const int slot = pedalSlot(*e); slot >= 0) {
            visitPedal(e, state, slot);
            return true;
        }
        if (!e->IsNote()) return true;
        if (e->Data1 >= 128) return false;
        TTrackEvent* pending = state.Get(e->Data1);
        if (e->IsNoteOn()) {
            if (pending) e->Partner = pending;
            state.Set(e->Data1, e);
            lastNoteOn_ = e;
        } else if (e->IsNoteOff()) {
            if (pending && linkPartner(pending, e)) state.Set(e->Data1, nullptr);
        } else if (pending) {
            insertAfter(pending, e);
        } else if (lastNoteOn_) {
            insertAfter(lastNoteOn_, e);
        }
        return true;
    }

    TTrackEvent* LastNoteOn() const { return lastNoteOn_; }

private:
    static void visitPedal(TTrackEvent* e, TControlList& state, int slot) {
        if (e->Data2 == 127) {
            if (!state.Get(slot)) state.Set(slot, e);
        } else if (e->Data2 == 0) {
            if (TTrackEvent* down = state.Get(slot)) {
                down->Partner = e;
                e->Partner = down;
                state.Set(slot, nullptr);
            }
        }
    }

    TTrackEvent* lastNoteOn_ = nullptr;
};

void resetLinks(const TEventList& list) {
    for (TTrackEvent* e : list) {
        if (e->IsNote() || pedalSlot(*e) >= 0) e->RingNext = e->Partner = nullptr;
    }
}

}  // namespace

// One pending state per port and channel.
struct TNoteLinking::TState {
    std::array<std::unique_ptr<TChannelList>, 256> Ports;
    TNoteLinker Linker;
    bool Ended = false;  // a note number of 128 or more ended the linking
};

TNoteLinking::TNoteLinking() : state_(std::make_unique<TState>()) {}

TNoteLinking::~TNoteLinking() = default;

void TNoteLinking::Add(TTrackEvent* e) {
    // Only notes, key pressure and pedals are linked. Linking changes only the event visited
    // and those before it, so an event's old links can go just before its visit.
    if (!e->IsNote() && pedalSlot(*e) < 0) return;
    e->RingNext = e->Partner = nullptr;
    if (state_->Ended) return;
    auto& port = state_->Ports[e->Port];
    if (!port) port = std::make_unique<TChannelList>();
    state_->Ended = !state_->Linker.Visit(e, port->Channel(e->Status & 0x0F));
}

void TEventList::LinkNotes() {
    TNoteLinking links;
    for (TTrackEvent* e : items_)
        links.Add(e);
}

void BuildNoteLists(TEventList& source, TEventLists& target) {
    const TMidiEnvironment& env = source.Environment();
    target.FreeAll();
    resetLinks(source);
    TControlList state;
    TNoteLinker linker;
    std::vector<TTrackEvent*> waitingPortamento;
    for (TTrackEvent* e : source) {
        if (!e->IsChannelMessage()) continue;
        const uint8_t type = e->Status & 0xF0;
        if (type == 0xB0 && e->Data1 == 84 && env.AssociatePortamentoControl) {
            e->RingNext = nullptr;
            waitingPortamento.push_back(e);
            continue;
        }
        if (type == 0xE0 && env.AssociatePitchWheel) {
            e->RingNext = nullptr;
            if (linker.LastNoteOn()) insertAfter(linker.LastNoteOn(), e);
            continue;
        }
        if (!linker.Visit(e, state)) break;
        if (e->IsNoteOn()) {
            for (TTrackEvent* portamento : waitingPortamento)
                insertAfter(e, portamento);
            waitingPortamento.clear();
            target.AppendTo(e->Data1, e);
        }
    }
}

}  // namespace cadenzo
