#pragma once

#include <cstdint>

namespace cadenzo {

// What the view in front is, which decides what the sequence may leave unrefreshed for a while.
enum TViewMode : uint8_t {
    vmNone = 0,
    vmTrackList = 1,
    vmEventList = 2,  // also while saving and playing
    vmMeasures = 3,
    vmTempo = 4,
    vmNotes = 5,
    vmControls = 6,
    vmSysEx = 7,
    vmUndoing = 8,
};

}  // namespace cadenzo
