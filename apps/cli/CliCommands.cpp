/*
 * Builds the cadenzo-cli command table and dispatches command lines to it. RunCli first strips the
 * display options from the whole line into the environment's display settings. It then finds the
 * command by its first word, answers --help itself and hands the remaining arguments to the
 * command's Run function. The local commands read a file either as raw chunks (info, copy) or
 * through the sequence (events, tracks, save), and kit shows or writes kit files. The other groups
 * come from their own modules and are appended after these; usage errors end with status 2, other
 * exceptions with status 1.
 */
#include "apps/cli/CliCommands.h"

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <optional>
#include <ostream>

#include "apps/cli/CliSupport.h"
#include "apps/cli/ConversionCommands.h"
#include "apps/cli/EditCommand.h"
#include "apps/cli/EventRows.h"
#include "apps/cli/KeyCommands.h"
#include "apps/cli/KitCommands.h"
#include "apps/cli/PatchCommands.h"
#include "apps/cli/PlayCommands.h"
#include "apps/cli/PortCommands.h"
#include "apps/cli/QS300Commands.h"
#include "apps/cli/TimeCommands.h"
#include "apps/cli/XGCommands.h"
#include "core/ControlKinds.h"
#include "core/Errors.h"
#include "core/FileIO.h"
#include "core/FileText.h"
#include "core/MidiFile.h"
#include "kit/Kit.h"
#include "patches/PatchList.h"
#include "seq/MidiSeq.h"
#include "xg/XGDescriber.h"

