#include "apps/cli/PortCommands.h"

#include <ostream>

#include "apps/cli/CliSupport.h"
#include "platform/midi/FluidSynthDevice.h"
#include "platform/midi/RtMidiDevices.h"
#include "play/MidiOutputs.h"

namespace cadenzo {
namespace {

const char* deviceTypeName(int type) {
    static const char* const names[5] = {"None", "General MIDI System On", "XG System On",
                                         "Custom Reset", "Roland GS Reset"};
    return type >= 0 && type < 5 ? names[type] : "";
}

int runPorts(const std::vector<std::string>& args, const TMidiEnvironment&, std::ostream& out) {
    expectCount(args, 0);
    // The built-in synthesizer first, then the system's ports.
    std::vector<std::unique_ptr<TMidiDevice>> devices;
    devices.push_back(std::make_unique<TFluidSynthDevice>());
    for (auto& device : FindRtMidiDevices())
        devices.push_back(std::move(device));
    TMidiOutputs outputs;
    outputs.Rebuild(std::move(devices), TOutputSettings());
    for (int port = 0; port < outputs.PortCount(); ++port) {
        const TMidiOut& p = outputs.Port(port);
        out << port << '\t' << outputs.PortDisplayName(port) << '\t'
            << deviceTypeName(p.Settings.DeviceType) << '\t'
            << (p.Device().IsOpen() ? "open" : "closed") << '\n';
    }
    return 0;
}

}  // namespace

std::vector<TCliCommand> PortCommands() {
    return {{"ports", "", "one line per output port: number, name, reset kind, open or closed",
             runPorts}};
}

}  // namespace cadenzo
