/*
 * Provides the three format-changing commands, each loading IN through the sequence and writing
 * OUT. export0 writes the sequence's format-0 export bytes directly, while convert0 and convert1
 * convert the loaded song itself and save it through SaveFile.
 */
#include "apps/cli/ConversionCommands.h"

#include "apps/cli/CliSupport.h"
#include "core/Errors.h"
#include "core/FileIO.h"
#include "seq/MidiSeq.h"

namespace cadenzo {
namespace {

int runExport0(const std::vector<std::string>& args, const TMidiEnvironment& env, std::ostream&) {
    expectCount(args, 2);
    TMidiSeq seq(env);
    loadSequence(seq, args[0]);
    // The export bytes are written as given; the loaded sequence itself is not converted.
    WriteFileAtomically(args[1], seq.ExportFormat0());
    return 0;
}

int runConvert0(const std::vector<std::string>& args, const TMidiEnvironment& env, std::ostream&) {
    expectCount(args, 2);
    TMidiSeq seq(env);
    loadSequence(seq, args[0]);
    seq.ConvertToFormat0();
    seq.SaveFile(args[1]);
    return 0;
}

int runConvert1(const std::vector<std::string>& args, const TMidiEnvironment& env, std::ostream&) {
    expectCount(args, 2);
    TMidiSeq seq(env);
    loadSequence(seq, args[0]);
    // Only a format-0 song can be split, so any other format is refused before converting.
    if (seq.Format != 0) throw ECadenzoError("The song is already format 1");
    seq.ConvertToFormat1();
    seq.SaveFile(args[1]);
    return 0;
}

}  // namespace

std::vector<TCliCommand> ConversionCommands() {
    return {
        {"export0", "IN OUT",
         "writes the format-1 song IN as the format-0 file OUT, all tracks merged into one",
         runExport0},
        {"convert0", "IN OUT",
         "loads IN, merges all its tracks into one and saves the format-0 song as OUT",
         runConvert0},
        {"convert1", "IN OUT",
         "loads the format-0 song IN, splits its track by port and channel and saves the "
         "format-1 song as OUT",
         runConvert1},
    };
}

}  // namespace cadenzo
