#pragma once
// What the display of positions and the snapping of times need from the song's time
// signatures: the conversion between ticks and measure, beat and tick. The sequence's
// time-signature track provides it; tests use fixed maps.

#include <cstdint>
#include <string>

#include "core/ValueDisplay.h"

namespace cadenzo {

class TMeasureMap {
public:
    virtual ~TMeasureMap() = default;
    // Ticks per quarter note.
    virtual int Resolution() const = 0;
    // The zero-based measure, the beat within it and the tick within the beat of a time.
    virtual TMusicalPosition PositionOf(int32_t time) const = 0;
    // The time at which a zero-based measure starts.
    virtual int32_t MeasureStart(int32_t measure) const = 0;
    // The length of a measure in ticks.
    virtual int32_t MeasureLength(int32_t measure) const = 0;
};

// A time as the user reads it: plain ticks, or measure.beat.tick, by the display settings.
std::string PositionText(const TMeasureMap& map, int32_t time, const TDisplaySettings& display);

}  // namespace cadenzo
