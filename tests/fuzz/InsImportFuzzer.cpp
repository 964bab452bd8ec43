// Fuzz target: arbitrary bytes as an instrument-definition (".ins") file. Every section is
// imported; broken input may only ever end in EInsReadError, and an import that succeeds gives
// a kit whose rows each name a different note from 0 to 127.

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "kit/InsImport.h"

namespace {

[[noreturn]] void failCheck(const char* what) {
    std::fprintf(stderr, "ins_import_fuzzer: %s\n", what);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace cadenzo;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    TInsFile file;
    try {
        file = TInsFile::Parse(text);
    } catch (const EInsReadError&) {
        return 0;
    }
    if (file.SectionNames().empty()) failCheck("a file without sections was accepted");
    for (const std::string& name : file.SectionNames()) {
        try {
            const TInsImport result = file.Import(name);
            std::array<bool, 128> seen{};
            for (const TKitRow& row : result.Kit.StoredRows()) {
                if (row.Value < 0 || row.Value > 127) failCheck("a row outside 0..127");
                if (seen[static_cast<size_t>(row.Value)]) failCheck("two rows for one note");
                seen[static_cast<size_t>(row.Value)] = true;
            }
            if (result.FileName != name + ".kit") failCheck("the suggested file name is wrong");
        } catch (const EInsReadError&) {
        }
    }
    return 0;
}