namespace cadenzo {
namespace {

// Goes through readInputFile, so the path gets the common file check before its bytes are parsed
// as a MIDI file.
TMidiFile readMidiFile(const std::string& path, const TMidiEnvironment& env) {
    return TMidiFile::Read(readInputFile(path), env);
}

// Reports the raw chunk structure, so the counts here are chunks of the file rather than the
// sequence's tracks.
int runInfo(const std::vector<std::string>& args, const TMidiEnvironment& env, std::ostream& out) {
    expectCount(args, 1);
    const TMidiFile file = readMidiFile(args[0], env);
    out << "Format: " << file.Format << "\n"
        << "Tracks: " << file.Tracks.size() << "\n"
        << "Division: " << file.Division << "\n";
    for (size_t i = 0; i < file.Tracks.size(); ++i)
        out << "Track " << i << ": " << file.Tracks[i]->Count() << " events\n";
    return 0;
}

int runEvents(const std::vector<std::string>& args, const TMidiEnvironment& env,
              std::ostream& out) {
    // Accepts FILE alone or exactly FILE --track N; any other shape is a usage error, worded by
    // whether the file name is missing.
    if (args.size() != 1 && !(args.size() == 3 && args[1] == "--track"))
        throw TUsageError(args.empty() ? "a MIDI file is needed" : "unexpected arguments");
    TMidiSeq seq(env);
    loadSequence(seq, args[0]);
    // -1 stands for every track; trackArgument checks N against the loaded track count.
    const int only = args.size() == 3 ? trackArgument(args[2], seq) : -1;
    // As the event list shows them: each end of track right after the last event.
    seq.SetViewMode(vmEventList);
    // Seconds get two decimals, so 1.5 s prints as " 1.50"; the leading blank comes from the
    // format string.
    char seconds[32];
    for (int track = 0; track < seq.TrackCount(); ++track) {
        if (only >= 0 && track != only) continue;
        for (const TTrackEvent* e : seq.Track(track)) {
            std::snprintf(seconds, sizeof seconds, " %1.2f", seq.SecondsAt(e->Time));
            // One tab-separated row per event; description and data pass through OneLineText so
            // each event stays on a single line.
            out << track << '\t' << e->Time << '\t' << seconds << '\t' << seq.PositionText(e->Time)
                << '\t' << e->ChannelText(env) << '\t' << OneLineText(e->Description(env)) << '\t'
                << OneLineText(EventDataText(*e, env)) << '\n';
        }
    }
    return 0;
}

int runTracks(const std::vector<std::string>& args, const TMidiEnvironment& env,
              std::ostream& out) {
    // The same argument rule as events: FILE alone, or exactly FILE --patches PATCHFILE.
    if (args.size() != 1 && !(args.size() == 3 && args[1] == "--patches"))
        throw TUsageError(args.empty() ? "a MIDI file is needed" : "unexpected arguments");
    // The patch list is loaded before the song, so a bad patch file fails first; without --patches
    // the name column is left out.
    const std::optional<TPatchList> patches =
        args.size() == 3 ? std::optional(LoadPatchListArgument(args[2])) : std::nullopt;
    TMidiSeq seq(env);
    loadSequence(seq, args[0]);
    for (int i = 0; i < seq.TrackCount(); ++i) {
        const TTrack& t = seq.Track(i);
        // A track without a channel gets an empty channel column, and one without notes an empty
        // first-note column, so every row keeps the same columns.
        out << i << '\t' << seq.TrackDisplayName(i) << '\t' << TrackTypeName(t.TrackType) << '\t'
            << t.Port << '\t' << (t.HasChannel() ? env.Display.ChannelText(t.Channel) : "") << '\t'
            << t.Count() << '\t'
            << (t.HasNotes() ? std::to_string(t.FirstNoteTime()) : std::string());
        if (patches) out << '\t' << TrackPatchName(seq, t, *patches);
        out << '\n';
    }
    return 0;
}

// What was left out goes to stderr, apart from anything a command prints.
void recoverSequence(TMidiSeq& seq, const std::string& path) {
    // RecoverFile is given only the path, so the common file check runs first.
    checkInputFile(path);
    std::vector<TDroppedPart> dropped;
    // A false return ends the command with the reader's text; otherwise dropped holds what was
    // left out.
    if (!seq.RecoverFile(path, dropped)) throw ECadenzoError(seq.LastLoadError);
    for (const TDroppedPart& part : dropped)
        std::cerr << DroppedPartText(part) << '\n';
}

int runSave(const std::vector<std::string>& arguments, const TMidiEnvironment& env, std::ostream&) {
    std::vector<std::string> args = arguments;
    // TakeSwitch removes --recover from wherever it stands, so IN and OUT are counted without it.
    const bool recover = TakeSwitch(args, "--recover");
    expectCount(args, 2);
    TMidiSeq seq(env);
    if (recover)
        recoverSequence(seq, args[0]);
    else
        loadSequence(seq, args[0]);
    // SaveFile writes the loaded sequence, so OUT reflects how the sequencer reads IN rather than
    // IN's bytes.
    seq.SaveFile(args[1]);
    return 0;
}

int runCopy(const std::vector<std::string>& args, const TMidiEnvironment& env, std::ostream&) {
    expectCount(args, 2);
    // Unlike save, the chunks are written back as read, without building a sequence.
    const TMidiFile file = readMidiFile(args[0], env);
    WriteFileAtomically(args[1], file.Write());
    return 0;
}

// An unknown kit type still prints, as "Unknown", instead of failing.
const char* kitTypeName(int type) {
    switch (type) {
        case ktNotes:
            return "Notes";
        case ktDrums:
            return "Drums";
        case ktControls:
            return "Controls";
        default:
            return "Unknown";
    }
}

std::string valueName(const TKit& kit, int value, const TDisplaySettings& display) {
    // A controls kit names its value as a controller kind; a drums kit uses GMDrumName when it has
    // a name for the value, and otherwise falls back, like a notes kit, to the note name in the
    // current display settings.
    if (kit.Type == ktControls) return ControlKindName(value);
    if (kit.Type == ktDrums)
        if (const char* name = GMDrumName(value)) return name;
    return display.NoteName(value);
}

std::string colourText(uint32_t colour) {
    char buffer[16];
    // For example 0x00FF8000 prints as $00FF8000: eight uppercase hex digits after a dollar sign.
    std::snprintf(buffer, sizeof buffer, "$%08X", colour);
    return buffer;
}

int runKit(const std::vector<std::string>& args, const TMidiEnvironment& env, std::ostream& out) {
    // --import-ins is checked first and gets the whole argument list, its own flag included.
    if (!args.empty() && args[0] == "--import-ins") return RunKitImportIns(args, env, out);
    // --default writes a fresh kit of the named type to OUT instead of reading one.
    if (!args.empty() && args[0] == "--default") {
        expectCount(args, 3);
        TKit kit;
        if (args[1] == "notes")
            kit = TKit::DefaultNoteKit(env.Display);
        else if (args[1] == "drums")
            kit = TKit::DefaultDrumKit();
        else if (args[1] == "controls")
            kit = TKit::DefaultControlKit();
        else
            throw TUsageError("the kit type is notes, drums or controls");
        WriteFileAtomically(args[2], kit.Save());
        return 0;
    }
    expectCount(args, 1);
    TKit kit;
    // readInputFile refuses an empty file before Load sees it.
    kit.Load(readInputFile(args[0]));
    out << "Type: " << kitTypeName(kit.Type) << "\n"
        << "Flags: " << int{kit.Flags} << "\n";
    for (int row = 0; row < kit.RowCount(); ++row) {
        const TKitRow r = kit.Row(row);
        out << row << '\t' << r.Value << '\t' << valueName(kit, r.Value, env.Display) << '\t'
            << OneLineText(FileTextToUtf8(r.Name)) << '\t' << ChangeTypeName(r.ChangeType) << '\t'
            << r.Default << '\t' << int{r.Flags} << '\t' << colourText(r.Background) << '\t'
            << colourText(r.TextColour) << '\n';
    }
    return 0;
}

// --- display options --------------------------------------------------------------------

int displayKindOf(const std::string& name) {
    // The position of a name is used as the index into ValueStyles, so this order must match that
    // array's kinds; -1 marks an unknown name.
    static const char* const names[6] = {"other", "channel", "program", "bank", "control", "note"};
    for (int i = 0; i < 6; ++i)
        if (name == names[i]) return i;
    return -1;
}

int valueStyleOf(const std::string& name) {
    // Returns the style constant, or -1 for a name that is none of the three.
    if (name == "decimal") return vsDecimal;
    if (name == "plus-one") return vsDecimalPlusOne;
    if (name == "hex") return vsHexadecimal;
    return -1;
}

// Takes the display options out of args into the settings.
void takeDisplayOptions(std::vector<std::string>& args, TDisplaySettings& display) {
    // Arguments that are not display options are kept in their order; every option is removed
    // wherever it stands, even after the command name.
    std::vector<std::string> rest;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // value() advances i past the option's argument, so the loop does not see that argument
        // again; at the end of the line it throws instead.
        auto value = [&]() -> const std::string& {
            if (i + 1 >= args.size()) throw TUsageError(a + " needs a value");
            return args[++i];
        };
        if (a == "--ticks") {
            display.PositionFormat = pfTicks;
        } else if (a == "--from-one") {
            display.CountFromZero = false;
        } else if (a == "--flats") {
            display.NoteFlats = true;
        } else if (a == "--octave") {
            int octave = 0;
            // ParseDecimal takes a sign but no blanks, so "--octave -1" gives -1 while "--octave
            // 10" fails the range.
            if (!ParseDecimal(value(), octave) || octave < -9 || octave > 9)
                throw TUsageError("--octave takes a whole number from -9 to 9");
            display.NoteOctaveOffset = octave;
        } else if (a == "--value-style") {
            const std::string& setting = value();
            // For example "note=hex" splits into kind note (5) and style hex; without '=' the
            // whole text is tried as the kind and the style stays -1, so the option fails.
            const size_t equals = setting.find('=');
            const int kind = displayKindOf(setting.substr(0, equals));
            const int style =
                equals == std::string::npos ? -1 : valueStyleOf(setting.substr(equals + 1));
            if (kind < 0 || style < 0)
                throw TUsageError(
                    "--value-style takes KIND=STYLE, KIND one of other, channel, "
                    "program, bank, control, note and STYLE one of decimal, "
                    "plus-one, hex");
            // kind is 0-5 here, so the index stays within the six names above.
            display.ValueStyles[static_cast<size_t>(kind)] = static_cast<uint8_t>(style);
        } else {
            rest.push_back(a);
        }
    }
    args = std::move(rest);
}

// Lists every command from CliCommands with its usage and summary, so added command groups show up
// without changes here.
void printUsage(std::ostream& out) {
    out << "usage: cadenzo-cli [DISPLAY OPTIONS] COMMAND [ARGUMENTS]\n\ncommands:\n";
    for (const TCliCommand& c : CliCommands())
        out << "  " << c.Name << " " << c.Usage << "\n      " << c.Summary << "\n";
    out << "\ndisplay options (anywhere on the line):\n"
           "  --ticks               positions as ticks instead of measure.beat.tick\n"
           "  --from-one            count positions from one\n"
           "  --flats               note names with flats\n"
           "  --octave N            the octave number of note 0 (-9 to 9; default 0: note 60 is "
           "C5)\n"
           "  --value-style KIND=STYLE\n"
           "                        KIND: other, channel, program, bank, control, note\n"
           "                        STYLE: decimal, plus-one, hex\n"
           "\n'cadenzo-cli COMMAND --help' describes one command.\n";
}

}  // namespace

