// Fuzz target: the Standard MIDI File reader alone. It does nothing but read, and tools/fuzz.sh
// gives it short inputs, so that it runs millions of inputs where the whole-file target (which
// also describes, writes and reads back every file) runs thousands. Broken input may only ever
// end in ECadenzoError; any other exception, a sanitizer report or a leak is a bug.

#include <cstddef>
#include <cstdint>
#include <span>

#include "core/Errors.h"
#include "core/MidiFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    try {
        (void)cadenzo::TMidiFile::Read(std::span<const uint8_t>(data, size));
    } catch (const cadenzo::ECadenzoError&) {
        // broken input, reported in words
    }
    return 0;
}
