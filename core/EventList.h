#pragma once
// Ordered lists of event pointers: the base of tracks, clip lists and the editors' per-key
// lists. Events are kept in time order and, within a tick, by the ordering rule (SortsAfter).
// A plain TEventList never frees its events; TCountedEventList holds a counted reference to
// each and frees an event when the last list lets it go.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/TrackEvent.h"

namespace cadenzo {

class TByteWriter;

// Sets of event categories (bit n = TEventCategory n).
using TCategorySet = uint16_t;
constexpr TCategorySet CategoryBit(TEventCategory c) {
    return static_cast<TCategorySet>(1u << c);
}

class TEventList {
public:
    explicit TEventList(const TMidiEnvironment& env = TMidiEnvironment::Default()) : env_(&env) {}
    TEventList(const TEventList&) = delete;
    TEventList& operator=(const TEventList&) = delete;
    virtual ~TEventList() = default;

    int32_t SelectedCount = 0;

    const TMidiEnvironment& Environment() const { return *env_; }
    int Count() const { return static_cast<int>(items_.size()); }
    bool Empty() const { return items_.empty(); }
    // Throws EListError "Event List Index Out of Range" outside 0..Count()-1.
    TTrackEvent* Items(int index) const;
    TTrackEvent* operator[](int index) const { return items_[static_cast<size_t>(index)]; }
    TTrackEvent* First() const { return Items(0); }
    TTrackEvent* Last() const { return Items(Count() - 1); }
    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }
    int IndexOf(const TTrackEvent* event) const;
    void Reserve(int capacity) { items_.reserve(static_cast<size_t>(capacity)); }
    // Gives back slots reserved beyond the count (after a bulk read).
    void ShrinkToFit() { items_.shrink_to_fit(); }

    // --- insertion slots ------------------------------------------------------------------
    // Range selection of one event; 1 when the event counts as taken.
    virtual int SelectForCopy(TTrackEvent* event, int32_t start, int32_t end);
    virtual void Append(TTrackEvent* event);
    // Appends the events in order, as Append one by one would.
    void AppendAll(std::span<TTrackEvent* const> events);
    // Before the first item the event does not sort after; a linear scan from the front.
    virtual void InsertLinear(TTrackEvent* event);
    // The same place found by binary search; returns the index.
    virtual int InsertSorted(TTrackEvent* event);
    virtual void InsertAt(int index, TTrackEvent* event);
    // Many events in one pass: each goes where InsertSorted would put it among the list's
    // events; new events of one place keep the order given.
    void InsertAllSorted(const std::vector<TTrackEvent*>& events);

    // --- removal ---------------------------------------------------------------------------
    void Delete(int index);
    // Removes the event if present; returns its former index or -1.
    int Remove(TTrackEvent* event);
    void Clear();
    // Exchanges two items; the events stay in this list.
    void Exchange(int i, int j);
    // Moves the item at from to index to, the others keeping their order; the event stays in
    // this list.
    void Move(int from, int to);
    // Replaces the whole item array; the events are handed over without touching counts.
    void TakeItems(std::vector<TTrackEvent*>&& items) { items_ = std::move(items); }

    // --- search by time (the list is in time order) ----------------------------------------
    // -1 when empty; else the first index whose time is >= time, or the last index.
    int FindFirst(int32_t time) const;
    // -1 when empty; else the last index whose time is <= time, or 0.
    int FindLast(int32_t time) const;
    // The last event not later than time when there is one.
    int FindAtOrBefore(int32_t time) const;

    // --- ordering -------------------------------------------------------------------------
    bool SortsAfter(const TTrackEvent& a, const TTrackEvent& b) const {
        return cadenzo::SortsAfter(a, b, *env_);
    }
    // Shell sort by the ordering rule; equal events may change places.
    void Sort();
    void SortByTime();
    // Moves the item at index to its place after its data changed; returns the new index.
    int Reposition(int index);
    int RepositionEvent(TTrackEvent* event);
    // Puts events whose times or data changed together back in order. Unlike repositioning
    // them one at a time, the result is sorted whatever their new places; the other events
    // must be in order among themselves. Linear in the list's length.
    void RepositionEvents(const std::vector<TTrackEvent*>& moved);
    int RepositionByTime(int index);
    int RepositionEventByTime(TTrackEvent* event);
    // The message for the first pair of neighbours out of time order, if any.
    std::optional<std::string> CheckOrder(const std::string& caption) const;

