/*
 * Decodes a Standard MIDI File straight from its bytes into a flat list of RawEvent records, one
 * per track event, so that tests can set the library's reader and writer against a second reading.
 * decodeIndependently reads the header and then each MTrk chunk in turn. Its lambdas share one
 * cursor, at: need checks that bytes remain, be reads big-endian integers and vlq reads
 * variable-length quantities. Any malformed input gives std::nullopt rather than a partial list.
 * corpusFiles lists the shared sample files that tests feed through both decoders.
 */
#pragma once
// A small Standard MIDI File decoder written for the tests from the file format alone,
// independent of the library, so that what our reader and writer do can be checked against it.

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace cadenzo::test {

using Bytes = std::vector<uint8_t>;

// One event: its chunk, absolute tick and the message bytes (status or FF type or F0 first).
struct RawEvent {
    // Zero-based index of the track chunk, in file order.
    size_t chunk;
    int64_t tick;
    // A channel message always carries its status, even where the file used running status. For a
    // meta this is FF, the type and the data; for a sysex, F0 and the payload. In both cases the
    // length quantity is not stored.
    Bytes message;
    bool operator==(const RawEvent&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const RawEvent& e) {
    out << "chunk " << e.chunk << " tick " << e.tick << ":";
    for (uint8_t b : e.message)
        out << ' ' << std::hex << int(b) << std::dec;
    return out;
}

inline std::optional<std::vector<RawEvent>> decodeIndependently(const Bytes& file) {
    size_t at = 0;
    // True while n more bytes remain from the cursor; be does not check, so its callers call need
    // first.
    auto need = [&](size_t n) { return at + n <= file.size(); };
    auto be = [&](size_t n) {
        uint32_t v = 0;
        for (size_t i = 0; i < n; ++i)
            v = (v << 8) | file[at++];
        return v;
    };
    // Reads up to five bytes of seven bits each, most significant group first. Bits shifted past
    // 32 are lost, and a fifth byte that still has its top bit set makes the quantity invalid.
    // Example: 0x81 0x00 gives (1 << 7) | 0 = 128.
    auto vlq = [&]() -> std::optional<uint32_t> {
        uint32_t v = 0;
        for (int i = 0; i < 5; ++i) {
            if (!need(1)) return std::nullopt;
            const uint8_t b = file[at++];
            v = (v << 7) | (b & 0x7F);
            if (!(b & 0x80)) return v;
        }
        return std::nullopt;
    };
    if (!need(14) || std::string(file.begin(), file.begin() + 4) != "MThd") return std::nullopt;
    // The track count is the big-endian 16-bit field at offset 10; the first chunk is then taken
    // to start at offset 14, right after a six-byte header body.
    at = 10;
    const uint32_t chunks = be(2);
    at = 14;
    std::vector<RawEvent> events;
    for (size_t c = 0; c < chunks; ++c) {
        if (!need(8) || std::string(file.begin() + at, file.begin() + at + 4) != "MTrk")
            return std::nullopt;
        at += 4;
        const uint32_t length = be(4);
        // end may lie past the file, but reads stay bounded by need, and the check after the loop
        // demands that the events stop exactly at end.
        const size_t end = at + length;
        int64_t tick = 0;
        // Running status is kept per chunk and is set only by channel statuses, so a data byte
        // right after a meta or sysex repeats the last channel status.
        uint8_t running = 0;
        while (at < end) {
            const auto delta = vlq();
            if (!delta || !need(1)) return std::nullopt;
            tick += *delta;
            RawEvent e{c, tick, {}};
            uint8_t status = file[at];
            // A data byte in status position is not consumed: it becomes the first data byte of a
            // message with the running status.
            if (status < 0x80) {
                if (!running) return std::nullopt;
                status = running;
            } else {
                ++at;
            }
            e.message.push_back(status);
            if (status < 0xF0) {
                running = status;
                // Statuses 0xC0 to 0xDF have one data byte; all other channel statuses have two.
                const size_t n = (status & 0xE0) == 0xC0 ? 1 : 2;
                if (!need(n)) return std::nullopt;
                for (size_t i = 0; i < n; ++i)
                    e.message.push_back(file[at++]);
            } else if (status == 0xF0 || status == 0xFF) {
                // A meta event keeps its type byte ahead of the data.
                if (status == 0xFF) {
                    if (!need(1)) return std::nullopt;
                    e.message.push_back(file[at++]);
                }
                const auto length = vlq();
                if (!length || !need(*length)) return std::nullopt;
                e.message.insert(e.message.end(), file.begin() + at, file.begin() + at + *length);
                at += *length;
            } else {
                // Any other system status, such as F1 or F7, is rejected.
                return std::nullopt;
            }
            events.push_back(std::move(e));
        }
        // An event that overran the declared chunk length leaves at past end and fails here.
        if (at != end) return std::nullopt;
    }
    return events;
}

// The files of one folder of the shared corpus, sorted; empty when the corpus is absent.
inline std::vector<std::filesystem::path> corpusFiles(const char* folder) {
    namespace fs = std::filesystem;
    std::vector<fs::path> files;
    // CADENZO_CORPUS_DIR has to be defined by the build.
    const fs::path dir = fs::path(CADENZO_CORPUS_DIR) / folder;
    if (!fs::is_directory(dir)) return files;
    for (const auto& entry : fs::directory_iterator(dir))
        if (entry.is_regular_file()) files.push_back(entry.path());
    // Sorting keeps the order, and so the test output, the same on every run, since
    // directory_iterator gives no fixed order.
    std::sort(files.begin(), files.end());
    return files;
}

}  // namespace cadenzo::test
