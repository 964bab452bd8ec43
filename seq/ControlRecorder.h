#pragma once
// Where controller changes go while the song records with "Record Controls Enabled": into the
// take at the live position (and out to the port at once) instead of into the song. The
// sequence asks its recorder before it stores a controller edit; the transport is the recorder
// of the sequence it plays.

#include <cstdint>

namespace cadenzo {

class TControlRecorder {
public:
    virtual ~TControlRecorder() = default;
    // True while controller changes are recorded rather than stored.
    virtual bool TakesControls() const = 0;
    // A controller change made while TakesControls(): the short message (status in the low
    // byte) for a port (0-based). It sounds at once and goes into the take.
    virtual void RecordControl(int port, uint32_t message) = 0;
};

}  // namespace cadenzo
