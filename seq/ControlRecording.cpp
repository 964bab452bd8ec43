// Controller changes recorded rather than stored: while the song records with "Record Controls
// Enabled", a setup value or a value drawn in the controller editor is a performance, heard at
// once and kept in the take at the live position; the merge at the end of the take makes it a
// controller event of the new track.

#include <algorithm>

#include "core/ControlKinds.h"
#include "seq/ControlRows.h"
#include "seq/MidiSeq.h"

namespace cadenzo {

void TMidiSeq::playIntoTake(const TTrack& track, uint32_t controlTemplate, int value) {
    const int channel = track.HasChannel() ? track.Channel : 0;
    TTrackEvent event(0, static_cast<uint8_t>((controlTemplate & 0xF0) | channel),
                      static_cast<uint8_t>((controlTemplate >> 8) & 0x7F), 0);
    SetControlValueOf(event, value);
    ControlRecorder->RecordControl(std::max(0, track.Port), event.Packed() & 0xFFFFFF);
}

bool TMidiSeq::RecordRowValue(const TTrack& track, int index, int value, int pkpNote) {
    if (!RecordsControls() || !IsControlRow(index)) return false;
    uint32_t message = ControlTemplate(index);
    if (index == ckKeyPressure) {
        if (pkpNote < 0 || pkpNote > 127) return false;
        message = (message & ~0x7F00u) | (static_cast<uint32_t>(pkpNote) << 8);
    }
    playIntoTake(track, message, value);
    return true;
}

}  // namespace cadenzo
