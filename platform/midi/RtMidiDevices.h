#pragma once
// The system's MIDI output ports that RtMidi finds: the ALSA sequencer's and JACK's. Each back
// end is asked on its own; one that cannot start (no /dev/snd/seq, no JACK server) simply
// has no ports.

#include <memory>
#include <vector>

#include "platform/midi/MidiDevice.h"

namespace cadenzo {

// One device per port found, named "ALSA: <port>" or "JACK: <port>".
std::vector<std::unique_ptr<TMidiDevice>> FindRtMidiDevices();

}  // namespace cadenzo
