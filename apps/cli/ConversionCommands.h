#pragma once
// The subcommands of cadenzo-cli that change a song's file format through the sequence:
// export0, convert0 and convert1.

#include <vector>

#include "apps/cli/CliCommands.h"

namespace cadenzo {

std::vector<TCliCommand> ConversionCommands();

}  // namespace cadenzo
