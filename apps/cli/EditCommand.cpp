/*
 * Implements the edit command: it loads IN into a sequence, applies the operations named on the
 * line strictly in order, prints the undo history newest first and saves OUT. TOperationReader
 * walks the arguments from the third one on. applyOperation takes each operation's name and pulls
 * exactly the arguments and options it needs, so the next unread argument must be another
 * operation. One in-memory clipboard lasts the whole run, so --copy-measures can feed a later
 * --paste-measures, and each argument is checked against the song as earlier operations left it.
 */
#include "apps/cli/EditCommand.h"

#include <ostream>

#include "apps/cli/CliSupport.h"
#include "core/ControlKinds.h"
#include "core/Errors.h"
#include "core/FileIO.h"
#include "platform/Clipboard.h"
#include "seq/ClipboardFormats.h"
#include "seq/MidiSeq.h"

namespace cadenzo {
namespace {

// Upper bound for measure numbers and removal counts before measures are compared with the song's
// length.
constexpr int kMaxMeasure = 1000000;

// Reads the operations of the command line one argument at a time.
class TOperationReader {
public:
    // Holds a reference to the argument vector, which must outlive the reader; first is the index
    // of the first operation.
    TOperationReader(const std::vector<std::string>& args, size_t first)
        : args_(args), next_(first) {}

