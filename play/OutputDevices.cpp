/*
 * Turns a set of output options into a list of MIDI output devices: the synthesizer first, then
 * the system ports, then a capture file. It also hands that search to a TMidiOutputs at start-up,
 * so that every rebuild searches again.
 */
#include "play/OutputDevices.h"

#include "platform/ProgramFolder.h"
#include "platform/midi/CaptureDevice.h"
#include "platform/midi/FluidSynthDevice.h"
#include "platform/midi/RtMidiDevices.h"
#include "play/MidiOutputs.h"

namespace cadenzo {

std::vector<std::unique_ptr<TMidiDevice>> FindOutputDevices(const TOutputDeviceOptions& options) {
    std::vector<std::unique_ptr<TMidiDevice>> devices;
    if (options.Synthesizer)
        devices.push_back(std::make_unique<TFluidSynthDevice>(
            options.SoundFont.empty() ? TFluidSynthDevice::DefaultSoundFont : options.SoundFont,
            options.SynthesizerAudio));
    if (options.SystemPorts)
        for (auto& device : FindRtMidiDevices())
            devices.push_back(std::move(device));
    if (!options.CaptureFile.empty())
        devices.push_back(std::make_unique<TCaptureDevice>(options.CaptureFile));
    return devices;
}

std::string OutputSettingsPath() {
    return (ProgramFolder() / OutputSettingsFileName).string();
}

void StartOutputs(TMidiOutputs& outputs, const TOutputDeviceOptions& options,
                  const std::string& settingsPath) {
    // The lambda holds its own copy of the options, so later rebuilds can use them after the
    // caller's object is gone. Rebuild runs after SetSources so that the first build already uses
    // them.
    outputs.SetSources([options] { return FindOutputDevices(options); }, settingsPath);
    outputs.Rebuild();
}

}  // namespace cadenzo
