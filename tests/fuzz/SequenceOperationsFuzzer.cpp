// Fuzz target: a chain of edits on a real song (tests/fuzz/EditOperations.h reads the input as
// operations). The first byte picks a song of the shared corpus (a small built-in song when the
// corpus is absent). Anything but a refusal in words is a bug: a sanitizer report, a leak,
// another exception, a track out of time order, or a saved song that does not load as it was.

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "core/FileIO.h"
#include "tests/fuzz/EditOperations.h"
#include "tests/fuzz/EditSongs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::vector<std::vector<uint8_t>> songs = [] {
        const char* override = std::getenv("CADENZO_CORPUS_DIR");
        auto loaded = cadenzo::test::EditSongs(override ? override : CADENZO_CORPUS_DIR);
        std::fprintf(stderr, "sequence_operations_fuzzer: %zu songs\n", loaded.size());
        return loaded;
    }();
    try {
        cadenzo::test::RunEditChain(songs, {data, size});
    } catch (const cadenzo::test::TChainFailure& failure) {
        std::fprintf(stderr, "sequence_operations_fuzzer: %s\n", failure.what());
        std::abort();
    }
    return 0;
}
