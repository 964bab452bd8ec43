// cadenzo-cli: the command-line companion of the sequencer.

#include <iostream>

#include "apps/cli/CliCommands.h"

int main(int argc, char** argv) {
    std::ios::sync_with_stdio(false);
    return cadenzo::RunCli(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr);
}
