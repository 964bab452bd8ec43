#pragma once
// The real file the benchmarks measure: the largest MIDI file of the shared corpus.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace cadenzo::bench {

namespace fs = std::filesystem;

// <corpus>/valid; the environment variable CADENZO_CORPUS_DIR overrides the built-in folder.
inline fs::path CorpusValidFolder() {
    const char* fromEnvironment = std::getenv("CADENZO_CORPUS_DIR");
    const fs::path root = fromEnvironment && *fromEnvironment ? fs::path(fromEnvironment)
                                                              : fs::path(CADENZO_CORPUS_DIR);
    return root / "valid";
}

// The largest .mid or .kar file of the folder; empty when there is none.
inline fs::path LargestMidiFile(const fs::path& folder) {
    std::error_code error;
    if (!fs::is_directory(folder, error)) return {};
    fs::path best;
    std::uintmax_t bestSize = 0;
    for (const auto& entry : fs::directory_iterator(folder, error)) {
        if (!entry.is_regular_file(error)) continue;
        std::string ext = entry.path().extension().string();
        std::transform(ext.begin(), ext.end(), ext.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        if (ext != ".mid" && ext != ".midi" && ext != ".kar") continue;
        const auto size = entry.file_size(error);
        if (!error && size > bestSize) {
            best = entry.path();
            bestSize = size;
        }
    }
    return best;
}

}  // namespace cadenzo::bench
