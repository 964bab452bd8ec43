#include "apps/cli/CliCommands.h"

#include <algorithm>
#include <ostream>

#include "apps/cli/EventRows.h"
#include "core/Errors.h"
#include "core/FileIO.h"
#include "core/MidiFile.h"
#include "xg/XGDescriber.h"

namespace cadenzo {
namespace {

TMidiFile readMidiFile(const std::string& path, const TMidiEnvironment& env) {
    return TMidiFile::Read(ReadWholeFile(path), env);
}

bool wantsHelp(const std::vector<std::string>& args) {
    return std::any_of(args.begin(), args.end(),
                       [](const std::string& a) { return a == "--help" || a == "-h"; });
}

int usageError(const TCliCommand& command, std::ostream& err, const std::string& problem) {
    err << "cadenzo-cli " << command.Name << ": " << problem << "\n"
        << "usage: cadenzo-cli " << command.Name << " " << command.Usage << "\n";
    return 2;
}

int runInfo(const std::vector<std::string>& args, const TMidiEnvironment& env, std::ostream& out,
            std::ostream&) {
    const TMidiFile file = readMidiFile(args.at(0), env);
    out << "Format: " << file.Format << "\n"
        << "Tracks: " << file.Tracks.size() << "\n"
        << "Division: " << file.Division << "\n";
    for (size_t i = 0; i < file.Tracks.size(); ++i)
        out << "Track " << i << ": " << file.Tracks[i]->Count() << " events\n";
    return 0;
}

int runEvents(const std::vector<std::string>& args, const TMidiEnvironment& env,
              std::ostream& out, std::ostream&) {
    const TMidiFile file = readMidiFile(args.at(0), env);
    int only = -1;
    if (args.size() == 3) {
        if (!ParseTrimmed(args[2], only) || only < 0 || only >= static_cast<int>(file.Tracks.size()))
            throw ECadenzoError("No track " + args[2] + " in this file (it has " +
                                std::to_string(file.Tracks.size()) + ")");
    }
    for (size_t track = 0; track < file.Tracks.size(); ++track) {
        if (only >= 0 && static_cast<int>(track) != only) continue;
        for (const TTrackEvent* e : *file.Tracks[track]) {
            out << track << '\t' << e->Time << '\t' << e->ChannelText(env) << '\t'
                << e->Description(env) << '\t' << EventDataText(*e, env) << '\n';
        }
    }
    return 0;
}

int runCopy(const std::vector<std::string>& args, const TMidiEnvironment& env, std::ostream&,
            std::ostream&) {
    const TMidiFile file = readMidiFile(args.at(0), env);
    WriteFileAtomically(args.at(1), file.Write());
    return 0;
}

bool argumentsFit(const TCliCommand& command, const std::vector<std::string>& args,
                  std::string& problem) {
    const std::string name = command.Name;
    if (name == "events") {
        if (args.size() == 1 || (args.size() == 3 && args[1] == "--track")) return true;
        problem = args.empty() ? "a MIDI file is needed" : "unexpected arguments";
        return false;
    }
    const size_t needed = name == "copy" ? 2 : 1;
    if (args.size() == needed) return true;
    problem = args.size() < needed ? "missing arguments" : "too many arguments";
    return false;
}

void printUsage(std::ostream& out) {
    out << "usage: cadenzo-cli COMMAND [ARGUMENTS]\n\ncommands:\n";
    for (const TCliCommand& c : CliCommands())
        out << "  " << c.Name << " " << c.Usage << "\n      " << c.Summary << "\n";
    out << "\n'cadenzo-cli COMMAND --help' describes one command.\n";
}

}  // namespace

const std::vector<TCliCommand>& CliCommands() {
    static const std::vector<TCliCommand> commands = {
        {"info", "FILE", "format, number of track chunks, division and events per chunk", runInfo},
        {"events", "FILE [--track N]",
         "one line per event: track, tick, channel, description, data (tab-separated)", runEvents},
        {"copy", "IN OUT", "reads every chunk of IN and writes them back as OUT", runCopy},
    };
    return commands;
}

int RunCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    if (args.empty() || args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
        printUsage(args.empty() ? err : out);
        return args.empty() ? 2 : 0;
    }
    const auto& commands = CliCommands();
    const auto it = std::find_if(commands.begin(), commands.end(),
                                 [&](const TCliCommand& c) { return args[0] == c.Name; });
    if (it == commands.end()) {
        err << "cadenzo-cli: unknown command '" << args[0] << "'\n";
        printUsage(err);
        return 2;
    }
    const std::vector<std::string> rest(args.begin() + 1, args.end());
    if (wantsHelp(rest)) {
        out << "usage: cadenzo-cli " << it->Name << " " << it->Usage << "\n" << it->Summary << "\n";
        return 0;
    }
    std::string problem;
    if (!argumentsFit(*it, rest, problem)) return usageError(*it, err, problem);

    static const TXGDescriber xgTexts;
    TMidiEnvironment env;
    env.SysExTexts = &xgTexts;
    try {
        return it->Run(rest, env, out, err);
    } catch (const std::exception& e) {
        err << e.what() << "\n";
        return 1;
    }
}

}  // namespace cadenzo
