#pragma once
// cadenzo-cli ports: the output devices the program finds and how they are set up.

#include <vector>

#include "apps/cli/CliCommands.h"

namespace cadenzo {

std::vector<TCliCommand> PortCommands();

}  // namespace cadenzo
