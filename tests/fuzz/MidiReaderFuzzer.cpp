// Fuzz target: the Standard MIDI File reader alone, in full and recovering. It does little but
// read, and tools/fuzz.sh gives it short inputs, so that it runs millions of inputs where the
// whole-file target (which also describes, writes and reads back every file) runs thousands.
// Broken input may only ever end in ECadenzoError; any other exception, a sanitizer report or
// a leak is a bug.
//
// Recovering must agree with reading in full: a file that reads loses nothing, and one that
// does not is refused only when its header is what fails. What it keeps must write as a file
// that reads in full.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/Errors.h"
#include "core/MidiFile.h"

namespace {

using namespace cadenzo;

[[noreturn]] void failCheck(const char* what, const std::string& detail = {}) {
    std::fprintf(stderr, "midi_reader_fuzzer: %s%s%s\n", what, detail.empty() ? "" : ": ",
                 detail.c_str());
    std::abort();
}

// The reader's error text, or none when the file reads.
std::optional<std::string> readError(std::span<const uint8_t> bytes) {
    try {
        (void)TMidiFile::Read(bytes);
    } catch (const ECadenzoError& error) {
        return error.what();
    }
    return std::nullopt;
}

void checkRecovering(std::span<const uint8_t> bytes, const std::optional<std::string>& error) {
    std::vector<TDroppedPart> dropped;
    TMidiFile kept;
    try {
        kept = TMidiFile::Recover(bytes, dropped);
    } catch (const ECadenzoError& refused) {
        if (!error || *error != refused.what())
            failCheck("recovering refused what reading did not", refused.what());
        return;
    }
    if (!error && !dropped.empty()) failCheck("recovering dropped part of a sound file");
    if (error && dropped.empty()) failCheck("recovering a damaged file dropped nothing", *error);
    if (dropped.empty()) return;
    try {
        (void)TMidiFile::Read(kept.Write());
    } catch (const ECadenzoError& again) {
        failCheck("what recovering kept does not read back", again.what());
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const uint8_t> bytes(data, size);
    checkRecovering(bytes, readError(bytes));
    return 0;
}
