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
    const auto songs = test::EditSongs(CADENZO_CORPUS_DIR, 8 * 1024);
    if (songs.size() < 2) GTEST_SKIP() << "no shared corpus";
    runChains(songs, 2, 500);
}

// Every operation on every corpus song that loads, in the track list and in views that leave
// the setups' layout for later: undoing what it did saves the very bytes the song saves to when
// nothing was done, also when the song was saved in between, and redoing it saves the bytes
// the operation itself left. Breaking up, converting and a new division clear the history and
// are left out. The larger songs are left out too: they take long and reach no other code.
TEST(EditProperty, AnOperationUndoneSavesTheSongAsIfItHadNeverBeenMadeAndRedoneAsMade) {
    const auto songs = test::EditSongs(CADENZO_CORPUS_DIR, 64 * 1024);
    if (songs.size() < 2) GTEST_SKIP() << "no shared corpus";
    std::mt19937 random(3);
    std::uniform_int_distribution<int> byte(0, 255);
    static constexpr TViewMode kViews[] = {vmTrackList, vmMeasures, vmNotes, vmControls};
    int failures = 0;
    for (size_t n = 0; n < songs.size() && failures < 10; ++n) {
        for (int code = 0; code < 43 && failures < 10; ++code) {
            if (code == 11 || code == 19 || code == 20) continue;
            for (int round = 0; round < 2; ++round) {
                const TViewMode view = kViews[(code + round * 2 + static_cast<int>(n)) % 4];
                // The song in the view; entering it may lay out what waited, a command of its
                // own that is not the operation's.
                const auto load = [&](TMidiSeq& seq) {
                    ASSERT_TRUE(seq.LoadBytes(songs[n]));
                    seq.UserViewMode = view;
                    seq.SetViewMode(view);
                };
                TMidiSeq plain;
                load(plain);
                const std::vector<uint8_t> expected = plain.SaveBytes();

                std::vector<uint8_t> arguments(24);
                for (uint8_t& b : arguments)
                    b = static_cast<uint8_t>(byte(random));
                const auto apply = [&](TMidiSeq& seq) {
                    TMemoryClipboard clipboard;
                    test::TEditInput in(arguments);
                    try {
                        test::applyOne(seq, clipboard, in, code, songs);
                    } catch (const ECadenzoError&) {
                    }
                };
                const auto where = [&] {
                    return "song " + std::to_string(n) + " (" + std::to_string(songs[n].size()) +
                           " bytes), view " + std::to_string(view) + ", operation " +
                           std::to_string(code) + ", arguments " + hexOf(arguments);
                };
                const auto check = [&](bool holds, const char* what) {
                    if (holds) return true;
                    ADD_FAILURE() << what << ": " << where();
                    ++failures;
                    return false;
                };

                // Saved straight after the operation, then undone.
                TMidiSeq made;
                load(made);
                const int madeFrom = made.UndoCount();
                apply(made);
                const std::vector<uint8_t> madeBytes = made.SaveBytes();
                while (made.UndoCount() > madeFrom)
                    made.Undo();
                if (!check(made.SaveBytes() == expected, "undone after a save")) continue;

                // Undone, then redone.
                TMidiSeq seq;
                load(seq);
                const int from = seq.UndoCount();
                apply(seq);
                const int commands = seq.UndoCount();
                while (seq.UndoCount() > from)
                    seq.Undo();
                if (!check(seq.SaveBytes() == expected, "undone")) continue;
                while (seq.RedoCount() > 0)
                    seq.Redo();
                check(seq.UndoCount() == commands && seq.SaveBytes() == madeBytes, "redone");
            }
        }
    }
}

}  // namespace
}  // namespace cadenzo