const std::vector<TCliCommand>& CliCommands() {
    // Built once, on the first call, from a lambda; the returned reference stays valid for the
    // rest of the run.
    static const std::vector<TCliCommand> commands = [] {
        std::vector<TCliCommand> all = {
            {"info", "FILE", "format, number of track chunks, division and events per chunk",
             runInfo},
            {"events", "FILE [--track N]",
             "one line per event: track, tick, seconds, position, channel, description, data "
             "(tab-separated; track 0 is the conductor)",
             runEvents},
            {"tracks", "FILE [--patches PATCHFILE]",
             "one line per track: index, name, type, port, channel, events, first-note tick "
             "and, with --patches, the name the patch file gives the track's patch",
             runTracks},
            {"save", "[--recover] IN OUT",
             "loads IN as the sequencer does and saves it as OUT; with --recover a damaged IN "
             "keeps every complete event before the damage in each track, and what was left "
             "out (track, byte offset, reason) is listed on stderr",
             runSave},
            {"copy", "IN OUT", "reads every chunk of IN and writes them back as OUT", runCopy},
            {"kit",
             "FILE | --default notes|drums|controls OUT | --import-ins FILE.ins [SECTION "
             "OUT.nkt|dkt]",
             "shows a kit file's type, flags and rows (index, value, value name, name, change "
             "type, "
             "default, flags, colours), or writes a default kit; --import-ins lists the "
             "note-name sections of an instrument-definition file, or writes one as a note or "
             "drum kit (the type from OUT's extension)",
             runKit},
        };
        // Groups are appended after the local commands in this order, which is also the order of
        // the usage list; RunCli's find_if takes the first command of a given name.
        for (const auto& group :
             {ConversionCommands(), TimeCommands(), EditCommands(), PortCommands(), PlayCommands(),
              KeyCommands(), XGCommands(), QS300Commands(), PatchCommands()})
            all.insert(all.end(), group.begin(), group.end());
        return all;
    }();
    return commands;
}

