#pragma once
// The tempo track: the conductor track's tempo events in order, answering which tempo is in
// effect at a tick and how many seconds have passed by then. Rebuilt whenever tempo events
// change; between rebuilds it is read-only.

#include <vector>

#include "seq/RefTrack.h"

namespace cadenzo {

class TTempoTrack : public TMapRefTrack {
public:
    explicit TTempoTrack(const TMidiEnvironment& env = TMidiEnvironment::Default());

    // Recomputes every tempo's derived values for the division (ticks per quarter), puts the
    // default 120 BPM tempo at tick 0 when the song has none there and drops redundant
    // events: of two at one tick the later one in the list wins, and a tempo that repeats the
    // one before it is dropped. Returns the dropped events (the default among them, if it was).
    std::vector<TTrackEvent*> Rebuild(int division);
    // After a tempo edit: the default stands in front only while no tempo is at tick 0.
    void KeepDefault();

    // The tempo in effect at a tick; the default when the track is empty.
    const TTempoEvent& TempoAt(int32_t tick) const;
    uint32_t TempoValueAt(int32_t tick) const { return TempoAt(tick).MicrosecondsPerQuarter(); }
    double TicksPerMsAt(int32_t tick) const { return TempoAt(tick).TicksPerMs; }
    // Seconds from the start of the song to the tick; 0 at or before tick 0.
    double ElapsedSeconds(int32_t tick) const;
    // A tempo in beats per minute as ticks per millisecond at this division.
    double BpmToTicksPerMs(double bpm) const;

    double MsPerTickAtOneBpm() const { return msPerTickAtOneBpm_; }

private:
    int indexAt(int32_t tick) const;
    void recomputeSeconds();
    TTempoEvent& defaultTempo() const { return static_cast<TTempoEvent&>(DefaultEvent()); }

    double msPerTickAtOneBpm_ = 0;
    // Seconds elapsed at each event of the list, filled by Rebuild.
    std::vector<double> secondsAt_;
};

}  // namespace cadenzo
