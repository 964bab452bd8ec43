#pragma once
// A set of events for the length of one pass, kept in a bit of the events' own flags: adding and
// asking cost one memory access each, where a hash set of pointers costs a heap node per event
// and a look-up that misses the caches on long tracks. The marks go when the set goes. One set
// per bit may live at a time.

#include <vector>

#include "core/TrackEvent.h"

namespace cadenzo {

class TPassMarks {
public:
    explicit TPassMarks(TEventFlag bit = efPassMark) : bit_(bit) {}
    ~TPassMarks() {
        for (TTrackEvent* e : marked_)
            e->Flags = static_cast<uint8_t>(e->Flags & ~bit_);
    }
    TPassMarks(const TPassMarks&) = delete;
    TPassMarks& operator=(const TPassMarks&) = delete;

    // Marks the event; false when it was already marked.
    bool Add(TTrackEvent* e) {
        if (Has(e)) return false;
        e->Flags |= bit_;
        marked_.push_back(e);
        return true;
    }
    bool Has(const TTrackEvent* e) const { return e->Flags & bit_; }
    // Takes the mark off; false when the event was not marked.
    bool Take(TTrackEvent* e) {
        if (!Has(e)) return false;
        e->Flags = static_cast<uint8_t>(e->Flags & ~bit_);
        return true;
    }
    // The events marked, in the order they were added (those taken off included).
    const std::vector<TTrackEvent*>& Added() const { return marked_; }
    bool Empty() const { return marked_.empty(); }
    void Reserve(size_t count) { marked_.reserve(count); }

private:
    TEventFlag bit_;
    std::vector<TTrackEvent*> marked_;
};

}  // namespace cadenzo
