#pragma once
// cadenzo-cli ports: the output drivers and ports the program finds and how they are set up,
// and the device options that every command which plays or lists ports understands.

#include <string>
#include <vector>

#include "apps/cli/CliCommands.h"
#include "play/OutputDevices.h"

namespace cadenzo {

std::vector<TCliCommand> PortCommands();

// The device options a command was given, and where its port settings live.
struct TCliOutputOptions {
    TOutputDeviceOptions Devices;
    std::string SettingsPath;  // "midioutputs.ini" in the program's folder unless given
};

// Takes --settings FILE, --soundfont FILE, --no-synthesizer, --no-system-ports and
// --capture FILE out of args; throws TUsageError for an option without its value.
TCliOutputOptions TakeOutputOptions(std::vector<std::string>& args);

}  // namespace cadenzo
