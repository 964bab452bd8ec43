// Fuzz target: arbitrary bytes as a kit file. A kit that loads is saved and loaded again and
// must give the same bytes; a kit that does not load must be left exactly as it was. Broken
// input may only ever end in EKitReadError.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>

#include "core/Errors.h"
#include "kit/Kit.h"

namespace {

[[noreturn]] void failCheck(const char* what) {
    std::fprintf(stderr, "kit_fuzzer: %s\n", what);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace cadenzo;
    const std::span<const uint8_t> bytes(data, size);
    TKit kit = TKit::DefaultDrumKit();
    const std::vector<uint8_t> before = kit.Save();
    try {
        kit.Load(bytes);
    } catch (const EKitReadError&) {
        if (kit.Save() != before) failCheck("a kit that failed to load was changed");
        return 0;
    }
    // Every value a row shows (notes and control kinds, 0..133) leads back to a row showing
    // it, in both orders.
    for (bool topToBottom : {true, false}) {
        kit.TopToBottom = topToBottom;
        for (int row = 0; row < kit.RowCount(); ++row) {
            const int value = kit.RowValue(row);
            if (value < 0 || value > 133) continue;
            const int found = kit.RowOfValue(value);
            if (found < 0 || found >= kit.RowCount() || kit.RowValue(found) != value)
                failCheck("the lookup does not lead back to a row of the value");
        }
    }
    kit.SetShowAll(true, TDisplaySettings{});
    if (kit.RowCount() < 128 && kit.StoredRows().size() < 128) failCheck("show-all lost notes");
    const std::vector<uint8_t> saved = kit.Save();
    TKit again;
    again.Load(saved);
    if (again.Save() != saved) failCheck("a saved kit does not load back the same");
    return 0;
}
