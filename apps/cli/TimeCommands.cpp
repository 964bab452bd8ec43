/*
 * Runs the division, repair and timesig commands. Each one checks its arguments, loads IN into a
 * TMidiSeq, makes one change through the sequence and saves OUT. Every number is checked before IN
 * is read, so a bad argument stops the command without loading the song.
 */
#include "apps/cli/TimeCommands.h"

#include <ostream>

#include "apps/cli/CliSupport.h"
#include "core/Errors.h"
#include "core/ValueDisplay.h"
#include "seq/MidiSeq.h"

namespace cadenzo {
namespace {

int runDivision(const std::vector<std::string>& args, const TMidiEnvironment& env, std::ostream&) {
    expectCount(args, 3);
    // D must lie from 24 to 32767 and is checked before the song is loaded.
    const int division = numberArgument(args[2], "the division D", 24, 32767);
    TMidiSeq seq(env);
    loadSequence(seq, args[0]);
    seq.SetDivision(division);
    seq.SaveFile(args[1]);
    return 0;
}

int runRepair(const std::vector<std::string>& args, const TMidiEnvironment& env,
              std::ostream& out) {
    expectCount(args, 2);
    TMidiSeq seq(env);
    loadSequence(seq, args[0]);
    // RepairTimeSignatures reports whether it changed anything. Measures that are still short are
    // reported afterwards from the metronome track, and OUT is saved in either case.
    out << (seq.RepairTimeSignatures() ? "Time signatures repaired\n" : "Nothing to repair\n");
    if (seq.MetroTrack().HasIncompleteMeasures())
        out << "Some measures stay short: no time signature fits them\n";
    seq.SaveFile(args[1]);
    return 0;
}

int runTimeSignature(const std::vector<std::string>& args, const TMidiEnvironment& env,
                     std::ostream&) {
    expectCount(args, 5);
    // LAST's lower bound is FIRST, so FIRST 8 with LAST 4 is refused.
    constexpr int lastMeasure = 1000000;
    const int first = numberArgument(args[2], "FIRST (a measure counted from 0)", 0, lastMeasure);
    const int last = numberArgument(args[3], "LAST (a measure counted from 0, not before FIRST)",
                                    first, lastMeasure);
    const std::string& fraction = args[4];
    const size_t slash = fraction.find('/');
    const std::string badFraction =
        "the time signature must be N/D with N from 1 to 255 and D one of 1, 2, 4, 8, 16, 32, "
        "64, 128, not '" +
        fraction + "'";
    int numerator = 0, denominator = 0;
    // "6/8" passes, while "0/4", "256/4", "3/0" and "3/12" fail. The test d & (d - 1) is zero only
    // for a power of two; for 12 it is 12 & 11 = 8. Together with 1 to 128, this leaves exactly 1,
    // 2, 4, 8, 16, 32, 64 and 128.
    if (slash == std::string::npos || !ParseDecimal(fraction.substr(0, slash), numerator) ||
        !ParseDecimal(fraction.substr(slash + 1), denominator) || numerator < 1 ||
        numerator > 255 || denominator < 1 || denominator > 128 ||
        (denominator & (denominator - 1)) != 0)
        throw TUsageError(badFraction);
    TMidiSeq seq(env);
    loadSequence(seq, args[0]);
    seq.SetTimeSignature(first, last, numerator, denominator);
    // SetTimeSignature returns nothing, so an undo step is taken as the sign that the song
    // changed. With none, the measures are reported as lying past the last tick.
    if (seq.UndoCount() == 0)
        throw ECadenzoError("Measures " + args[2] + " to " + args[3] +
                            " lie beyond the last tick a song can hold");
    seq.SaveFile(args[1]);
    return 0;
}

}  // namespace

std::vector<TCliCommand> TimeCommands() {
    return {
        {"division", "IN OUT D",
         "loads IN, rescales every event to D ticks per quarter note (24 to 32767) and saves OUT",
         runDivision},
        {"repair", "IN OUT",
         "loads IN, gives every measure cut short by a time signature a signature of its own "
         "length where one fits, and saves OUT",
         runRepair},
        {"timesig", "IN OUT FIRST LAST N/D",
         "loads IN, sets measures FIRST to LAST (counted from 0) to N/D, keeping the meter after "
         "them and the measure numbers of later signatures, and saves OUT",
         runTimeSignature},
    };
}

}  // namespace cadenzo