    bool AtEnd() const { return next_ >= args_.size(); }
    // Consumes one argument; at the end of the line it throws a usage error naming what the
    // operation still needed.
    const std::string& Next(const std::string& operation, const char* what) {
        if (AtEnd()) throw TUsageError(operation + " needs " + what);
        return args_[next_++];
    }
    // The next argument if it is the given option.
    bool Option(const char* name) {
        // Consumes the argument only if it matches, so an operation's optional flags may come in
        // any order and end at the first other word.
        if (AtEnd() || args_[next_] != name) return false;
        ++next_;
        return true;
    }

private:
    const std::vector<std::string>& args_;
    size_t next_;
};

// A measure of the song (counted from 0): at most the measure after the last event.
int measureArgument(const TMidiSeq& seq, const std::string& text, const std::string& operation) {
    const int measure = numberArgument(text, operation + ": the measure", 0, kMaxMeasure);
    // One past the measure holding the song's end is allowed, so an operation can start right
    // after the last event; an end in measure 7 allows 0 to 8.
    const int last = seq.MetroTrack().MeasureOf(seq.EndOfSong()) + 1;
    if (measure > last)
        throw TUsageError(operation + ": measure " + text +
                          " lies beyond the song (its last measure is " + std::to_string(last) +
                          ")");
    return measure;
}

int trackOf(const TMidiSeq& seq, const std::string& text, const std::string& operation) {
    // Tracks range over the sequence as it stands now, 0 being the conductor.
    return numberArgument(text, operation + ": the track", 0, seq.TrackCount() - 1);
}

int channelOf(const TMidiEnvironment& env, const std::string& text, const std::string& operation) {
    // The channel is read the way the display settings write channels, and the error quotes
    // ChannelText for 0 and 15 so it names the range in that same style.
    const int channel = env.Display.ParseValue(dkChannel, text);
    if (channel < 0 || channel > 15)
        throw TUsageError(operation + ": the channel must be " + env.Display.ChannelText(0) +
                          " to " + env.Display.ChannelText(15) + ", not '" + text + "'");
    return channel;
}

// "N/D" with D a power of two from 1 to 128; the denominator comes back as its exponent.
void signatureOf(const std::string& text, int& numerator, int& power) {
    const size_t slash = text.find('/');
    int denominator = 0;
    if (slash == std::string::npos || !ParseDecimal(text.substr(0, slash), numerator) ||
        !ParseDecimal(text.substr(slash + 1), denominator) || numerator < 1 || numerator > 255)
        throw TUsageError("--insert-measures: the time signature must read N/D, not '" + text +
                          "'");
    // For example 6/8 gives numerator 6 and power 3; a denominator that is not a power of two up
    // to 128, such as 12, falls through to the error.
    for (power = 0; power <= 7; ++power)
        if ((1 << power) == denominator) return;
    throw TUsageError("--insert-measures: the denominator must be 1, 2, 4, ... or 128");
}

void copyTrack(TMidiSeq& seq, const TMidiEnvironment& env, TOperationReader& in) {
    const std::string op = "--copy-track";
    // Sources start at 1, so the conductor track cannot be copied.
    const int source =
        numberArgument(in.Next(op, "a track"), op + ": the track", 1, seq.TrackCount() - 1);
    const int channel = channelOf(env, in.Next(op, "a channel"), op);
    // Volume and pan stay -1 when their options are absent; the delay defaults to 0 milliseconds.
    int volume = -1, pan = -1, delay = 0;
    bool milliseconds = true;
    for (;;) {
        if (in.Option("--volume")) {
            volume = numberArgument(in.Next(op, "a volume"), op + ": the volume", 0, 127);
        } else if (in.Option("--pan")) {
            pan = numberArgument(in.Next(op, "a pan"), op + ": the pan", 0, 127);
        } else if (in.Option("--delay")) {
            std::string text = in.Next(op, "a delay");
            // "30ticks" counts ticks; "15ms" and a bare "15" count milliseconds. A bare "ticks" is
            // too short to carry a number, so it stays as text and fails the number check.
            milliseconds = !(text.size() > 5 && text.ends_with("ticks"));
            if (!milliseconds)
                text.resize(text.size() - 5);
            else if (text.ends_with("ms"))
                text.resize(text.size() - 2);
            // The limit is 250 for milliseconds and 1 << 20 (1048576) for ticks.
            delay = numberArgument(text, op + ": the delay", 0, milliseconds ? 250 : 1 << 20);
        } else {
            break;
        }
    }
    seq.CopyTrack(source, channel, delay, milliseconds, 0xFFFFFFFFu, pan, volume);
}

// A track's setup value: a controller 0-127, 130 the program, 132 pitch bend; "none" removes it.
void setSetup(TMidiSeq& seq, TOperationReader& in) {
    const std::string op = "--setup";
    // Setup values go to tracks from 1 on; the conductor is excluded.
    TTrack& track = seq.Track(
        numberArgument(in.Next(op, "a track"), op + ": the track", 1, seq.TrackCount() - 1));
    const int slot = numberArgument(in.Next(op, "a controller"), op + ": the controller", 0, 132);
    // Slots above 127 pass only for ckProgramChange and ckPitchBend, which the message gives as
    // 130 and 132.
    if (slot > 127 && slot != ckProgramChange && slot != ckPitchBend)
        throw TUsageError(op +
                          ": the controller must be 0 to 127, 130 (program) or 132 (pitch bend)");
    const std::string& text = in.Next(op, "a value or none");
    // "none" becomes -1; pitch bend takes 0-16383, every other slot 0-127.
    const int value = text == "none" ? -1
                                     : numberArgument(text, op + ": the value", 0,
                                                      slot == ckPitchBend ? 16383 : 127);
    // Refused when the track cannot hold a setup at all or the port keeps the slot as a parameter;
    // the message tells which of the two applies.
    if (!track.CanHoldSetup() || seq.IsParameterSlot(track.Port, slot))
        throw TUsageError(op + ": track " + std::to_string(track.Index) +
                          (seq.IsParameterSlot(track.Port, slot)
                               ? " keeps controller " + std::to_string(slot) + " out of its setup"
                               : " cannot hold a setup (it plays on several channels or ports, "
                                 "or clashes with another track)"));
    seq.SetSetupValue(track, slot, value);
}

// Thins a controller row of a track as the controller editor's command does with nothing
// selected; polyphonic key pressure row by row, one key at a time.
void thin(TMidiSeq& seq, TOperationReader& in) {
    const std::string op = "--thin";
    TTrack& track = seq.Track(trackOf(seq, in.Next(op, "a track"), op));
    const int index =
        numberArgument(in.Next(op, "a controller"), op + ": the controller", 0, ckPitchBend);
    // ckKeyPressureValue lies inside the numeric range but is refused; the message lists the
    // accepted numbers.
    if (index == ckKeyPressureValue)
        throw TUsageError(op +
                          ": the controller must be 0 to 127, 128 (key pressure), 130 "
                          "(program), 131 (channel pressure) or 132 (pitch bend)");
    int threshold = 20;
    if (in.Option("--threshold"))
        threshold =
            numberArgument(in.Next(op, "a threshold"), op + ": the threshold (ms)", 0, 60000);
    seq.ClearSelection(track);
    if (index != ckKeyPressure) {
        seq.ThinRow(track, index, threshold);
        return;
    }
    // Key pressure is thinned one key at a time by switching the sequence's key-pressure note, and
    // the note set before is restored afterwards.
    const int shown = seq.PKPNote();
    for (int key = 0; key < 128; ++key) {
        seq.SetPKPNote(key);
        seq.ThinRow(track, index, threshold);
    }
    seq.SetPKPNote(shown);
}

// The snap a song keeps for quantizing: the track's own setting, else the first one a track
// carries, else the default (quarter notes).
TSnap songSnap(const TMidiSeq& seq, const TTrack& track) {
    if (track.Snap) return *track.Snap;
    for (int i = 0; i < seq.TrackCount(); ++i)
        if (seq.Track(i).Snap) return *seq.Track(i).Snap;
    return TSnap{};
}

void applyOperation(TMidiSeq& seq, const TMidiEnvironment& env, TClipboard& clipboard,
                    const std::string& op, TOperationReader& in) {
    if (op == "--insert-measures") {
        // The start may be one past the last measure, so measures can also be added at the end;
        // signatureOf replaces the 4/4 defaults.
        const int start = measureArgument(seq, in.Next(op, "a start measure"), op);
        // At most 1000 measures are inserted at once.
        const int count = numberArgument(in.Next(op, "a count"), op + ": the count", 1, 1000);
        int numerator = 4, power = 2;
        signatureOf(in.Next(op, "a time signature N/D"), numerator, power);
        seq.InsertMeasures(start, count, numerator, power);
    } else if (op == "--remove-measures") {
        const int start = measureArgument(seq, in.Next(op, "a start measure"), op);
        const int count =
            numberArgument(in.Next(op, "a count"), op + ": the count", 1, kMaxMeasure);
        seq.RemoveMeasures(start, count);
    } else if (op == "--clear-measures" || op == "--copy-measures") {
        const int first = measureArgument(seq, in.Next(op, "a first measure"), op);
        const int last = measureArgument(seq, in.Next(op, "a last measure"), op);
        // Both measures are checked against the song first, then their order.
        if (last < first) throw TUsageError(op + ": the last measure comes before the first");
        const int track1 = trackOf(seq, in.Next(op, "a first track"), op);
        const int track2 = trackOf(seq, in.Next(op, "a last track"), op);
        if (op == "--clear-measures")
            seq.ClearMeasures(first, last, track1, track2);
        else
            CopyMeasures(seq, {first, last, track1, track2}, clipboard);
    } else if (op == "--paste-measures") {
        const std::string& how = in.Next(op, "replace, insert or merge");
        if (how != "replace" && how != "insert" && how != "merge")
            throw TUsageError(op + " takes replace, insert or merge, not '" + how + "'");
        const TMidiSeq::TPasteMode mode = how == "replace"  ? TMidiSeq::pmReplace
                                          : how == "insert" ? TMidiSeq::pmInsert
                                                            : TMidiSeq::pmMerge;
        const int measure = measureArgument(seq, in.Next(op, "a measure"), op);
        // The track may be TrackCount() itself, one past the last index, unlike the tracks of the
        // other operations.
        const int row =
            numberArgument(in.Next(op, "a track"), op + ": the track", 0, seq.TrackCount());
        // PasteMeasures returns false when the clipboard holds nothing that fits the track.
        if (!seq.PasteMeasures(clipboard, mode, measure, row))
            throw TUsageError(op + ": nothing on the clipboard fits track " + std::to_string(row) +
                              " (copy measures first; track 0 takes only a copy that began there)");
    } else if (op == "--append") {
        const std::string& path = in.Next(op, "a file");
        std::vector<uint8_t> bytes;
        // A file-check failure is rethrown as a usage error, so the message names --append and the
        // run ends with status 2.
        try {
            bytes = readInputFile(path);
        } catch (const ECadenzoError& e) {
            throw TUsageError(op + ": " + e.what());
        }
        // A false return means the bytes could not be appended as a format-1 MIDI file.
        if (!seq.AppendFile(bytes))
            throw TUsageError(op + ": \"" + path + "\" is not a readable format-1 MIDI file");
    } else if (op == "--copy-track") {
        copyTrack(seq, env, in);
    } else if (op == "--break-up") {
        seq.BreakUpTrack(trackOf(seq, in.Next(op, "a track"), op));
    } else if (op == "--strip-controls") {
        seq.StripControls(seq.Track(trackOf(seq, in.Next(op, "a track"), op)));
    } else if (op == "--flatten") {
        seq.FlattenNotes(seq.Track(trackOf(seq, in.Next(op, "a track"), op)), false);
    } else if (op == "--setup") {
        setSetup(seq, in);
    } else if (op == "--thin") {
        thin(seq, in);
    } else if (op == "--velocity") {
        TTrack& track = seq.Track(trackOf(seq, in.Next(op, "a track"), op));
        const int velocity =
            numberArgument(in.Next(op, "a velocity"), op + ": the velocity", 1, 127);
        std::vector<TTrackEvent*> notes;
        // Only note-on events are selected, and the selection is cleared again afterwards so later
        // operations start without it.
        for (TTrackEvent* e : track)
            if (e->IsNoteOn()) notes.push_back(e);
        seq.SelectOnly(track, notes);
        seq.SetSelectedVelocity(track, velocity);
        seq.ClearSelection(track);
    } else if (op == "--quantize") {
        TTrack& track = seq.Track(trackOf(seq, in.Next(op, "a track"), op));
        int strength = 100;
        bool ends = false;
        for (;;) {
            if (in.Option("--strength"))
                strength =
                    numberArgument(in.Next(op, "a strength"), op + ": the strength (%)", 0, 100);
            else if (in.Option("--ends"))
                ends = true;
            else
                break;
        }
        // Quantizing starts from an empty selection, as --thin does.
        seq.ClearSelection(track);
        // The snap comes from songSnap; strength 100 moves starts fully onto the grid, and --ends
        // moves note ends as well.
        seq.QuantizeNotes(track, songSnap(seq, track), strength, ends);
    } else if (op == "--tolerance") {
        const std::string& value = in.Next(op, "on or off");
        if (value != "on" && value != "off") throw TUsageError("--tolerance takes on or off");
        // Sets FineGridEnabled for the operations that follow in this run.
        seq.FineGridEnabled = value == "on";
    } else if (op == "--undo") {
        // Undo and redo with nothing to step are usage errors rather than being ignored.
        if (seq.UndoCount() == 0) throw TUsageError("--undo: there is nothing to undo");
        seq.Undo();
    } else if (op == "--redo") {
        if (seq.RedoCount() == 0) throw TUsageError("--redo: there is nothing to redo");
        seq.Redo();
    } else {
        // Any word that is not an operation, including a stray extra argument left after the
        // previous one, ends the run.
        throw TUsageError("unknown operation '" + op + "'");
    }
}

int runEdit(const std::vector<std::string>& args, const TMidiEnvironment& env, std::ostream& out) {
    // args[0] is IN, args[1] is OUT, and the operations begin at index 2.
    if (args.size() < 3) throw TUsageError("IN, OUT and at least one operation are needed");
    TMidiSeq seq(env);
    loadSequence(seq, args[0]);
    TMemoryClipboard clipboard;
    TOperationReader in(args, 2);
    while (!in.AtEnd()) {
        // The loop tests AtEnd first, so this Next always finds an argument.
        const std::string op = in.Next("edit", "an operation");
        applyOperation(seq, env, clipboard, op, in);
    }
    // Walks the undo stack from its top index down, which prints the newest command first, as the
    // help text states.
    for (int i = seq.UndoCount() - 1; i >= 0; --i) {
        const TUndoCommand& command = seq.UndoCommand(i);
        out << command.Name() << "\n";
    }
    // OUT is written only after every operation has succeeded; an exception before this point
    // leaves OUT unwritten.
    seq.SaveFile(args[1]);
    return 0;
}

}  // namespace

// The help text lists every operation and its arguments, so it must change along with
// applyOperation.
std::vector<TCliCommand> EditCommands() {
    return {
        {"edit", "IN OUT OPERATION...",
         "applies operations in order and saves; prints the undo history, newest first. "
         "Operations (measures from 0, track 0 the conductor): --insert-measures START COUNT "
         "N/D, --remove-measures START COUNT, --clear-measures FIRST LAST TRACK1 TRACK2, "
         "--copy-measures FIRST LAST TRACK1 TRACK2, --paste-measures replace|insert|merge MEASURE "
         "TRACK, --append FILE, --copy-track T CHANNEL "
         "[--volume V] [--pan P] [--delay N[ms|ticks]], --break-up T, --strip-controls T, "
         "--flatten T, --setup T CONTROLLER VALUE|none (CONTROLLER 0-127, 130 program, 132 pitch "
         "bend), --thin T CONTROLLER [--threshold MS] (thins the controller's row as the "
         "controller editor does: CONTROLLER 0-127, 128 key pressure (each key's row), 130 "
         "program, 131 channel pressure, 132 pitch bend; MS 20 by default), --velocity T VALUE "
         "(every note-on with a velocity gets VALUE, 1-127), --quantize T [--strength P] [--ends] "
         "(note starts, and with --ends note ends, towards the nearest point of the song's snap "
         "grid by P percent, 100 by default; the track's snap setting, else the first a track "
         "carries, else quarter notes), --tolerance on|off, --undo, --redo (the step undone last, "
         "until another operation is made)",
         runEdit}};
}

}  // namespace cadenzo
