#pragma once
// The songs that chains of edits start from (tests/fuzz/EditOperations.h).

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <vector>

#include "core/FileIO.h"
#include "core/MidiFile.h"
#include "seq/MidiSeq.h"

namespace cadenzo::test {

// Larger songs make every input slow; the small ones reach the same code (the property tests
// take larger ones).
constexpr size_t kMaxEditSongBytes = 4 * 1024;

// Two tracks on one channel, a conductor with a tempo change and a signature, notes, controls
// before and after the first note, a pedal and a system-exclusive message: enough for every
// operation to find something when there is no corpus.
inline std::vector<uint8_t> BuiltInEditSong() {
    TMidiFile file;
    file.Format = 1;
    file.Division = 96;
    const std::vector<std::vector<uint8_t>> chunks = {
        {0x00, 0xFF, 0x58, 0x04, 0x03, 0x02, 0x18, 0x08, 0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1,
         0x20, 0x83, 0x60, 0xFF, 0x51, 0x03, 0x06, 0x1A, 0x80, 0x00, 0xFF, 0x2F, 0x00},
        {0x00, 0xFF, 0x03, 0x04, 'L',  'e',  'a',  'd',  0x00, 0xB0, 0x07, 0x64, 0x00,
         0xC0, 0x05, 0x00, 0xF0, 0x05, 0x7E, 0x7F, 0x09, 0x01, 0xF7, 0x10, 0x90, 0x3C,
         0x40, 0x30, 0xB0, 0x40, 0x7F, 0x30, 0x80, 0x3C, 0x00, 0x00, 0x90, 0x40, 0x50,
         0x60, 0xB0, 0x40, 0x00, 0x00, 0x80, 0x40, 0x00, 0x00, 0xFF, 0x2F, 0x00},
        {0x00, 0xB0, 0x0A, 0x20, 0x83, 0x00, 0x90, 0x30, 0x40, 0x81, 0x40,
         0x90, 0x30, 0x00, 0x00, 0xE1, 0x00, 0x50, 0x00, 0xFF, 0x2F, 0x00},
    };
    std::vector<uint8_t> bytes = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, 3, 0, 96};
    for (const auto& chunk : chunks) {
        const uint32_t n = static_cast<uint32_t>(chunk.size());
        bytes.insert(bytes.end(), {'M', 'T', 'r', 'k', uint8_t(n >> 24), uint8_t(n >> 16),
                                   uint8_t(n >> 8), uint8_t(n)});
        bytes.insert(bytes.end(), chunk.begin(), chunk.end());
    }
    return bytes;
}

// The songs a chain starts from: the corpus's valid and XG/GS songs that load, by name; the
// built-in song when there are none.
inline std::vector<std::vector<uint8_t>> EditSongs(const std::filesystem::path& corpus,
                                                   size_t maxBytes = kMaxEditSongBytes) {
    namespace fs = std::filesystem;
    std::vector<fs::path> paths;
    for (const char* folder : {"valid", "xg_gs"}) {
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(corpus / folder, error)) {
            const auto extension = entry.path().extension();
            if (entry.is_regular_file() && entry.file_size() <= maxBytes &&
                (extension == ".mid" || extension == ".kar"))
                paths.push_back(entry.path());
        }
    }
    std::sort(paths.begin(), paths.end());
    std::vector<std::vector<uint8_t>> result;
    for (const auto& path : paths) {
        std::vector<uint8_t> bytes = ReadWholeFile(path.string());
        TMidiSeq probe;
        if (probe.LoadBytes(bytes)) result.push_back(std::move(bytes));
    }
    if (result.empty()) result.push_back(BuiltInEditSong());
    return result;
}

}  // namespace cadenzo::test
