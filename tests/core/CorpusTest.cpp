// Real files written by other programs: every valid one reads, and writing it back keeps its
// events. The check does not trust our own reader: the independent decoder of the tests lists
// the events of the original and of our copy.

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "core/Errors.h"
#include "core/FileIO.h"
#include "core/MidiFile.h"
#include "tests/core/IndependentDecoder.h"
#include "xg/XGDescriber.h"

namespace cadenzo {
namespace {

namespace fs = std::filesystem;
using namespace test;

std::vector<RawEvent> eventsAsRead(const TMidiFile& file) {
    // Turns each event into the same RawEvent shape that the independent decoder produces: track
    // index, time, status and message bytes.
    std::vector<RawEvent> events;
    for (size_t c = 0; c < file.Tracks.size(); ++c) {
        for (const TTrackEvent* e : *file.Tracks[c]) {
            RawEvent raw{c, e->Time, {e->Status}};
            if (e->IsSysEx()) {
                // A sysex event contributes all its bytes.
                const auto bytes = static_cast<const TSysExEvent*>(e)->Bytes();
                raw.message.assign(bytes.begin(), bytes.end());
            } else if (auto* text = dynamic_cast<const TStringEvent*>(e)) {
                raw.message.push_back(text->MetaType);
                raw.message.insert(raw.message.end(), text->Text.begin(), text->Text.end());
            } else if (auto* meta = dynamic_cast<const TMetaEvent*>(e)) {
                raw.message.push_back(meta->MetaType);
                // The meta bytes are taken from index MetaLength − 1 down to 0, so this order must
                // match what the decoder reads from the file.
                for (int i = meta->MetaLength - 1; i >= 0; --i)
                    raw.message.push_back(meta->MetaData[i]);
            } else {
                raw.message.push_back(e->Data1);
                // Program change and channel pressure (0xC0–0xDF) carry one data byte; for example
                // 0xD3 & 0xE0 = 0xC0, so Data2 is skipped.
                if ((e->Status & 0xE0) != 0xC0) raw.message.push_back(e->Data2);
            }
            events.push_back(std::move(raw));
        }
    }
    return events;
}

class CorpusFolder : public testing::TestWithParam<const char*> {};

TEST_P(CorpusFolder, EveryFileReadsAndCopiesWithTheSameEvents) {
    // GetParam names the corpus subfolder, "valid" or "xg_gs".
    const auto files = corpusFiles(GetParam());
    if (files.empty()) GTEST_SKIP() << "the shared corpus is not beside the checkout";
    // SysEx descriptions use the XG describer for the whole run; it is static, so it is built
    // once.
    static const TXGDescriber xgTexts;
    TMidiEnvironment env;
    env.SysExTexts = &xgTexts;
    for (const fs::path& path : files) {
        SCOPED_TRACE(path.filename().string());
        const Bytes original = ReadWholeFile(path.string());
        const auto expected = decodeIndependently(original);
        ASSERT_TRUE(expected.has_value()) << "the independent decoder cannot read it";
        const TMidiFile file = TMidiFile::Read(original, env);
        // The events as read must match the decoder's view of the original file.
        EXPECT_EQ(eventsAsRead(file), *expected);
        const Bytes copy = file.Write();
        const auto copied = decodeIndependently(copy);
        ASSERT_TRUE(copied.has_value());
        // The written copy is checked with the decoder too, not only with our own reader.
        EXPECT_EQ(*copied, *expected);
        for (const auto& track : file.Tracks)
            for (const TTrackEvent* e : *track)
                e->Description(env);  // never fails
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
            // Writing a file that read back in must reproduce the same bytes.
            EXPECT_EQ(TMidiFile::Read(copy).Write(), copy);
        } catch (const EMidiReadError& e) {
            // A read error must carry a non-empty message.
            EXPECT_STRNE(e.what(), "");
            ++failed;
        }
    }
    EXPECT_GT(failed, 0);  // the folder holds files that cannot be read
}

}  // namespace
}  // namespace cadenzo
