// Fuzz target: arbitrary bytes as a Standard MIDI File, as a clipboard payload and as a file
// for appending.
//
// A file that reads is written back and read again: our own output must always read, and
// reading and writing it once more must give the same bytes. Every event of it is described
// the way the event lists show it, with the XG texts installed. Broken input may only ever
// end in ECadenzoError; any other exception, a sanitizer report or a leak is a bug.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "core/ClipLists.h"
#include "core/Errors.h"
#include "core/MidiFile.h"
#include "xg/XGDescriber.h"

namespace {

using namespace cadenzo;

[[noreturn]] void failCheck(const char* what, const std::string& detail = {}) {
    std::fprintf(stderr, "midi_file_fuzzer: %s%s%s\n", what, detail.empty() ? "" : ": ",
                 detail.c_str());
    std::abort();
}

const TMidiEnvironment& fuzzEnvironment() {
    static const TXGDescriber describer;
    static const TMidiEnvironment env = [] {
        TMidiEnvironment e;
        e.SysExTexts = &describer;
        return e;
    }();
    return env;
}

// The texts the event lists show for every event. Collecting their lengths keeps the calls
// from being optimised away and touches every byte of each string.
size_t describeAll(const TMidiFile& file, const TMidiEnvironment& env) {
    size_t total = 0;
    for (const auto& track : file.Tracks) {
        for (const TTrackEvent* e : *track) {
            total += e->Description(env).size();
            total += e->ChannelText(env).size();
            if (const auto* meta = dynamic_cast<const TMetaEvent*>(e)) {
                if (!e->IsMeta()) failCheck("meta event class without status FF");
                total += meta->DataText(env).size();
                total += meta->EditText().size();
            }
        }
    }
    return total;
}

// Writing gives every chunk exactly one end of track, however many (or few) the input had.
size_t eventCountBesideEnds(const TMidiFile& file) {
    size_t n = 0;
    for (const auto& track : file.Tracks)
        for (const TTrackEvent* e : *track)
            if (!e->IsEndOfTrack()) ++n;
    return n;
}

void fuzzWholeFile(std::span<const uint8_t> bytes, const TMidiEnvironment& env) {
    TMidiFile file;
    try {
        file = TMidiFile::Read(bytes, env);
    } catch (const ECadenzoError&) {
        return;  // broken input, reported in words
    }
    volatile size_t sink = describeAll(file, env);
    (void)sink;

    const std::vector<uint8_t> written = file.Write();
    TMidiFile again;
    try {
        again = TMidiFile::Read(written, env);
    } catch (const ECadenzoError& error) {
        failCheck("a file we wrote does not read back", error.what());
    }
    if (again.Format != file.Format || again.Division != file.Division ||
        again.Tracks.size() != file.Tracks.size())
        failCheck("the header changed in writing and reading back");
    if (eventCountBesideEnds(again) != eventCountBesideEnds(file))
        failCheck("the number of events changed in writing and reading back");
    // Our own output is in the form we write: writing it again changes nothing.
    if (again.Write() != written) failCheck("writing the file read back gives other bytes");
}

void fuzzClipLists(std::span<const uint8_t> bytes, const TMidiEnvironment& env) {
    {
        TClipLists clips(env);
        try {
            clips.LoadFromPayload(bytes);
            clips.LinkAll();
        } catch (const ECadenzoError&) {
            // The lists are emptied and their events freed on a read error.
            if (clips.Count() != 0) failCheck("clip lists left filled after a read error");
        }
        clips.FreeAllWithEvents();
    }
    {
        TClipLists clips(env);
        if (clips.ReadClipFile(bytes)) {
            clips.LinkAll();
            clips.FreeAllWithEvents();
        } else if (clips.Count() != 0) {
            failCheck("clip lists left filled after a failed file read");
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const TMidiEnvironment& env = fuzzEnvironment();
    const std::span<const uint8_t> bytes(data, size);
    fuzzWholeFile(bytes, env);
    fuzzClipLists(bytes, env);
    return 0;
}
