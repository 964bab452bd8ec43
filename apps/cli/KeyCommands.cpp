/*
 * Implements the keymap subcommand: runKeyMap either writes the default map to a file or loads a
 * map and prints it through listKeyMap. A load can partly succeed: whatever LoadKeyMap read is
 * listed first, and its recorded problems then decide the error message or the exit code.
 */
#include "apps/cli/KeyCommands.h"

#include <algorithm>
#include <ostream>

#include "apps/cli/CliSupport.h"
#include "core/Errors.h"
#include "live/KeyMap.h"
#include "seq/Track.h"

namespace cadenzo {
namespace {

// Every key that does something (code, name, press, release, clip), then every clip (index,
// events, length in ticks at the file's 768 ticks per quarter).
void listKeyMap(const TKeyMap& map, std::ostream& out) {
    for (int key = 0; key < KeyCodeCount; ++key) {
        // A key is skipped only when it has no press message, no release message and no clip
        // (ClipIndex -1).
        if (map.Press[key] == 0 && map.Release[key] == 0 && map.ClipIndex[key] == -1) continue;
        out << key << '\t' << KeyCodeName(key) << '\t' << KeyEntryText(map.Press[key]) << '\t'
            << KeyEntryText(map.Release[key]) << '\t'
            << (map.ClipIndex[key] >= 0 ? std::to_string(map.ClipIndex[key]) : std::string())
            << '\n';
    }
    for (int clip = 0; clip < map.ClipCount(); ++clip) {
        const TTrack& track = map.Clip(clip);
        int events = 0;
        // The length is the latest event time, not a sum: events at ticks 0, 384 and 768 give 768
        // ticks; the end marker is left out so it sets neither count nor length.
        int32_t length = 0;
        for (const TTrackEvent* e : track)
            if (e != track.EndEvent) {
                ++events;
                length = std::max(length, e->Time);
            }
        out << "clip " << clip << '\t' << events << " events\t" << length << " ticks\n";
    }
}

int runKeyMap(const std::vector<std::string>& args, const TMidiEnvironment& env,
              std::ostream& out) {
    TKeyMap map(env);
    // --default takes exactly one more argument, the output path, and reads no file.
    if (!args.empty() && args[0] == "--default") {
        expectCount(args, 2);
        TKeyMap::MakeDefault(map);
        map.SaveKeyMap(args[1]);
        return 0;
    }
    expectCount(args, 1);
    checkInputFile(args[0]);
    // A failed load reports its first problem when it recorded any; with none the file is taken as
    // absent.
    if (!map.LoadKeyMap(args[0])) {
        if (!map.LoadProblems().empty()) throw ECadenzoError(map.LoadProblems().front());
        throw ECadenzoError("The key map " + args[0] + " does not exist");
    }
    listKeyMap(map, out);
    // Problems are printed after the listing and give exit code 1.
    if (map.LoadProblems().empty()) return 0;
    for (const std::string& problem : map.LoadProblems())
        out << "problem\t" << problem << '\n';
    return 1;
}

}  // namespace

std::vector<TCliCommand> KeyCommands() {
    return {
        {"keymap", "FILE | --default OUT",
         "lists a key map (key code, key name, press message, release message, clip index) and "
         "its clips (index, events, length in ticks), or writes the shipped default; a damaged "
         "file lists what could be read, then its problems, and exits with 1",
         runKeyMap},
    };
}

}  // namespace cadenzo
