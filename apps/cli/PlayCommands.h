#pragma once
// cadenzo-cli play and render: a song played through the output ports in real time exactly as
// the sequencer plays it, or rendered through the built-in synthesizer into a WAV file.

#include <vector>

#include "apps/cli/CliCommands.h"

namespace cadenzo {

std::vector<TCliCommand> PlayCommands();

}  // namespace cadenzo