int RunCli(const std::vector<std::string>& commandLine, std::ostream& out, std::ostream& err) {
    std::vector<std::string> args = commandLine;
    // Static so the pointer stored in env stays valid; one describer serves every call.
    static const TXGDescriber xgTexts;
    TMidiEnvironment env;
    env.SysExTexts = &xgTexts;
    try {
        // Display options come off the line before the command is looked up, so they may stand
        // before or after the command name; a bad value ends with status 2.
        takeDisplayOptions(args, env.Display);
    } catch (const TUsageError& e) {
        err << "cadenzo-cli: " << e.what() << "\n";
        return 2;
    }
    // With no command, the usage goes to the error stream with status 2; an explicit help request
    // prints it to out with status 0.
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
    // Everything after the command name, minus the display options already taken, is the command's
    // argument list.
    const std::vector<std::string> rest(args.begin() + 1, args.end());
    // --help or -h anywhere among the arguments prints only this command's usage and runs nothing.
    if (std::any_of(rest.begin(), rest.end(),
                    [](const std::string& a) { return a == "--help" || a == "-h"; })) {
        out << "usage: cadenzo-cli " << it->Name << " " << it->Usage << "\n" << it->Summary << "\n";
        return 0;
    }
    try {
        return it->Run(rest, env, out);
    } catch (const TUsageError& e) {
        err << "cadenzo-cli " << it->Name << ": " << e.what() << "\n"
            << "usage: cadenzo-cli " << it->Name << " " << it->Usage << "\n";
        return 2;
    } catch (const std::exception& e) {
        err << e.what() << "\n";
        return 1;
    }
}

}  // namespace cadenzo
