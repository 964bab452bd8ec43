/*
 * Keeps events as a vector of pointers that most methods expect in time order, and reports each
 * event entering or leaving it through EventAdded and EventRemoved, after the vector has changed.
 * Sorted insertion, mergeIn and Reposition all place an event before the first item it does not
 * sort after, as SortsAfter decides; FindFirst, FindLast and the range methods use binary search
 * and so rely on that order. Selection is a flag on each event plus SelectedCount, which the
 * Select family keeps in step.
 */
#include "core/EventList.h"

#include <algorithm>

#include "core/Errors.h"
#include "core/MidiFile.h"
#include "core/PassMarks.h"

namespace cadenzo {

TTrackEvent* TEventList::Items(int index) const {
    // Also serves as the range check of Delete, Exchange, Move and the Reposition methods, which
    // call it before touching the vector.
    if (index < 0 || index >= Count()) throw EListError("Event List Index Out of Range");
    return items_[static_cast<size_t>(index)];
}

int TEventList::IndexOf(const TTrackEvent* event) const {
    const auto it = std::find(items_.begin(), items_.end(), event);
    return it == items_.end() ? -1 : static_cast<int>(it - items_.begin());
}

// --- insertion ----------------------------------------------------------------------------

void TEventList::Append(TTrackEvent* event) {
    items_.push_back(event);
    EventAdded(event);
}

void TEventList::AppendAll(std::span<TTrackEvent* const> events) {
    // All events are in the vector before the first EventAdded call, so each callback sees the
    // whole batch in place.
    items_.insert(items_.end(), events.begin(), events.end());
    for (TTrackEvent* event : events)
        EventAdded(event);
}

void TEventList::InsertAt(int index, TTrackEvent* event) {
    if (index < 0 || index > Count()) throw EListError("Event List Index Out of Range");
    items_.insert(items_.begin() + index, event);
    EventAdded(event);
}

void TEventList::InsertLinear(TTrackEvent* event) {
    for (int i = 0; i < Count(); ++i) {
        // Linear counterpart of InsertSorted: in an ordered list the event lands where the binary
        // search would put it.
        if (!SortsAfter(*event, *items_[static_cast<size_t>(i)])) {
            InsertAt(i, event);
            return;
        }
    }
    Append(event);
}

int TEventList::InsertSorted(TTrackEvent* event) {
    const int n = Count();
    auto after = [&](int i) { return SortsAfter(*event, *items_[static_cast<size_t>(i)]); };
    int index;
    if (n == 0) {
        index = 0;
    } else if (n == 1) {
        index = after(0) ? 1 : 0;
    } else {
        // Binary search for the first item the event does not sort after. With three items where
        // after gives true, false, false: mid 1 is false so hi becomes 1, the loop ends with lo 0
        // and hi 1, after(1) is false and after(0) true, so index 1.
        int lo = 0, hi = n - 1;
        while (hi - lo > 1) {
            const int mid = (lo + hi) / 2;
            if (after(mid))
                lo = mid;
            else
                hi = mid;
        }
        // The loop never tests lo 0 or the last item, so both ends are checked here; when every
        // item sorts before the event, index is n.
        if (after(hi))
            index = hi + 1;
        else if (after(lo))
            index = hi;
        else
            index = lo;
    }
    InsertAt(index, event);
    return index;
}

void TEventList::InsertAllSorted(const std::vector<TTrackEvent*>& events) {
    // One event takes the binary insertion; otherwise the vector is rebuilt by one merge, and
    // EventAdded runs afterwards in the merged order of the new events.
    if (events.size() == 1) {
        InsertSorted(events.front());
        return;
    }
    std::vector<TTrackEvent*> incoming(events);
    mergeIn(std::move(items_), incoming);
    for (TTrackEvent* e : incoming)
        EventAdded(e);
}

// --- removal ------------------------------------------------------------------------------

void TEventList::Delete(int index) {
    TTrackEvent* event = Items(index);
    items_.erase(items_.begin() + index);
    EventRemoved(event);
}

int TEventList::Remove(TTrackEvent* event) {
    const int index = IndexOf(event);
    if (index >= 0) Delete(index);
    return index;
}

void TEventList::Clear() {
    std::vector<TTrackEvent*> old;
    // The vector is emptied before the callbacks run, so each EventRemoved sees a list that no
    // longer holds any old event.
    old.swap(items_);
    SelectedCount = 0;
    for (TTrackEvent* event : old)
        EventRemoved(event);
}

void TEventList::Exchange(int i, int j) {
    Items(i);
    Items(j);
    std::swap(items_[static_cast<size_t>(i)], items_[static_cast<size_t>(j)]);
}

void TEventList::Move(int from, int to) {
    Items(from);
    Items(to);
    // With a, b, c, d, Move(0, 2) gives b, c, a, d and Move(3, 1) gives a, d, b, c. Neither
    // Exchange nor Move calls the added or removed hooks.
    const auto begin = items_.begin();
    if (from < to)
        std::rotate(begin + from, begin + from + 1, begin + to + 1);
    else
        std::rotate(begin + to, begin + from, begin + from + 1);
}

void FreeEvents(TEventList& list) {
    std::vector<TTrackEvent*> events(list.begin(), list.end());
    // The list is cleared, with its removal callbacks, before any event is deleted, so the
    // callbacks never see a deleted event.
    list.Clear();
    for (TTrackEvent* event : events)
        delete event;
}

// --- search -------------------------------------------------------------------------------

int TEventList::FindFirst(int32_t time) const {
    if (items_.empty()) return -1;
    // First index whose time is at least time; if every event is earlier it gives the last index,
    // not -1. With times 5, 10, 10, 20: FindFirst(10) is 1, FindFirst(25) is 3.
    const auto it = std::lower_bound(items_.begin(), items_.end(), time,
                                     [](const TTrackEvent* e, int32_t t) { return e->Time < t; });
    if (it == items_.end()) return Count() - 1;
    return static_cast<int>(it - items_.begin());
}

int TEventList::FindLast(int32_t time) const {
    if (items_.empty()) return -1;
    // Last index whose time is at most time, or 0 when every event is later: FindLast(10) is 2 and
    // FindLast(3) is 0 for the times above.
    const auto it = std::upper_bound(items_.begin(), items_.end(), time,
                                     [](int32_t t, const TTrackEvent* e) { return t < e->Time; });
    if (it == items_.begin()) return 0;
    return static_cast<int>(it - items_.begin()) - 1;
}

int TEventList::FindAtOrBefore(int32_t time) const {
    int i = FindFirst(time);
    // Steps back from FindFirst to the last event not after time; index 0 is kept even if later.
    // With times 5, 10, 20: time 12 gives 1, time 3 gives 0.
    while (i > 0 && items_[static_cast<size_t>(i)]->Time > time)
        --i;
    return i;
}

// --- ordering -----------------------------------------------------------------------------

void TEventList::Sort() {
    const int n = Count();
    // Shell sort with halving gaps; it does not keep the order of equal events and calls no hooks.
    for (int gap = n / 2; gap > 0; gap /= 2) {
        for (int i = gap; i < n; ++i) {
            for (int j = i - gap; j >= 0 && SortsAfter(*items_[j], *items_[j + gap]); j -= gap)
                std::swap(items_[j], items_[j + gap]);
        }
    }
}

void TEventList::SortByTime() {
    // Stable: events of one tick keep their order.
    std::stable_sort(items_.begin(), items_.end(),
                     [](const TTrackEvent* a, const TTrackEvent* b) { return a->Time < b->Time; });
}

int TEventList::Reposition(int index) {
    Items(index);
    int i = index;
    // Moves the item toward the front past each neighbour it does not sort after, and only if that
    // did not move it, toward the back past each neighbour it sorts after; the rest must already
    // be ordered.
    while (i > 0 && !SortsAfter(*items_[i], *items_[i - 1])) {
        std::swap(items_[i], items_[i - 1]);
        --i;
    }
    if (i == index) {
        while (i < Count() - 1 && SortsAfter(*items_[i], *items_[i + 1])) {
            std::swap(items_[i], items_[i + 1]);
            ++i;
        }
    }
    return i;
}

void TEventList::RepositionEvents(const std::vector<TTrackEvent*>& moved) {
    if (moved.empty()) return;
    if (moved.size() == 1) {
        RepositionEvent(moved.front());
        return;
    }
    // Take them out, order them, and merge them back in one pass: each goes before the first
    // of the others it does not sort after, as an insertion would put it.
    TPassMarks movedMarks;
    // Moved events are found by mark, not by search; an event of moved that is not in the list is
    // never collected, so it is not added.
    movedMarks.Reserve(moved.size());
    for (TTrackEvent* e : moved)
        movedMarks.Add(e);
    std::vector<TTrackEvent*> rest, sortedMoved;
    rest.reserve(items_.size());
    for (TTrackEvent* e : items_)
        (movedMarks.Has(e) ? sortedMoved : rest).push_back(e);
    mergeIn(std::move(rest), sortedMoved);
}

void TEventList::mergeIn(std::vector<TTrackEvent*> rest, std::vector<TTrackEvent*>& incoming) {
    // Less-than is "b sorts after a", so incoming events that neither sorts after keep their given
    // order.
    std::stable_sort(
        incoming.begin(), incoming.end(),
        [&](const TTrackEvent* a, const TTrackEvent* b) { return SortsAfter(*b, *a); });
    items_.clear();
    items_.reserve(rest.size() + incoming.size());
    size_t r = 0;
    for (TTrackEvent* m : incoming) {
        // Each incoming event goes in after every remaining rest item it sorts after, where a
        // single insertion would place it.
        while (r < rest.size() && SortsAfter(*m, *rest[r]))
            items_.push_back(rest[r++]);
        items_.push_back(m);
    }
    items_.insert(items_.end(), rest.begin() + static_cast<std::ptrdiff_t>(r), rest.end());
}

int TEventList::RepositionEvent(TTrackEvent* event) {
    const int index = IndexOf(event);
    return index < 0 ? -1 : Reposition(index);
}

int TEventList::RepositionByTime(int index) {
    Items(index);
    int i = index;
    // Like Reposition but by time alone with strict comparisons: an event never passes another of
    // the same tick.
    while (i > 0 && items_[i - 1]->Time > items_[i]->Time) {
        std::swap(items_[i], items_[i - 1]);
        --i;
    }
    if (i == index) {
        while (i < Count() - 1 && items_[i + 1]->Time < items_[i]->Time) {
            std::swap(items_[i], items_[i + 1]);
            ++i;
        }
    }
    return i;
}

int TEventList::RepositionEventByTime(TTrackEvent* event) {
    const int index = IndexOf(event);
    return index < 0 ? -1 : RepositionByTime(index);
}

std::optional<std::string> TEventList::CheckOrder(const std::string& caption) const {
    for (size_t i = 1; i < items_.size(); ++i) {
        // Only the first pair out of time order is reported, naming both events and the caption.
        if (items_[i]->Time < items_[i - 1]->Time) {
            return "Events Out of Time Order: " + items_[i - 1]->DebugText(*env_) + " " +
                   items_[i]->DebugText(*env_) + " " + caption;
        }
    }
    return std::nullopt;
}

// --- selection ----------------------------------------------------------------------------

void TEventList::ClearSelection() {
    for (TTrackEvent* e : items_)
        e->SetSelected(false);
    SelectedCount = 0;
}

void TEventList::Select(TTrackEvent* event) {
    if (event->IsSelected()) return;
    // The count changes only when the flag does, so selecting or deselecting twice keeps
    // SelectedCount right.
    event->SetSelected(true);
    ++SelectedCount;
}

void TEventList::Deselect(TTrackEvent* event) {
    if (!event->IsSelected()) return;
    event->SetSelected(false);
    --SelectedCount;
}

void TEventList::ToggleSelect(TTrackEvent* event) {
    if (event->IsSelected())
        Deselect(event);
    else
        Select(event);
}

void TEventList::SelectOnly(TTrackEvent* event) {
    ClearSelection();
    Select(event);
}

void TEventList::SelectAllUncounted() {
    // SelectedCount is left as it was; RecountSelection must follow before the count is read.
    for (TTrackEvent* e : items_)
        e->SetSelected(true);
}

void TEventList::RecountSelection() {
    SelectedCount = static_cast<int32_t>(std::count_if(
        items_.begin(), items_.end(), [](const TTrackEvent* e) { return e->IsSelected(); }));
}

void TEventList::ClearFlagBit(TEventFlag flag) {
    const auto mask = static_cast<uint8_t>(~flag);
    for (TTrackEvent* e : items_)
        e->Flags &= mask;
}

// --- ranges -------------------------------------------------------------------------------

int TEventList::ForEachInRange(TCategorySet shifted, TCategorySet exact, int argument,
                               int32_t start, int32_t end, TRangeAction action, void* target,
                               int32_t fineGrid) {
    // Shifted categories use the window moved earlier by fineGrid: with start 480, end 960 and
    // fineGrid 10 they count in 470 to 949, exact ones in 480 to 959.
    const int32_t shiftedStart = start - fineGrid, shiftedEnd = end - fineGrid;
    const int first = FindFirst(shifted ? shiftedStart : start);
    const int last = FindLast(exact ? end : shiftedEnd);
    // FindFirst and FindLast can return indices outside a window, so each event's time is tested
    // again below; a category in both sets uses the shifted window.
    if (first < 0) return 0;
    int sum = 0;
    for (int i = first; i <= last; ++i) {
        TTrackEvent* e = items_[static_cast<size_t>(i)];
        const TCategorySet category = CategoryBit(e->Category());
        if (category & shifted) {
            if (e->Time >= shiftedStart && e->Time < shiftedEnd)
                sum += action(target, e, shiftedStart, argument, shiftedEnd);
        } else if (category & exact) {
            if (e->Time >= start && e->Time < end) sum += action(target, e, start, argument, end);
        }
    }
    return sum;
}

int TEventList::SelectForCopy(TTrackEvent* event, int32_t start, int32_t end) {
    if (event->IsNote()) {
        const int32_t noteStart = event->NoteStart();
        if (noteStart < start || noteStart >= end) return 0;
        TTrackEvent* head = event;
        // For a note-off with a note-on partner, the partner becomes the head from which the ring
        // of linked events is walked.
        if (!event->IsNoteOn() && event->IsNoteOff() && event->Partner() &&
            event->Partner()->IsNoteOn())
            head = event->Partner();
        Select(event);
        Select(head);
        int steps = 0;
        // The walk ends at the end of the ring, back at the head, or after 1<<20 steps, whichever
        // comes first.
        for (TTrackEvent* e = head->RingNext(); e && e != head && steps < 1 << 20;
             e = e->RingNext(), ++steps)
            Select(e);
        return 1;
    }
    if ((event->Status & 0xF0) == 0xB0 &&
        (event->Data1 == 64 || event->Data1 == 66 || event->Data1 == 69)) {
        // A pedal travels with its release; a lone release is left behind.
        if (event->Data2 == 127) {
            Select(event);
            if (event->Partner()) Select(event->Partner());
            return 0;
        }
        if (event->Data2 == 0) return 0;
    }
    Select(event);
    return 1;
}

int TEventList::SelectRange(int32_t start, int32_t end, int32_t fineGrid) {
    ClearSelection();
    auto action = [](void* target, TTrackEvent* e, int32_t s, int, int32_t t) {
        return static_cast<TEventList*>(target)->SelectForCopy(e, s, t);
    };
    // Notes and controls use the shifted window, time signatures and tempi the exact one; other
    // categories stay unselected.
    return ForEachInRange(CategoryBit(catNotes) | CategoryBit(catControls),
                          CategoryBit(catTimeSignature) | CategoryBit(catTempo), 0, start, end,
                          action, this, fineGrid);
}

void TEventList::WriteSelectedRange(TByteWriter& out, int32_t start, int port, int32_t end,
                                    int32_t fineGrid) {
    SelectRange(start, end, fineGrid);
    WriteSelectedChunk(*this, out, start, 3, port);
}

void TEventList::ModifyAll(int mask, int32_t delta, int channel, int port) {
    for (TTrackEvent* e : items_) {
        if ((mask & mmSelectedOnly) && !e->IsSelected()) continue;
        if (mask & mmAddTime) {
            // Summed in 64 bits and clamped to 0..INT32_MAX: time 100 with delta -250 becomes 0.
            const int64_t time = int64_t{e->Time} + delta;
            e->Time = time < 0 ? 0 : time > INT32_MAX ? INT32_MAX : static_cast<int32_t>(time);
        }
        if (mask & mmSetPort) {
            if (e->IsMeta())
                static_cast<TMetaEvent*>(e)->SetPort(port);
            else
                e->Port = static_cast<uint8_t>(port);
        }
        if (mask & mmSetChannel) e->SetChannel(channel);
        if (mask & mmResetCount) e->SetRefCount(1);
    }
}

int32_t RescaleValue(int32_t t, int oldResolution, int newResolution) {
    if (oldResolution <= 0) return t;
    // Whole units of oldResolution are scaled exactly and only the remainder is rounded, which
    // gives t * new / old rounded. With t 100, old 96, new 480: whole 480, rest 1920, fraction
    // (1920 + 48) / 96 = 20, value 500.
    const int64_t whole = int64_t{t} / oldResolution * newResolution;
    const int64_t rest = int64_t{t} % oldResolution * newResolution;
    // Round half away from zero, as the fraction of a quarter is never negative in use.
    const int64_t fraction =
        (rest >= 0 ? rest + oldResolution / 2 : rest - oldResolution / 2) / oldResolution;
    const int64_t value = whole + fraction;
    return value > INT32_MAX   ? INT32_MAX
           : value < INT32_MIN ? INT32_MIN
                               : static_cast<int32_t>(value);
}

void TEventList::RescaleTimes(int oldResolution, int newResolution) {
    // For non-negative times and resolutions the mapping never reverses two times, so a list in
    // time order stays so.
    if (oldResolution <= 0) return;
    for (TTrackEvent* e : items_)
        e->Time = RescaleValue(e->Time, oldResolution, newResolution);
}

int TEventList::RangeFlags(int32_t start, int32_t end) const {
    if (items_.empty()) return 0;
    int flags = 0;
    // Bit 1: an event before start; bit 4: one after end; bit 2: one in start to end, end
    // excluded. Times 0 and 500 with start 100, end 400 give 5.
    if (items_.front()->Time < start) flags |= 1;
    if (items_.back()->Time > end) flags |= 4;
    const int i = FindFirst(start);
    if (i >= 0 && items_[static_cast<size_t>(i)]->Time >= start &&
        items_[static_cast<size_t>(i)]->Time < end)
        flags |= 2;
    return flags;
}

TSysExEvent* TSysExList::SysEx(int index) const {
    TTrackEvent* e = Items(index);
    if (!e->IsSysEx()) throw EListError("Invalid Event Type:SysEx");
    return static_cast<TSysExEvent*>(e);
}

}  // namespace cadenzo
