#pragma once
// The subcommands of cadenzo-cli. Each takes its arguments (after the subcommand's name),
// prints its result to out and returns the exit status; failures are exceptions, which
// RunCli turns into a message on the error stream.

#include <iosfwd>
#include <string>
#include <vector>

namespace cadenzo {

struct TMidiEnvironment;

struct TCliCommand {
    const char* Name;
    const char* Usage;    // arguments, for the usage line
    const char* Summary;  // one line for the command list
    int (*Run)(const std::vector<std::string>& args, const TMidiEnvironment& env,
               std::ostream& out);
};

const std::vector<TCliCommand>& CliCommands();

// Runs a whole command line (argv without the program name).
int RunCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace cadenzo
