/*
 * Lists, edits and sends the XG parameters of one port, and lists a port's system exclusive. runXG
 * strips the output options and --port, then collects --send and --set arguments. loadSetup feeds
 * a TXGMemory, set up with the port's capabilities, from either a .syx file's messages or the
 * song's initial system exclusive for that port. The memory then lists the parameters that differ
 * from their defaults, takes edits that FlushXG writes back into the song, or turns into messages
 * sent through a real-time TPlaySession. An edit is looked up through blockArgument and
 * paramArgument and checked against the memory before EditValue.
 */
#include "apps/cli/XGCommands.h"

#include <algorithm>
#include <cctype>
#include <iostream>
#include <memory>
#include <ostream>

#include "apps/cli/CliSupport.h"
#include "apps/cli/PortCommands.h"
#include "core/Errors.h"
#include "core/FileText.h"
#include "core/TrackEvent.h"
#include "core/ValueDisplay.h"
#include "play/MidiOutputs.h"
#include "seq/MidiSeq.h"
#include "seq/PlaySession.h"
#include "seq/Transport.h"
#include "seq/XGSong.h"
#include "xg/SysExFile.h"
#include "xg/XGMemory.h"

namespace cadenzo {
namespace {

// Compares without regard to case; both lengths must match because std::equal gets both ends. Each
// char is cast to unsigned char before tolower.
bool sameText(const std::string& a, const std::string& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) ==
               std::tolower(static_cast<unsigned char>(y));
    });
}

// What the port's settings say its module has; the defaults for a port that does not exist.
TXGCapabilities portCapabilities(const TCliOutputOptions& options, int port) {
    // The outputs are started only to read the port's settings; a port that does not exist gives
    // default capabilities.
    TMidiOutputs outputs;
    StartOutputs(outputs, options.Devices, options.SettingsPath);
    if (!outputs.PortExists(port)) return {};
    return XGCapabilitiesOf(outputs.Port(port).Settings);
}

// "1", or for a drum setup "1:36" (setup from 1, note number).
std::string instanceText(const TXGParamRef& at) {
    // The instance is held counted from 0 and printed from 1; for example, instance 0 of a drum
    // setup at note 36 prints "1:36".
    std::string text = std::to_string(at.Instance + 1);
    if (at.Block == xtdrumsetup) text += ":" + std::to_string(at.Note);
    return text;
}

TXGParamTables blockArgument(const std::string& text) {
    std::string names;
    // Every block from xtsystem up to but not including xtunknown is tried, and their names are
    // collected for the error text.
    for (int b = xtsystem; b < xtunknown; ++b) {
        const auto block = static_cast<TXGParamTables>(b);
        if (sameText(text, XGBlock(block).Name)) return block;
        names += std::string(names.empty() ? "" : ", ") + XGBlock(block).Name;
    }
    throw ECadenzoError("Unknown XG block '" + text + "' (blocks: " + names + ")");
}

TXGParamRef paramArgument(const TXGMemory& xg, TXGParamTables block, const std::string& instance,
                          const std::string& name) {
    TXGParamRef at{block, 0, 0, 0};
    std::string setup = instance;
    const size_t colon = instance.find(':');
    // A drum setup must be written SETUP:NOTE; for example, "2:36" gives setup 2 and note 36, and
    // the note is checked against the drum note range. For any other block the whole text is the
    // instance number.
    if (block == xtdrumsetup) {
        if (colon == std::string::npos)
            throw ECadenzoError("A drum setup is given as SETUP:NOTE, for example 1:36");
        setup = instance.substr(0, colon);
        at.Note = numberArgument(instance.substr(colon + 1), "the drum note", XGFirstDrumNote,
                                 XGLastDrumNote);
    }
    const int count = std::max(1, xg.InstanceCount(block));
    // A block for which the port's settings give no instances is refused before the instance
    // number is read.
    if (xg.InstanceCount(block) == 0)
        throw ECadenzoError(std::string("The port has no ") + XGBlock(block).Name +
                            " (see its XG settings)");
    at.Instance = numberArgument(setup, std::string("the ") + XGBlock(block).Name, 1, count) - 1;
    const XGBlockInfo& info = XGBlock(block);
    // The name as the listing prints it (an effect parameter by its type's name or its table
    // name), in any case; a parameter the current effect type does not have takes no value.
    for (int p = info.First; p <= info.Last;) {
        const XGParamInfo& param = info.Params[p - info.First];
        at.Position = p;
        if (*param.Name && (sameText(name, param.Name) || sameText(name, xg.ParamName(at)))) {
            int low = 0, high = 0;
            if (xg.ValueRange(at, low, high)) return at;
        }
        p += XGKindSize(param.Kind);
    }
    throw ECadenzoError(std::string(XGBlock(block).Name) + " has no parameter '" + name + "'");
}

