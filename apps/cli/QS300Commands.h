#pragma once
// cadenzo-cli qs300: a port's QS300 user voices as the song holds them: listing, editing as the
// voice editor does, and saving them to a voice library.

#include <vector>

#include "apps/cli/CliCommands.h"

namespace cadenzo {

std::vector<TCliCommand> QS300Commands();

}  // namespace cadenzo
