#pragma once
// The output devices a program offers, found the same way by every program of the suite and
// by cadenzo-cli: the built-in synthesizer, the ports of the ALSA sequencer and of JACK, and a
// capture file when one is named. And the start-up that builds the port list from them and
// from the settings file.

#include <memory>
#include <string>
#include <vector>

#include "platform/midi/MidiDevice.h"

namespace cadenzo {

class TMidiOutputs;

struct TOutputDeviceOptions {
    bool Synthesizer = true;
    std::string SoundFont;         // empty: the distribution's General MIDI SoundFont
    bool SynthesizerAudio = true;  // false: the synthesizer only renders when asked
    bool SystemPorts = true;       // the ALSA sequencer's and JACK's ports
    std::string CaptureFile;       // empty: no capture device
};

// In this order: the synthesizer, the system ports, the capture device. A back end that
// cannot start has no devices; none of this opens a device or starts a JACK server.
std::vector<std::unique_ptr<TMidiDevice>> FindOutputDevices(const TOutputDeviceOptions& options);

// "midioutputs.ini" in the program's folder (see platform/ProgramFolder.h): where every
// program of the suite keeps its port settings unless told otherwise.
std::string OutputSettingsPath();

// Sets the outputs up as a program starts: from now on they find their devices with these
// options and read "midioutputs.ini" at settingsPath (empty: the defaults, nothing saved);
// then they are built (kit files that cannot be read are in RebuildProblems()).
void StartOutputs(TMidiOutputs& outputs, const TOutputDeviceOptions& options,
                  const std::string& settingsPath);

}  // namespace cadenzo
