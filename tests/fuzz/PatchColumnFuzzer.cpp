// Fuzz target: arbitrary bytes as a patch file and as a track-grid column-set file. What reads
// is written and read back to the same; a patch file that does not read leaves the list as it
// was, a column set the columns read before the fault. Broken input may only ever end in the
// readers' own errors.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>

#include "apps/cadenzo/tracks/TrackControl.h"
#include "patches/PatchList.h"

namespace {

[[noreturn]] void failCheck(const char* what) {
    std::fprintf(stderr, "patch_column_fuzzer: %s\n", what);
    std::abort();
}

void patchList(std::span<const uint8_t> bytes) {
    using namespace cadenzo;
    TPatchList list;
    list.Add("Before", patchkey::Make(1, false, 0, -1, -1));
    const TPatchList before = list;
    try {
        list.LoadFromBytes(bytes);
    } catch (const EPatchReadError&) {
        if (!(list == before)) failCheck("a patch list that failed to load was changed");
        return;
    }
    for (int program : {-1, 0, 5, 127, 128})
        for (bool drum : {false, true}) {
            const int index = list.PatchIndex(program, 0, 0, drum);
            if (index >= list.Count()) failCheck("a patch index beyond the list");
            list.PatchName(program, 0, 0, drum);
        }
    TPatchList again;
    again.LoadFromBytes(list.SaveToBytes());
    // Line breaks inside old-format names are written as blanks: compare what was written.
    if (again.SaveToBytes() != list.SaveToBytes())
        failCheck("a saved patch list reads back otherwise");
    // The older format has no mark of its own: a first key that spells "CZPF" reads as the
    // current format when its bytes happen to fit it. Any other older file reads back whole.
    const std::vector<uint8_t> oldBytes = again.SaveToOldFormatBytes();
    const bool ambiguous =
        oldBytes.size() >= 4 && std::equal(oldBytes.begin(), oldBytes.begin() + 4, "CZPF");
    TPatchList old;
    try {
        old.LoadFromBytes(oldBytes);
    } catch (const EPatchReadError&) {
        failCheck("an older-format list does not read back");
    }
    if (!ambiguous && old.Count() != again.Count()) failCheck("the old format lost entries");
}

void columnSet(std::span<const uint8_t> bytes) {
    using namespace cadenzo;
    TColumnSlots columns;
    try {
        ReadColumnSet(bytes, columns);
    } catch (const EColumnSetReadError&) {
    }
    if (columns.size() > 1024 + bytes.size()) failCheck("the column list grew beyond its cap");
    const std::vector<uint8_t> written = WriteColumnSet(columns);
    TColumnSlots again;
    ReadColumnSet(written, again);
    if (WriteColumnSet(again) != written) failCheck("a written column set reads back otherwise");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const uint8_t> bytes(data, size);
    patchList(bytes);
    columnSet(bytes);
    return 0;
}
