/*
 * Lists, edits and exports the QS300 user voices that a song holds for one port. runQS300 sorts
 * its arguments into files, a library folder and a list of TEdit closures that editArgument builds
 * after checking every value. It then loads the song and reads the port's voices into a
 * TQS300Edit. From there it either lists the filled slots, saves them to a library, or applies all
 * edits in order and writes them back with FlushQS300 before saving OUT. The voices are not
 * touched until every argument has parsed, and each edit relies on the editor's current slot.
 */
#include "apps/cli/QS300Commands.h"

#include <functional>
#include <ostream>

#include "apps/cli/CliSupport.h"
#include "core/Errors.h"
#include "core/FileText.h"
#include "seq/MidiSeq.h"
#include "seq/XGSong.h"
#include "xg/QS300Edit.h"
#include "xg/QS300Library.h"

namespace cadenzo {
namespace {

// One voice of the listing: label, switched-on elements, level, their waves.
void listVoice(const TQS300Edit& voices, int slot, std::ostream& out) {
    // Voice(slot) is dereferenced unchecked, so callers pass only slots for which HasVoice is
    // true.
    const TQS300Dump& dump = *voices.Voice(slot);
    std::string elements, waves;
    // Elements count from 1 and only switched-on ones are collected, each wave with a leading tab.
    // For example, elements 1 and 3 on give "1 3" and two wave columns, while a voice with none
    // prints "none" and no wave columns.
    for (int element = 1; element <= QS300ElementCount; ++element) {
        if (!QS300ElementEnabled(dump, element)) continue;
        elements += (elements.empty() ? "" : " ") + std::to_string(element);
        waves += "\t" + QS300WaveName(QS300ElementWave(QS300Element(dump, element)));
    }
    out << FileTextToUtf8(voices.SlotLabel(slot)) << '\t' << (elements.empty() ? "none" : elements)
        << '\t' << QS300VoiceLevel(dump) << waves << '\n';
}

// The slot the user types counts from 1 and is returned counted from 0, as TQS300Edit takes it;
// for example, "1" gives 0.
int slotArgument(const std::string& text) {
    return numberArgument(text, "the voice slot", 1, QS300SlotCount) - 1;
}

// Elements stay counted from 1, the way the element calls in this file take them.
int elementArgument(const std::string& text) {
    return numberArgument(text, "the element", 1, QS300ElementCount);
}

// One edit, taking its arguments from args at i on; i ends past them.
using TEdit = std::function<void(TQS300Edit&)>;

// next() advances i past each value and throws TUsageError naming what is still missing. Names,
// ranges and a loaded voice file are all checked here, so a bad argument stops the command before
// the song is read.
TEdit editArgument(const std::vector<std::string>& args, size_t& i) {
    const std::string option = args[i++];
    auto next = [&](const char* what) -> const std::string& {
        if (i >= args.size()) throw TUsageError(option + " needs " + what);
        return args[i++];
    };
    // Every edit goes to its slot; an edit that finds the store read-only or out of range says
    // why through ECadenzoError.
    auto on = [](int slot, std::function<void(TQS300Edit&)> change) -> TEdit {
        return [slot, change](TQS300Edit& voices) {
            voices.SelectVoice(slot);
            change(voices);
        };
    };
    if (option == "--name") {
        const int slot = slotArgument(next("SLOT TEXT"));
        const std::string name = next("TEXT");
        return on(slot, [name](TQS300Edit& v) { v.SetVoiceName(name); });
    }
    if (option == "--level") {
        const int slot = slotArgument(next("SLOT VALUE"));
        const int level = numberArgument(next("VALUE"), "the voice level", 0, 127);
        return on(slot, [level](TQS300Edit& v) { v.SetVoiceLevel(level); });
    }
    if (option == "--element") {
        const int slot = slotArgument(next("SLOT N on|off"));
        const int element = elementArgument(next("N on|off"));
        const std::string state = next("on or off");
        // Only the exact words on and off are accepted; the choice is stored as text and compared
        // when the edit runs.
        if (state != "on" && state != "off")
            throw TUsageError("--element takes on or off, not '" + state + "'");
        return on(slot,
                  [element, state](TQS300Edit& v) { v.SetElementEnabled(element, state == "on"); });
    }
    if (option == "--set") {
        const int slot = slotArgument(next("SLOT ELEMENT NAME VALUE"));
        const int element = elementArgument(next("ELEMENT NAME VALUE"));
        const std::string name = next("NAME VALUE");
        const std::string text = next("VALUE");
        // The parameter is found by name, and its value must parse and lie within the range its
        // table gives. For example, with Min 0 and Max 127, both "128" and "x" fail with a message
        // naming that range.
        const int param = FindQS300ElementParam(name);
        if (param < 0) throw ECadenzoError("No element parameter '" + name + "'");
        const QS300ElementParamInfo& info = QS300ElementParam(param);
        int value = 0;
        if (!ParseDecimal(text, value) || value < info.Min || value > info.Max)
            throw ECadenzoError("'" + text + "' is not a value of " + info.Name + " (" +
                                std::to_string(info.Min) + " to " + std::to_string(info.Max) + ")");
        return on(slot, [element, param, value](TQS300Edit& v) {
            v.SetElementParam(element, param, value);
        });
    }
    if (option == "--wave") {
        const int slot = slotArgument(next("SLOT ELEMENT WAVE"));
        const int element = elementArgument(next("ELEMENT WAVE"));
        const std::string text = next("WAVE");
        // A wave name from the wave list is tried first; only when no name matches is the text
        // read as a number from 0 to 16383.
        int wave = FindQS300Wave(text);
        if (wave < 0 && !(ParseDecimal(text, wave) && wave >= 0 && wave <= 16383))
            throw ECadenzoError("No wave '" + text + "' (a name of the wave list or a number)");
        return on(slot, [element, wave](TQS300Edit& v) { v.SetWave(element, wave); });
    }
    if (option == "--copy-elements") {
        const int slot = slotArgument(next("SLOT TARGET"));
        const int target = slotArgument(next("TARGET"));
        // Copying a voice onto itself is refused while parsing. Whether the source slot holds a
        // voice is only known once the song is loaded, so that check sits in the closure.
        if (target == slot) throw ECadenzoError("Copy Elements needs another voice as target");
        return on(slot, [target](TQS300Edit& v) {
            if (!v.HasVoice(v.CurrentSlot()))
                throw ECadenzoError("Voice " + std::to_string(v.CurrentSlot() + 1) +
                                    " has no elements to copy: the slot is empty");
            v.CopyElements(target);
        });
    }
    if (option == "--load-voice") {
        const std::string file = next("FILE.syx SLOT");
        const int slot = slotArgument(next("SLOT"));
        // Read before anything changes, so that a file that is no voice stops the command.
        const TQS300Dump dump = ReadQS300VoiceFile(file);
        // This edit hands the dump and slot straight to PutVoice without going through on(), so it
        // does not select the slot first.
        return [slot, dump](TQS300Edit& v) { v.PutVoice(slot, dump); };
    }
    throw TUsageError("unknown option " + option);
}

int runQS300(const std::vector<std::string>& arguments, const TMidiEnvironment& env,
             std::ostream& out) {
    std::vector<std::string> args = arguments;
    const int port = TakePortOption(args);
    std::vector<std::string> files;
    std::vector<TEdit> edits;
    std::string library;
    // Each branch advances i itself: by 2 for --save-library, past the option and its values for
    // an edit, and by 1 for a file. --port has already been taken out by TakePortOption. Any other
    // "--" argument reaches editArgument, which throws for an unknown option.
    for (size_t i = 0; i < args.size();) {
        if (args[i] == "--save-library") {
            if (i + 1 >= args.size()) throw TUsageError("--save-library needs a folder");
            library = args[i + 1];
            i += 2;
        } else if (args[i].rfind("--", 0) == 0) {
            edits.push_back(editArgument(args, i));
        } else {
            files.push_back(args[i++]);
        }
    }
    // Three forms are allowed: FILE lists, FILE with --save-library exports, and IN OUT with at
    // least one edit rewrites. One file with an edit, or two files with none, is a usage error.
    if (files.empty() || files.size() > 2) throw TUsageError("give FILE, or IN and OUT");
    if (files.size() == 1 && !edits.empty()) throw TUsageError("edits need IN and OUT");
    if (files.size() == 2 && edits.empty()) throw TUsageError("IN OUT without an edit");
    if (!library.empty() && files.size() != 1) throw TUsageError("--save-library takes one FILE");

    TMidiSeq seq(env);
    loadSequence(seq, files[0]);
    // Port 0 is always accepted; any other port past the song's last is refused with the valid
    // range.
    if (port >= seq.PortCount() && port > 0)
        throw ECadenzoError("No port " + std::to_string(port) + " in this song (ports 0 to " +
                            std::to_string(seq.PortCount() - 1) + ")");
    TQS300Edit voices;
    LoadQS300FromSong(seq, port, voices);

    // Exporting returns before the listing. Each saved voice prints its slot counted from 1,
    // followed by its outcome.
    if (!library.empty()) {
        for (const TQS300SavedVoice& saved : SaveVoicesToLibrary(voices, library)) {
            out << saved.Slot + 1 << '\t';
            switch (saved.Outcome) {
                case TQS300SavedVoice::Written:
                    out << "written\t" << saved.File.string() << '\n';
                    break;
                case TQS300SavedVoice::Kept:
                    out << "kept (the file exists)\t" << saved.File.string() << '\n';
                    break;
                case TQS300SavedVoice::Unnamed:
                    out << "not saved: the voice has no name\n";
                    break;
                case TQS300SavedVoice::Failed:
                    out << "not saved: " << saved.Message << '\n';
                    break;
            }
        }
        return 0;
    }
    // With one file, only slots holding a voice are listed, in slot order.
    if (files.size() == 1) {
        for (int slot = 0; slot < QS300SlotCount; ++slot)
            if (voices.HasVoice(slot)) listVoice(voices, slot, out);
        return 0;
    }
    // Every edit is made before anything is written: one that is refused leaves OUT alone.
    for (const TEdit& edit : edits)
        edit(voices);
    // As leaving the voice editor does.
    FlushQS300(seq, port, voices);
    // OUT is written only after every edit and the flush have succeeded.
    seq.SaveFile(files[1]);
    return 0;
}

}  // namespace

std::vector<TCliCommand> QS300Commands() {
    return {
        {"qs300",
         "FILE [--port N] | IN OUT [--port N] EDIT... | FILE --save-library DIR [--port N]",
         "FILE: the port's QS300 user voices in slot order, one tab-separated line each: the "
         "slot label, the switched-on elements (or none), the voice level, the wave of each "
         "switched-on element. IN OUT: applies the edits in order as the voice editor does and "
         "writes the voices back into the song as leaving the editor does; slots and elements "
         "count from 1: --name SLOT TEXT, --level SLOT VALUE, --element SLOT N on|off, --set "
         "SLOT ELEMENT NAME VALUE (an element parameter by name), --wave SLOT ELEMENT WAVE (a "
         "wave name or number), --copy-elements SLOT TARGET, --load-voice FILE.syx SLOT. "
         "--save-library DIR: saves the voices into DIR as the voice library does, never over "
         "an existing file, one line per voice",
         runQS300},
    };
}

}  // namespace cadenzo
