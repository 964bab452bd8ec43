/*
 * Keeps the conductor's tempo events as a sorted list that tells which tempo holds at a tick and
 * how many seconds have passed by then. Rebuild sets the division, ensures a tempo at tick 0,
 * scales every event, drops redundant ones and fills the running seconds table. KeepDefault
 * refills the same table, and ElapsedSeconds reads it by list index.
 */
#include "seq/TempoTrack.h"

namespace cadenzo {

TTempoTrack::TTempoTrack(const TMidiEnvironment& env)
    : TMapRefTrack(rkTempo, std::make_unique<TTempoEvent>(), env) {
    Rebuild(division_);
}

std::vector<TTrackEvent*> TTempoTrack::Rebuild(int division) {
    // A division of zero or less counts as 1, so nothing below divides by zero.
    division_ = division > 0 ? division : 1;
    msPerTickAtOneBpm_ = 60000.0 / division_;
    ensureDefaultAtZero();
    const double scale = division_ * 1000.0;
    for (TTrackEvent* e : *this)
        static_cast<TTempoEvent*>(e)->SetTempoScale(scale);

    // From the last pair to the first: one tempo per tick (the later in the list wins), and
    // no tempo that repeats the one before it.
    std::vector<bool> drop(static_cast<size_t>(Count()), false);
    // later is the nearest kept event after i. Values 500000, 500000, 400000 at ticks 0, 960, 1920
    // drop the one at 960.
    int later = Count() - 1;
    for (int i = Count() - 2; i >= 0; --i) {
        const auto* a = static_cast<const TTempoEvent*>((*this)[i]);
        const auto* b = static_cast<const TTempoEvent*>((*this)[later]);
        if (a->Time == b->Time) {
            drop[static_cast<size_t>(i)] = true;
        } else if (a->MicrosecondsPerQuarter() == b->MicrosecondsPerQuarter()) {
            drop[static_cast<size_t>(later)] = true;
            later = i;
        } else {
            later = i;
        }
    }
    std::vector<TTrackEvent*> dropped = pack(drop);
    recomputeSeconds();
    return dropped;
}

void TTempoTrack::KeepDefault() {
    defaultTempo().Time = 0;
    defaultTempo().SetTempoScale(division_ * 1000.0);
    if (Empty() || (*this)[0]->Time > 0) {
        InsertAt(0, &defaultTempo());
    } else if (!IsDefault((*this)[0])) {
        Remove(&defaultTempo());
    }
    recomputeSeconds();
}

void TTempoTrack::recomputeSeconds() {
    secondsAt_.assign(static_cast<size_t>(Count()), 0.0);
    for (int i = 1; i < Count(); ++i) {
        const auto* previous = static_cast<const TTempoEvent*>((*this)[i - 1]);
        // Each entry adds the ticks since the previous event at that event's rate: 960 ticks at
        // 0.0005 seconds per tick add 0.48.
        secondsAt_[static_cast<size_t>(i)] =
            secondsAt_[static_cast<size_t>(i - 1)] +
            double((*this)[i]->Time - previous->Time) * previous->SecondsPerTick;
    }
}

int TTempoTrack::indexAt(int32_t tick) const {
    int i = FindFirst(tick);
    // A found event past the tick steps back one, to the event in force there.
    if (i > 0 && (*this)[i]->Time > tick) --i;
    return i;
}

const TTempoEvent& TTempoTrack::TempoAt(int32_t tick) const {
    const int i = indexAt(tick);
    return i < 0 ? defaultTempo() : static_cast<const TTempoEvent&>(*(*this)[i]);
}

double TTempoTrack::ElapsedSeconds(int32_t tick) const {
    if (tick <= 0 || Empty()) return 0.0;
    const int i = indexAt(tick);
    const auto& tempo = static_cast<const TTempoEvent&>(*(*this)[i]);
    // Before the first event (which a rebuild puts at tick 0) nothing has passed.
    if (tempo.Time > tick) return 0.0;
    // A table shorter than the list counts as no seconds before the event.
    const double before =
        static_cast<size_t>(i) < secondsAt_.size() ? secondsAt_[static_cast<size_t>(i)] : 0.0;
    return before + double(tick - tempo.Time) * tempo.SecondsPerTick;
}

double TTempoTrack::BpmToTicksPerMs(double bpm) const {
    return bpm * division_ * 1000.0 / 6e7;
}

}  // namespace cadenzo
