/*
 * Implements the patches and columns subcommands and two helpers for other commands. runPatches
 * lists a patch list, looks up one patch name, or hands --import to importBank, which turns a
 * SoundFont or DLS bank into a patch list, optionally regrouped into General MIDI folders, before
 * saving it. runColumns reads a column-set file into slots and prints them, raising any read fault
 * only after listing what was read. TrackPatchName unpacks a track's packed patch value and asks
 * the list for its name.
 */
#include "apps/cli/PatchCommands.h"

#include <ostream>

#include "apps/cadenzo/tracks/TrackControl.h"
#include "apps/cli/CliSupport.h"
#include "core/FileIO.h"
#include "core/FileText.h"
#include "patches/BankImport.h"
#include "patches/PatchList.h"
#include "patches/PatchTree.h"
#include "play/OutputSettings.h"
#include "seq/MidiSeq.h"

namespace cadenzo {
namespace {

// --import BANK OUT [--gm-categories]: the bank as the voice/patch/preset editor imports it.
int importBank(const std::vector<std::string>& args) {
    // --gm-categories counts only as the fourth argument; any other fourth argument fails the
    // check below.
    const bool categories = args.size() == 4 && args[3] == "--gm-categories";
    if (args.size() != 3 && !categories)
        throw TUsageError("--import takes BANK.sf2|BANK.dls OUT.pmp [--gm-categories]");
    const std::string& bank = args[1];
    const std::string& target = args[2];
    if (!BankKindOfFileName(bank))
        throw TUsageError("BANK must be a SoundFont (.sf2) or a DLS collection (.dls), not '" +
                          bank + "'");
    std::optional<TPatchList> list = ImportBankFile(bank);
    // The target is only written by SaveToFile further down, so a bank without presets leaves it
    // untouched.
    if (!list) throw ECadenzoError(bank + " holds no presets; " + target + " is not written");
    if (categories) {
        // The imported list is built into a tree, regrouped into the families, and flattened back
        // into the list that is saved.
        TPatchTree tree(*list);
        tree.GeneralMidiCategories();
        list = tree.List();
    }
    list->SaveToFile(target);
    return 0;
}

int runPatches(const std::vector<std::string>& args, const TMidiEnvironment&, std::ostream& out) {
    if (args.empty()) throw TUsageError("a patch file is needed");
    if (args[0] == "--import") return importBank(args);
    const TPatchList list = LoadPatchListArgument(args[0]);
    if (args.size() == 1) {
        for (const TPatchEntry& entry : list.Entries()) {
            const uint32_t key = entry.Key;
            // Each line has six tab-separated fields; a folder heading (not IsPatch) leaves
            // program, MSB and LSB empty but keeps their tabs so later fields stay in place.
            out << patchkey::Level(key) << '\t' << (patchkey::Drum(key) ? 1 : 0) << '\t';
            if (patchkey::IsPatch(key))
                out << patchkey::Program(key) << '\t' << patchkey::BankMsb(key) << '\t'
                    << patchkey::BankLsb(key);
            else
                out << "\t\t";
            out << '\t' << OneLineText(FileTextToUtf8(entry.Name)) << '\n';
        }
        return 0;
    }
    // Accepts exactly FILE --name PROGRAM MSB LSB, with --drum allowed only as the sixth argument.
    if (args[1] != "--name" || (args.size() != 5 && !(args.size() == 6 && args[5] == "--drum")))
        throw TUsageError("unexpected arguments");
    // Each value may be -1 to 255 and is passed to PatchName unchanged, so both -1 and 255 reach
    // it.
    const int program = numberArgument(args[2], "PROGRAM", -1, 255);
    const int msb = numberArgument(args[3], "MSB", -1, 255);
    const int lsb = numberArgument(args[4], "LSB", -1, 255);
    // A sixth argument can only be --drum here, so the argument count is the drum flag.
    out << OneLineText(FileTextToUtf8(list.PatchName(program, msb, lsb, args.size() == 6))) << '\n';
    return 0;
}

int runColumns(const std::vector<std::string>& args, const TMidiEnvironment&, std::ostream& out) {
    // --default writes the default track controls without reading any file.
    if (args.size() == 2 && args[0] == "--default") {
        WriteFileAtomically(args[1], WriteColumnSet(DefaultTrackControls()));
        return 0;
    }
    expectCount(args, 1);
    TColumnSlots columns;
    std::string problem;
    try {
        // Parse faults are caught so the slots filled before the fault are still printed.
        ReadColumnSet(readInputFile(args[0]), columns);
    } catch (const EColumnSetReadError& e) {
        problem = args[0] + ": " + e.what();
    }
    for (const auto& column : columns) {
        if (!column) {
            // Five empty fields keep a later column's line in step with its slot.
            out << "\t\t\t\t\n";  // an empty slot before a later column number
            continue;
        }
        out << OneLineText(column->Caption) << '\t' << ControlTypeIdentifier(column->ControlType)
            << '\t' << column->ControlIndex << '\t' << DisplayTypeIdentifier(column->DisplayType)
            << '\t' << column->ColumnWidth << '\n';
    }
    // The columns before the fault are listed, as the grid keeps them.
    if (!problem.empty()) throw ECadenzoError(problem);
    return 0;
}

}  // namespace

TPatchList LoadPatchListArgument(const std::string& path) {
    checkInputFile(path);
    TPatchList list;
    list.LoadFromFile(path, {});
    return list;
}

std::string TrackPatchName(const TMidiSeq& seq, const TTrack& track, const TPatchList& list) {
    const uint32_t patch = seq.GetPatch(track);
    // The patch value holds the program in bits 8 to 15, bank MSB in 16 to 23 and LSB in 24 to 31;
    // a program byte of 255 is passed as -1.
    const int program = (patch >> 8) & 0xFF;
    // A default-constructed TDeviceSettings decides: the DrumMask bit of the track's channel, e.g.
    // bit 9 for channel 9; a track without a channel is never drum.
    const bool drum = track.HasChannel() && ((TDeviceSettings().DrumMask >> track.Channel) & 1);
    return OneLineText(FileTextToUtf8(list.PatchName(
        program == 255 ? -1 : program, (patch >> 16) & 0xFF, (patch >> 24) & 0xFF, drum)));
}

std::vector<TCliCommand> PatchCommands() {
    return {
        {"patches",
         "FILE [--name PROGRAM MSB LSB [--drum]] | --import BANK.sf2|BANK.dls OUT.pmp "
         "[--gm-categories]",
         "lists a patch file, one line per entry: level, drum flag, program, bank MSB, bank LSB "
         "(empty for a folder heading; -1: none), name; with --name prints the name the list "
         "gives a patch (PROGRAM, MSB and LSB from 0, -1 or 255 for none; --drum on a drum "
         "channel): the matching entry, else \"? \" and an entry of that program, else \"?\"; "
         "with --import writes the presets of a SoundFont 2 bank or the instruments of a DLS "
         "collection to OUT as the voice/patch/preset editor imports them (voices before drum "
         "kits, by program, bank MSB and LSB), with --gm-categories filed into folders of the "
         "General MIDI families; a bank that cannot be read leaves OUT as it was",
         runPatches},
        {"columns", "FILE | --default OUT",
         "lists a track-grid column-set file (.tcs), one line per column: caption, control "
         "type, control index, display type, width (0: from the content); or writes the "
         "default column set to OUT",
         runColumns},
    };
}

}  // namespace cadenzo
