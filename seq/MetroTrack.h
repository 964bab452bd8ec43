#pragma once
// The metronome track: the conductor track's time signatures in order, numbering measures and
// converting between ticks and measure, beat and tick. Each signature carries the position at
// which it starts (a signature that falls inside a measure starts the next one) and whether
// the measure it starts is cut short by the next signature.

#include <vector>

#include "core/MeasureMap.h"
#include "seq/RefTrack.h"

namespace cadenzo {

struct TMeasureBounds {
    int32_t Start = 0;
    int32_t End = 0;
    bool CutShort = false;  // the next time signature comes before the measure is full
};

class TMetroTrack : public TMapRefTrack, public TMeasureMap {
public:
    explicit TMetroTrack(const TMidiEnvironment& env = TMidiEnvironment::Default());

    // Recomputes every signature for the division, puts the default 4/4 at tick 0 when the
    // song has none there, numbers the measures, marks cut-short measures and drops
    // signatures that change nothing. Returns the dropped events.
    std::vector<TTrackEvent*> Rebuild(int division);

    // --- TMeasureMap ---
    int Resolution() const override { return division_; }
    TMusicalPosition PositionOf(int32_t tick) const override;
    int32_t MeasureStart(int32_t measure) const override { return Bounds(measure).Start; }
    int32_t MeasureLength(int32_t measure) const override {
        const TMeasureBounds b = Bounds(measure);
        return b.End - b.Start;
    }

    int32_t TickOf(const TMusicalPosition& position) const;
    int32_t MeasureOf(int32_t tick) const;
    TMeasureBounds Bounds(int32_t measure) const;
    // The measure line nearest to the tick (a tick exactly halfway goes to the start).
    int32_t NearestMeasureLine(int32_t tick) const;
    // The first measure line at or after the tick.
    int32_t NextMeasureLine(int32_t tick) const;
    int32_t NearestMeasure(int32_t tick) const { return MeasureOf(NearestMeasureLine(tick)); }
    // The signature in effect at the tick; the default when the track is empty.
    const TMetroEvent& SignatureAt(int32_t tick) const;
    bool HasIncompleteMeasures() const;

    // The metronome: the click (note-on channel 10, note 37, velocity 127 by default, packed
    // with the status in the low byte), the port it goes to, and whether it sounds. With the
    // clock flag the beat grid has 24 points per quarter note instead of one per beat.
    uint32_t ClickMessage = 0x7F2599;
    int ClickPort = 0;
    bool Enabled = false;
    bool ClockFlag = false;
    // The last tick of the song, set before each play: the beat grid stops there.
    int32_t EndOfSong = 0;

private:
    const TMetroEvent& at(int i) const { return static_cast<const TMetroEvent&>(*(*this)[i]); }
    // Index of the last signature at or before the tick (-1 when empty).
    int indexAt(int32_t tick) const;
    // Index of the last signature whose start is not after the position.
    int indexAtPosition(const TMusicalPosition& position) const;
};

}  // namespace cadenzo
