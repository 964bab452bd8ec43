#pragma once
// Per-kind views of events: TControlList keeps at most one event per control kind (the state
// of one channel), TChannelList one such list per MIDI channel, TEventLists one event list per
// note number or control kind (what the note and controller editors draw). None of them owns
// the events it points to.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/EventList.h"

namespace cadenzo {

class TControlList {
public:
    TControlList() { slots_.fill(kNone); }

    // The event of that kind, or nullptr; kind outside 0..133 gives nullptr.
    TTrackEvent* Get(int kind) const {
        if (kind < 0 || kind >= ControlKindCount || slots_[kind] == kNone) return nullptr;
        return items_[slots_[kind]];
    }
    // Replaces the event of that kind, or appends it.
    void Set(int kind, TTrackEvent* event);
    void Clear();
    int Count() const { return static_cast<int>(items_.size()); }
    TTrackEvent* Items(int index) const { return items_[static_cast<size_t>(index)]; }
    // The smallest time held; the largest int32 when empty.
    int32_t EarliestTime() const;
    // Drops empty entries, orders by time and control priority, rebuilds the slot map.
    void SortAndReindex();

private:
    static constexpr uint8_t kNone = 255;
    std::vector<TTrackEvent*> items_;
    std::array<uint8_t, ControlKindCount> slots_;
};

class TChannelList {
public:
    // channel 0..15; nullptr for a channel without a list or a kind outside 0..133.
    TTrackEvent* Get(int channel, int kind) const;
    void Set(int channel, int kind, TTrackEvent* event);
    void ClearAll();
    // The channel's list, created on first use.
    TControlList& Channel(int channel) {
        auto& list = channels_[channel & 0x0F];
        if (!list) list = std::make_unique<TControlList>();
        return *list;
    }

private:
    std::array<std::unique_ptr<TControlList>, 16> channels_;
};

// Note linking one event at a time, in list order: what LinkNotes does for a whole list, for
// a reader that links each event as it takes it. One per list; each event is added once.
class TNoteLinking {
public:
    TNoteLinking();
    ~TNoteLinking();
    TNoteLinking(const TNoteLinking&) = delete;
    TNoteLinking& operator=(const TNoteLinking&) = delete;

    // Links the event with those added before it (its old links go first).
    void Add(TTrackEvent* event) {
        if (event->IsNote() || PedalSlot(*event) >= 0) link(event);
    }

    // Where note linking keeps a pedal controller's pending press (128..130: sustain,
    // sostenuto, hold 2); -1 for every other event.
    static int PedalSlot(const TTrackEvent& event) {
        if ((event.Status & 0xF0) != 0xB0) return -1;
        switch (event.Data1) {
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

private:
    struct TState;
    // Only notes, key pressure and pedals are linked: the rest pass by without a call.
    void link(TTrackEvent* event);

    std::unique_ptr<TState> state_;
};

class TEventLists {
public:
    explicit TEventLists(const TMidiEnvironment& env = TMidiEnvironment::Default()) : env_(&env) {}

    // The list for a note number or control kind (0..133), or nullptr if never used.
    TEventList* List(int index) const;
    // Frees the lists, not the events.
    void FreeAll();
    void AppendTo(int index, TTrackEvent* event);
    void InsertSortedTo(int index, TTrackEvent* event);

private:
    TEventList& listAt(int index);
    std::array<std::unique_ptr<TEventList>, ControlKindCount> lists_;
    const TMidiEnvironment* env_;
};

// Empties target, relinks every note of the list with one pending note per key for all
// channels, and puts each note-on with velocity in the list of its note number.
void BuildNoteLists(TEventList& source, TEventLists& target);
// Empties target and puts each control event in the list of its kind; key pressure only for
// the key pressureNote.
void BuildControlLists(const TEventList& source, TEventLists& target, int pressureNote);

}  // namespace cadenzo
