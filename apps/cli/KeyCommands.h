#pragma once
// The subcommand of cadenzo-cli for key maps: keymap.

#include <vector>

#include "apps/cli/CliCommands.h"

namespace cadenzo {

std::vector<TCliCommand> KeyCommands();

}  // namespace cadenzo
