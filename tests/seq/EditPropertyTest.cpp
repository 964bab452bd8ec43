// Random chains of edits on the built-in song and the corpus songs: whatever the edits, every
// track stays in time order, and the song saves, loads back with the same events and saves to
// the same bytes. The chains are those of the operations fuzz target, drawn from fixed seeds so
// that a failure repeats; the failing input is printed in hexadecimal for the fuzz target's
// regression folder.

#include <gtest/gtest.h>

#include <cstdio>
#include <random>

#include "tests/fuzz/EditOperations.h"
#include "tests/fuzz/EditSongs.h"

namespace cadenzo {
namespace {

std::string hexOf(const std::vector<uint8_t>& bytes) {
    std::string text;
    char two[3];
    for (uint8_t b : bytes) {
        std::snprintf(two, sizeof two, "%02x", b);
        text += two;
    }
    return text;
}

void runChains(const std::vector<std::vector<uint8_t>>& songs, uint32_t seed, int chains) {
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> byte(0, 255);
    std::uniform_int_distribution<int> length(8, 200);
    for (int n = 0; n < chains; ++n) {
        std::vector<uint8_t> input(static_cast<size_t>(length(random)));
        for (uint8_t& b : input)
            b = static_cast<uint8_t>(byte(random));
        try {
            test::RunEditChain(songs, input);
        } catch (const test::TChainFailure& failure) {
            ADD_FAILURE() << failure.what() << "\ninput " << hexOf(input);
            return;
        }
    }
}

TEST(EditProperty, ChainsOfEditsOnTheBuiltInSongSaveAndLoadAsTheyStand) {
    runChains({test::BuiltInEditSong()}, 1, 1000);
}

TEST(EditProperty, ChainsOfEditsOnTheCorpusSongsSaveAndLoadAsTheyStand) {
    const auto songs = test::EditSongs(CADENZO_CORPUS_DIR);
    if (songs.size() < 2) GTEST_SKIP() << "no shared corpus";
    runChains(songs, 2, 500);
}

// Every operation on every corpus song, then Undo until nothing is left to undo: the song saves
// to the very bytes it saves to when nothing was done. Breaking up, converting and a new
// division cannot be undone and are left out.
TEST(EditProperty, AnOperationUndoneSavesTheSongAsIfItHadNeverBeenMade) {
    const auto songs = test::EditSongs(CADENZO_CORPUS_DIR, 1 << 20);
    if (songs.size() < 2) GTEST_SKIP() << "no shared corpus";
    std::mt19937 random(3);
    std::uniform_int_distribution<int> byte(0, 255);
    for (size_t n = 0; n < songs.size(); ++n) {
        TMidiSeq plain;
        ASSERT_TRUE(plain.LoadBytes(songs[n]));
        const std::vector<uint8_t> expected = plain.SaveBytes();
        for (int code = 0; code < 43; ++code) {
            if (code == 11 || code == 19 || code == 20) continue;
            std::vector<uint8_t> arguments(24);
            for (uint8_t& b : arguments)
                b = static_cast<uint8_t>(byte(random));
            TMidiSeq seq;
            ASSERT_TRUE(seq.LoadBytes(songs[n]));
            TMemoryClipboard clipboard;
            test::TEditInput in(arguments);
            try {
                test::applyOne(seq, clipboard, in, code, songs);
            } catch (const ECadenzoError&) {
            }
            while (seq.UndoCount() > 0)
                seq.Undo();
            if (seq.SaveBytes() != expected) {
                ADD_FAILURE() << "song " << n << ", operation " << code << ", arguments "
                              << hexOf(arguments);
                return;
            }
        }
    }
}

}  // namespace
}  // namespace cadenzo
