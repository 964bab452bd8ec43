#pragma once
// cadenzo-cli edit: applies measure and track operations to a song, as the sequencer would,
// and saves the result.

#include <vector>

#include "apps/cli/CliCommands.h"

namespace cadenzo {

std::vector<TCliCommand> EditCommands();

}  // namespace cadenzo
