/*
 * Fills and maintains the per-kind views: TControlList maps each control kind to a slot in its
 * item vector, TChannelList creates a channel's list on first Set, and TEventLists creates an
 * index's event list on first append. BuildControlLists refills TEventLists from a whole event
 * list.
 */
#include "core/ControlLists.h"

#include <algorithm>
#include <limits>

namespace cadenzo {

void TControlList::Set(int kind, TTrackEvent* event) {
    if (kind < 0 || kind >= ControlKindCount) return;
    // A kind already held keeps its slot, so the new event takes the old one's place in the order;
    // nullptr may be stored this way and reads back as nullptr until SortAndReindex drops it.
    if (slots_[kind] != kNone) {
        items_[slots_[kind]] = event;
        return;
    }
    slots_[kind] = static_cast<uint8_t>(items_.size());
    items_.push_back(event);
}

void TControlList::Clear() {
    items_.clear();
    slots_.fill(kNone);
}

int32_t TControlList::EarliestTime() const {
    int32_t earliest = std::numeric_limits<int32_t>::max();
    for (const TTrackEvent* e : items_)
        if (e && e->Time < earliest) earliest = e->Time;
    return earliest;
}

void TControlList::SortAndReindex() {
    // Empty entries go first because the priority lookup and the reindex below dereference every
    // item.
    std::erase(items_, nullptr);
    auto priority = [](const TTrackEvent* e) {
        int kind;
        return e->ControlIndex(kind) ? ControlKindInfo(kind).SortPriority : 255;
    };
    std::stable_sort(items_.begin(), items_.end(), [&](const TTrackEvent* a, const TTrackEvent* b) {
        if (a->Time != b->Time) return a->Time < b->Time;
        return priority(a) < priority(b);
    });
    slots_.fill(kNone);
    // Only events that name a control kind get a slot; if two share a kind, the later one in
    // sorted order wins.
    for (size_t i = 0; i < items_.size(); ++i) {
        int kind;
        if (items_[i]->ControlIndex(kind)) slots_[kind] = static_cast<uint8_t>(i);
    }
}

TTrackEvent* TChannelList::Get(int channel, int kind) const {
    if (channel < 0 || channel > 15 || !channels_[channel]) return nullptr;
    return channels_[channel]->Get(kind);
}

void TChannelList::Set(int channel, int kind, TTrackEvent* event) {
    Channel(channel).Set(kind, event);
}

void TChannelList::ClearAll() {
    for (auto& list : channels_)
        if (list) list->Clear();
}

TEventList* TEventLists::List(int index) const {
    if (index < 0 || index >= ControlKindCount) return nullptr;
    return lists_[index].get();
}

void TEventLists::FreeAll() {
    for (auto& list : lists_)
        list.reset();
}

TEventList& TEventLists::listAt(int index) {
    auto& list = lists_[static_cast<size_t>(index)];
    if (!list) list = std::make_unique<TEventList>(*env_);
    return *list;
}

void TEventLists::AppendTo(int index, TTrackEvent* event) {
    listAt(index).Append(event);
}

void TEventLists::InsertSortedTo(int index, TTrackEvent* event) {
    listAt(index).InsertSorted(event);
}

void BuildControlLists(const TEventList& source, TEventLists& target, int pressureNote) {
    // Lists from an earlier build are freed here, so any list taken from List before is gone; each
    // new list keeps the source order.
    target.FreeAll();
    for (TTrackEvent* e : source) {
        int kind;
        if (!e->ControlIndex(kind)) continue;
        if (kind == ckKeyPressure && e->Data1 != pressureNote) continue;
        target.AppendTo(kind, e);
    }
}

}  // namespace cadenzo
