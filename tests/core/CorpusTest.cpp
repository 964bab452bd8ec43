// Real files written by other programs: every valid one reads, and writing it back keeps its
// events. The check does not trust our own reader: a small decoder written here from the file
// format, independent of the library, lists the events of the original and of our copy.

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "core/Errors.h"
#include "core/FileIO.h"
#include "core/MidiFile.h"
#include "xg/XGDescriber.h"

namespace cadenzo {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// One event: its chunk, absolute tick and the message bytes (status or FF type or F0 first).
struct RawEvent {
    size_t chunk;
    int64_t tick;
    Bytes message;
    bool operator==(const RawEvent&) const = default;
};

std::ostream& operator<<(std::ostream& out, const RawEvent& e) {
    out << "chunk " << e.chunk << " tick " << e.tick << ":";
    for (uint8_t b : e.message) out << ' ' << std::hex << int(b) << std::dec;
    return out;
}

std::optional<std::vector<RawEvent>> decodeIndependently(const Bytes& file) {
    size_t at = 0;
    auto need = [&](size_t n) { return at + n <= file.size(); };
    auto be = [&](size_t n) {
        uint32_t v = 0;
        for (size_t i = 0; i < n; ++i) v = (v << 8) | file[at++];
        return v;
    };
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
    at = 10;
    const uint32_t chunks = be(2);
    at = 14;
    std::vector<RawEvent> events;
    for (size_t c = 0; c < chunks; ++c) {
        if (!need(8) || std::string(file.begin() + at, file.begin() + at + 4) != "MTrk")
            return std::nullopt;
        at += 4;
        const uint32_t length = be(4);
        const size_t end = at + length;
        int64_t tick = 0;
        uint8_t running = 0;
        while (at < end) {
            const auto delta = vlq();
            if (!delta || !need(1)) return std::nullopt;
            tick += *delta;
            RawEvent e{c, tick, {}};
            uint8_t status = file[at];
            if (status < 0x80) {
                if (!running) return std::nullopt;
                status = running;
            } else {
                ++at;
            }
            e.message.push_back(status);
            if (status < 0xF0) {
                running = status;
                const size_t n = (status & 0xE0) == 0xC0 ? 1 : 2;
                if (!need(n)) return std::nullopt;
                for (size_t i = 0; i < n; ++i) e.message.push_back(file[at++]);
            } else if (status == 0xF0 || status == 0xFF) {
                if (status == 0xFF) {
                    if (!need(1)) return std::nullopt;
                    e.message.push_back(file[at++]);
                }
                const auto length = vlq();
                if (!length || !need(*length)) return std::nullopt;
                e.message.insert(e.message.end(), file.begin() + at, file.begin() + at + *length);
                at += *length;
            } else {
                return std::nullopt;
            }
            events.push_back(std::move(e));
        }
        if (at != end) return std::nullopt;
    }
    return events;
}

std::vector<RawEvent> eventsAsRead(const TMidiFile& file) {
    std::vector<RawEvent> events;
    for (size_t c = 0; c < file.Tracks.size(); ++c) {
        for (const TTrackEvent* e : *file.Tracks[c]) {
            RawEvent raw{c, e->Time, {e->Status}};
            if (e->IsSysEx()) {
                const auto bytes = static_cast<const TSysExEvent*>(e)->Bytes();
                raw.message.assign(bytes.begin(), bytes.end());
            } else if (auto* text = dynamic_cast<const TStringEvent*>(e)) {
                raw.message.push_back(text->MetaType);
                raw.message.insert(raw.message.end(), text->Text.begin(), text->Text.end());
            } else if (auto* meta = dynamic_cast<const TMetaEvent*>(e)) {
                raw.message.push_back(meta->MetaType);
                for (int i = meta->MetaLength - 1; i >= 0; --i) raw.message.push_back(meta->MetaData[i]);
            } else {
                raw.message.push_back(e->Data1);
                if ((e->Status & 0xE0) != 0xC0) raw.message.push_back(e->Data2);
            }
            events.push_back(std::move(raw));
        }
    }
    return events;
}

std::vector<fs::path> corpusFiles(const char* folder) {
    std::vector<fs::path> files;
    const fs::path dir = fs::path(CADENZO_CORPUS_DIR) / folder;
    if (!fs::is_directory(dir)) return files;
    for (const auto& entry : fs::directory_iterator(dir))
        if (entry.is_regular_file()) files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

class CorpusFolder : public testing::TestWithParam<const char*> {};

TEST_P(CorpusFolder, EveryFileReadsAndCopiesWithTheSameEvents) {
    const auto files = corpusFiles(GetParam());
    if (files.empty()) GTEST_SKIP() << "the shared corpus is not beside the checkout";
    static const TXGDescriber xgTexts;
    TMidiEnvironment env;
    env.SysExTexts = &xgTexts;
    for (const fs::path& path : files) {
        SCOPED_TRACE(path.filename().string());
        const Bytes original = ReadWholeFile(path.string());
        const auto expected = decodeIndependently(original);
        ASSERT_TRUE(expected.has_value()) << "the independent decoder cannot read it";
        const TMidiFile file = TMidiFile::Read(original, env);
        EXPECT_EQ(eventsAsRead(file), *expected);
        const Bytes copy = file.Write();
        const auto copied = decodeIndependently(copy);
        ASSERT_TRUE(copied.has_value());
        EXPECT_EQ(*copied, *expected);
        for (const auto& track : file.Tracks)
            for (const TTrackEvent* e : *track) e->Description(env);  // never fails
    }
}

INSTANTIATE_TEST_SUITE_P(Shared, CorpusFolder, testing::Values("valid", "xg_gs"));

TEST(Corpus, MalformedFilesGiveAReadErrorOrReadCleanly) {
    const auto files = corpusFiles("malformed");
    if (files.empty()) GTEST_SKIP() << "the shared corpus is not beside the checkout";
    int failed = 0;
    for (const fs::path& path : files) {
        SCOPED_TRACE(path.filename().string());
        try {
            const TMidiFile file = TMidiFile::Read(ReadWholeFile(path.string()));
            // What reads must also write and read back the same.
            const Bytes copy = file.Write();
            EXPECT_EQ(TMidiFile::Read(copy).Write(), copy);
        } catch (const EMidiReadError& e) {
            EXPECT_STRNE(e.what(), "");
            ++failed;
        }
    }
    EXPECT_GT(failed, 0);  // the folder holds files that cannot be read
}

}  // namespace
}  // namespace cadenzo
