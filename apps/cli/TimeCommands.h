#pragma once
// The subcommands of cadenzo-cli that change a song's meter and resolution through the
// sequence: division, repair and timesig.

#include <vector>

#include "apps/cli/CliCommands.h"

namespace cadenzo {

std::vector<TCliCommand> TimeCommands();

}  // namespace cadenzo