    // --- selection (flag bit 3) -------------------------------------------------------------
    void ClearSelection();
    void Select(TTrackEvent* event);
    void Deselect(TTrackEvent* event);
    void ToggleSelect(TTrackEvent* event);
    void SelectOnly(TTrackEvent* event);
    void SelectAllUncounted();
    void RecountSelection();
    void ClearFlagBit(TEventFlag flag);

    // --- ranges ---------------------------------------------------------------------------
    using TRangeAction = int (*)(void* target, TTrackEvent* event, int32_t start, int argument,
                                 int32_t end);
    // Visits the events whose category is in shifted and whose time lies in
    // [start - fineGrid, end - fineGrid), or whose category is in exact and whose time lies in
    // [start, end); returns the sum of the action's results.
    int ForEachInRange(TCategorySet shifted, TCategorySet exact, int argument, int32_t start,
                       int32_t end, TRangeAction action, void* target, int32_t fineGrid = 0);
    // Selects what a copy of [start, end) takes: notes and controls shifted by the fine grid,
    // time signatures and tempos exactly.
    int SelectRange(int32_t start, int32_t end, int32_t fineGrid = 0);
    // SelectRange, then the selected events as one track chunk with times from start, led by
    // a device-name event for port.
    void WriteSelectedRange(TByteWriter& out, int32_t start, int port, int32_t end,
                            int32_t fineGrid = 0);
    enum : int {
        mmSelectedOnly = 1,
        mmAddTime = 2,
        mmSetPort = 4,
        mmSetChannel = 8,
        mmResetCount = 16
    };
    void ModifyAll(int mask, int32_t delta, int channel, int port);
    void RescaleTimes(int oldResolution, int newResolution);
    // 0 for an empty list; else 1 some event before start, 2 some in [start, end), 4 some after
    // end.
    int RangeFlags(int32_t start, int32_t end) const;

    // Ties note-offs, key pressure and pedal releases to what they end; one pending state per
    // port and channel.
    void LinkNotes();

protected:
    // Called after an event enters the list and before it leaves it.
    virtual void EventAdded(TTrackEvent*) {}
    virtual void EventRemoved(TTrackEvent*) {}
    std::vector<TTrackEvent*>& items() { return items_; }

private:
    // The items become rest (in order) with incoming merged in, each incoming event before the
    // first of rest it does not sort after; incoming is sorted first, keeping ties in order.
    void mergeIn(std::vector<TTrackEvent*> rest, std::vector<TTrackEvent*>& incoming);

    std::vector<TTrackEvent*> items_;
    const TMidiEnvironment* env_;
};

// Rescales one tick value from one resolution to another.
int32_t RescaleValue(int32_t t, int oldResolution, int newResolution);

// A list that counts itself among each event's holders and frees an event it was the last
// holder of. Tracks and loaded files keep their events in such lists.
class TCountedEventList : public TEventList {
public:
    using TEventList::TEventList;
    ~TCountedEventList() override { Clear(); }

protected:
    void EventAdded(TTrackEvent* event) override { event->IncRef(); }
    void EventRemoved(TTrackEvent* event) override {
        if (event->DecRef() == 0) delete event;
    }
};

// Holds only system-exclusive events.
class TSysExList : public TCountedEventList {
public:
    using TCountedEventList::TCountedEventList;
    // Throws EListError "Invalid Event Type:SysEx" when the item is not system exclusive.
    TSysExEvent* SysEx(int index) const;
};

// Frees every event of a plain list and empties it.
void FreeEvents(TEventList& list);

}  // namespace cadenzo
