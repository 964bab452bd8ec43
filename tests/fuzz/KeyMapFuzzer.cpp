// Fuzz target: arbitrary bytes as a key-map file. Reading never throws and never trusts a count
// for an allocation; every clip index left in the map names a clip it holds; what was read is
// written and read back to the same bytes.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>

#include "live/KeyMap.h"

namespace {

[[noreturn]] void failCheck(const char* what) {
    std::fprintf(stderr, "keymap_fuzzer: %s\n", what);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace cadenzo;
    TKeyMap map;
    map.Read(std::span<const uint8_t>(data, size));
    for (int32_t index : map.ClipIndex)
        if (index != -1 && (index < 0 || index >= map.ClipCount()))
            failCheck("a key names a clip the map does not hold");
    const std::vector<uint8_t> written = map.Write();
    TKeyMap again;
    if (!again.Read(written).empty()) failCheck("a written map reads back with problems");
    if (again.Write() != written) failCheck("a written map does not read back the same");
    return 0;
}
