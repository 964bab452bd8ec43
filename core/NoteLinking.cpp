// Note linking: ties each note-off to the note-on it ends, key pressure to the note it
// presses, and each pedal-down to its release.
//
// A note's chain starts at its note-on and runs through RingNext over its key pressure (and,
// in the note editor, its portamento control and pitch bend) to its note-off. Partner joins a
// note-on and its note-off both ways, and a pedal-down and its release. While a key is held
// more than once, Partner of the newest strike points to the strike before it; note-offs end
// the oldest strike first.

#include <algorithm>
#include <array>
#include <memory>
#include <utility>
#include <vector>

#include "core/ControlLists.h"

namespace cadenzo {
namespace {

constexpr int kMaxWalk = 1 << 20;  // bound on link walks, against damaged links

// The newest pending strike of each key (0..127) and the pedals held down (128..130) of one
// channel, or of all channels for the note editor's rings.
using TPendingNotes = std::array<TTrackEvent*, 131>;

void insertAfter(TTrackEvent* head, TTrackEvent* e) {
    e->SetRingNext(head->RingNext());
    head->SetRingNext(e);
}

// Pairs off with the oldest pending strike reachable from first; true when that strike was
// first itself, so no strike of the key is left pending.
bool linkPartner(TTrackEvent* first, TTrackEvent* off) {
    TTrackEvent* p = first;
    TTrackEvent* before = nullptr;
    for (int steps = 0; p->Partner() && steps < kMaxWalk; ++steps) {
        before = p;
        p = p->Partner();
    }
    if (before) before->SetPartner(nullptr);
    p->SetPartner(off);
    off->SetPartner(p);
    insertAfter(p, off);
    return p == first;
}

class TNoteLinker {
public:
    // Links one event against the pending state of its channel; false ends the pass.
    bool Visit(TTrackEvent* e, TPendingNotes& state) {
        if (const int slot = TNoteLinking::PedalSlot(*e); slot >= 0) {
            visitPedal(e, state, slot);
            return true;
        }
        if (!e->IsNote()) return true;
        if (e->Data1 >= 128) return false;
        TTrackEvent*& pending = state[e->Data1];
        if (e->IsNoteOn()) {
            if (pending) e->SetPartner(pending);
            pending = e;
            lastNoteOn_ = e;
        } else if (e->IsNoteOff()) {
            if (pending && linkPartner(pending, e)) pending = nullptr;
        } else if (pending) {
            insertAfter(pending, e);
        } else if (lastNoteOn_) {
            insertAfter(lastNoteOn_, e);
        }
        return true;
    }

    TTrackEvent* LastNoteOn() const { return lastNoteOn_; }

private:
    static void visitPedal(TTrackEvent* e, TPendingNotes& state, int slot) {
        TTrackEvent*& down = state[static_cast<size_t>(slot)];
        if (e->Data2 == 127) {
            if (!down) down = e;
        } else if (e->Data2 == 0 && down) {
            down->SetPartner(e);
            e->SetPartner(down);
            down = nullptr;
        }
    }

    TTrackEvent* lastNoteOn_ = nullptr;
};

void resetLinks(const TEventList& list) {
    for (TTrackEvent* e : list) {
        if (e->IsNote() || TNoteLinking::PedalSlot(*e) >= 0) e->ClearLinks();
    }
}

}  // namespace

// One pending state per port and channel, made when the first note of the pair comes. A
// track's notes nearly always keep to one pair, so the last one found is looked at first.
struct TNoteLinking::TState {
    std::vector<std::pair<unsigned, std::unique_ptr<TPendingNotes>>> Channels;
    unsigned LastKey = ~0u;
    TPendingNotes* Last = nullptr;
    TNoteLinker Linker;
    bool Ended = false;  // a note number of 128 or more ended the linking

    TPendingNotes& PendingOf(const TTrackEvent& e) {
        const unsigned key = unsigned{e.Port} << 4 | (e.Status & 0x0Fu);
        if (key == LastKey) return *Last;
        auto found = std::find_if(Channels.begin(), Channels.end(),
                                  [key](const auto& entry) { return entry.first == key; });
        if (found == Channels.end()) {
            Channels.emplace_back(key, std::make_unique<TPendingNotes>());
            found = Channels.end() - 1;
            found->second->fill(nullptr);
        }
        LastKey = key;
        Last = found->second.get();
        return *Last;
    }
};

TNoteLinking::TNoteLinking() : state_(std::make_unique<TState>()) {}

TNoteLinking::~TNoteLinking() = default;

void TNoteLinking::link(TTrackEvent* e) {
    // Linking changes only the event visited and those before it, so an event's old links can
    // go just before its visit.
    e->ClearLinks();
    if (state_->Ended) return;
    state_->Ended = !state_->Linker.Visit(e, state_->PendingOf(*e));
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
    TPendingNotes state{};
    TNoteLinker linker;
    std::vector<TTrackEvent*> waitingPortamento;
    for (TTrackEvent* e : source) {
        if (!e->IsChannelMessage()) continue;
        const uint8_t type = e->Status & 0xF0;
        if (type == 0xB0 && e->Data1 == 84 && env.AssociatePortamentoControl) {
            e->SetRingNext(nullptr);
            waitingPortamento.push_back(e);
            continue;
        }
        if (type == 0xE0 && env.AssociatePitchWheel) {
            e->SetRingNext(nullptr);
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