bool isSysExFile(const std::string& path) {
    // Only the last four characters decide, in any case; a path that is just ".syx" does not
    // count.
    return path.size() > 4 && sameText(path.substr(path.size() - 4), ".syx");
}

// Tells of the bulk dumps that were skipped (on the error stream: the listing stays a list).
void reportSkipped(const TXGReadReport& report, const std::vector<const TSysExEvent*>& messages,
                   const TMidiEnvironment& env) {
    // BadChecksums holds indexes into messages, printed from 1.
    for (size_t index : report.BadChecksums)
        std::cerr << "Skipped message " << index + 1 << " ("
                  << OneLineText(messages[index]->Description(env)) << "): its checksum is wrong\n";
}

// The XG set-up of a song or a ".syx" file into the memory.
void loadSetup(const std::string& path, TMidiSeq& seq, TXGMemory& xg, const TMidiEnvironment& env) {
    std::vector<const TSysExEvent*> messages;
    // fromFile owns the messages read from a .syx file. It must live until xg.Load has run,
    // because Load gets only the raw pointers in messages.
    std::vector<std::unique_ptr<TSysExEvent>> fromFile;
    if (isSysExFile(path)) {
        fromFile = ReadSysExFile(path);
        for (const auto& message : fromFile)
            messages.push_back(message.get());
    } else {
        loadSequence(seq, path);
        // Port 0 is always accepted; any other port past the song's last is refused with the valid
        // range.
        if (xg.Port() >= seq.PortCount() && xg.Port() > 0)
            throw ECadenzoError("No port " + std::to_string(xg.Port()) +
                                " in this song (ports 0 to " + std::to_string(seq.PortCount() - 1) +
                                ")");
        messages = InitialSysExMessages(seq, xg.Port());
    }
    reportSkipped(xg.Load(messages), messages, env);
}

// --send: the set-up to the port as "Send XG Set-up" sends it, paced by the port's delays.
int sendSetup(TCliOutputOptions options, int port, const std::string& path,
              const TMidiEnvironment& env, std::ostream& out) {
    // A capture file alone: send only into it.
    if (!options.Devices.CaptureFile.empty()) {
        // These changes are made on a copy of the options, so that with a capture file the set-up
        // goes into that file alone.
        options.Devices.Synthesizer = false;
        options.Devices.SystemPorts = false;
    }
    TPlaySession session(TSessionClock::RealTime,
                         TPlaySession::SystemPorts(options.Devices, options.SettingsPath), nullptr,
                         env);
    TMidiOutputs& outputs = session.Outputs();
    if (outputs.PortCount() == 0) throw ECadenzoError("There is no output port to send to");
    // The port given is mapped through PortOfEvent to the output port that receives it. That
    // port's settings then set the memory's capabilities.
    const int target = outputs.PortOfEvent(port);
    TXGMemory xg;
    xg.SetPort(port, XGCapabilitiesOf(outputs.Port(target).Settings));
    loadSetup(path, session.Seq(), xg, env);
    const std::vector<std::vector<uint8_t>> messages = XGSetupMessages(xg);
    // A refused send is reported with the outputs' last error text.
    if (!session.Transport().SendSetup(target, messages))
        throw ECadenzoError(outputs.ErrorText(outputs.LastError()));
    // The session is pumped until every output queue has drained, so the command does not return
    // while paced messages are still waiting.
    while (!outputs.QueuesEmpty())
        session.PumpWaiting(20);
    // The first message is counted as XG System On and the rest as parameter changes.
    out << "Sent XG System On and " << messages.size() - 1 << " parameter changes to "
        << outputs.PortDisplayName(target) << "\n";
    return 0;
}

