#pragma once
// cadenzo-cli xg and sysex: a port's XG parameter memory as the song holds it (listing and
// editing), and the port's system exclusive as the SysEx page lists it.

#include <vector>

#include "apps/cli/CliCommands.h"

namespace cadenzo {

std::vector<TCliCommand> XGCommands();

}  // namespace cadenzo