int runXG(const std::vector<std::string>& arguments, const TMidiEnvironment& env,
          std::ostream& out) {
    std::vector<std::string> args = arguments;
    const TCliOutputOptions options = TakeOutputOptions(args);
    const int port = TakePortOption(args);
    struct TChange {
        std::string Block, Instance, Name, Value;
    };
    std::vector<TChange> changes;
    std::vector<std::string> files;
    bool send = false;
    // --set takes the next four arguments. The test i + 4 >= size makes sure all four exist; for
    // example, --set at index 0 needs at least 5 arguments.
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--send") {
            send = true;
        } else if (args[i] == "--set") {
            if (i + 4 >= args.size()) throw TUsageError("--set needs BLOCK INSTANCE NAME VALUE");
            changes.push_back({args[i + 1], args[i + 2], args[i + 3], args[i + 4]});
            i += 4;
        } else if (args[i].rfind("--", 0) == 0) {
            throw TUsageError("unknown option " + args[i]);
        } else {
            files.push_back(args[i]);
        }
    }
    if (files.empty() || files.size() > 2) throw TUsageError("give FILE, or IN and OUT");
    if (files.size() == 1 && !changes.empty()) throw TUsageError("--set needs IN and OUT");
    if (send && files.size() != 1) throw TUsageError("--send takes one FILE");
    // --send returns here with its own capabilities from the session's outputs, so
    // portCapabilities is not used for it.
    if (send) return sendSetup(options, port, files[0], env, out);
    // Edits must go into a song, since only a song can be written back with FlushXG and saved.
    if (files.size() == 2 && isSysExFile(files[0]))
        throw TUsageError("--set edits a song: IN is a MIDI file");

    TMidiSeq seq(env);
    TXGMemory xg;
    xg.SetPort(port, portCapabilities(options, port));
    loadSetup(files[0], seq, xg, env);

    if (files.size() == 1) {
        // With one file, only the parameters the memory reports as changed are printed.
        for (const TXGParamRef& at : xg.ChangedParameters())
            out << XGBlock(at.Block).Name << '\t' << instanceText(at) << '\t' << xg.ParamName(at)
                << '\t' << xg.ValueText(at, env.Display) << '\n';
        return 0;
    }
    for (const TChange& change : changes) {
        const TXGParamRef at =
            paramArgument(xg, blockArgument(change.Block), change.Instance, change.Name);
        // ValueRange only fills the bounds for the error text; IsValidValue decides whether the
        // value is accepted.
        int value = 0, low = 0, high = 0;
        xg.ValueRange(at, low, high);
        if (!ParseDecimal(change.Value, value) || !xg.IsValidValue(at, value))
            throw ECadenzoError("'" + change.Value + "' is not a value of " + xg.ParamName(at) +
                                " (" + std::to_string(low) + " to " + std::to_string(high) +
                                (XGParam(at.Block, at.Position)->Kind == xkEffectType
                                     ? ", one of the effect's types as MSB*128+LSB"
                                     : "") +
                                ")");
        // Changes are applied in the order given, so a later --set of the same parameter wins.
        xg.EditValue(at, value);
    }
    // As leaving an editor does.
    FlushXG(seq, xg);
    // OUT is written only after every --set has passed its checks.
    seq.SaveFile(files[1]);
    return 0;
}

int runSysEx(const std::vector<std::string>& arguments, const TMidiEnvironment& env,
             std::ostream& out) {
    std::vector<std::string> args = arguments;
    const int port = TakePortOption(args);
    const bool all = TakeSwitch(args, "--all");
    expectCount(args, 1);
    TMidiSeq seq(env);
    loadSequence(seq, args[0]);
    // Port 0 is always accepted; any other port past the song's last is refused with the valid
    // range.
    if (port >= seq.PortCount() && port > 0)
        throw ECadenzoError("No port " + std::to_string(port) + " in this song (ports 0 to " +
                            std::to_string(seq.PortCount() - 1) + ")");
    const TSysExTrack& track = seq.SysExTrackOfPort(port);
    // Without --all, events later than the track's EarliestNoteTime are skipped, leaving the
    // messages up to the port's first note. Each line prints SysExLength + 1 as the length in
    // bytes.
    for (const TTrackEvent* e : track) {
        if (!all && e->Time > track.EarliestNoteTime) continue;
        const auto& sysex = static_cast<const TSysExEvent&>(*e);
        out << e->Time << '\t' << OneLineText(e->Description(env)) << '\t' << sysex.SysExLength + 1
            << '\n';
    }
    return 0;
}

}  // namespace

std::vector<TCliCommand> XGCommands() {
    return {
        {"xg",
         "FILE [--send [--capture FILE]] | IN OUT [--set BLOCK INSTANCE NAME VALUE]... "
         "[--port N] [--settings FILE]",
         "FILE (a song, or a .syx file of parameter changes and bulk dumps): every XG parameter "
         "of the port (default 0) whose value differs from its default, one tab-separated line "
         "each: block, instance (from 1; drum setups SETUP:NOTE), parameter, value; a bulk dump "
         "whose checksum is wrong is skipped and named on the error stream; --send: sends XG "
         "System On, waits the port's reset delay and sends those parameters, paced by the "
         "port's delays (--capture alone: into the capture file only); IN OUT: applies each --set "
         "(VALUE the stored value, a whole number; "
         "an effect type as MSB*128+LSB) as the XG editors do, writes the memory back into the "
         "song as leaving an editor does and saves OUT. The port's XG settings (parts, A/D "
         "parts, drum setups, insertion effects, extensions) come from --settings FILE, else "
         "midioutputs.ini in the program's folder",
         runXG},
        {"sysex", "FILE [--port N] [--all]",
         "the port's system exclusive as the SysEx page lists it, one tab-separated line each: "
         "tick, description, length in bytes; only the messages up to the port's first note "
         "unless --all",
         runSysEx},
    };
}

}  // namespace cadenzo
