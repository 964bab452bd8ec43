/*
 * Tests the edit command by running whole command lines through RunCli on the demo song, with
 * operations applied in the order given. On success the command prints the names of the steps left
 * in its history, newest first, and writes the result; the tests reload it with TMidiSeq and
 * compare tracks, note times and setup values against the untouched demo. A failing operation must
 * give status 2, name that operation in the error text and leave no output file.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "apps/cli/CliCommands.h"
#include "core/FileIO.h"
#include "seq/MidiSeq.h"
#include "tests/cli/CliTestSupport.h"

namespace cadenzo {
namespace {

struct Result {
    int status;
    std::string out, err;
};

Result edit(std::vector<std::string> operations, const std::string& out) {
    // Always edits the demo song; the operations follow the input and output paths.
    std::vector<std::string> args = {"edit", test::DemoSong(), out};
    args.insert(args.end(), operations.begin(), operations.end());
    std::ostringstream o, e;
    const int status = RunCli(args, o, e);
    return {status, o.str(), e.str()};
}

class EditCli : public test::TTempFolderTest {};

TEST_F(EditCli, AppliesOperationsInOrderAndPrintsTheHistory) {
    const std::string out = path("edited.mid");
    // Here --volume and --delay belong to --copy-track, as --pan and --delay do in
    // CopiesATrackToAnotherChannel: the single --undo takes back the copy together with them, and
    // they leave no step of their own in the history.
    const Result r =
        edit({"--insert-measures", "2", "1", "3/4", "--copy-track", "2", "9", "--volume", "80",
              "--delay", "100ms", "--undo", "--remove-measures", "0", "1"},
             out);
    ASSERT_EQ(r.status, 0) << r.err;
    // The history is printed newest first, and the undone copy is no longer listed.
    EXPECT_EQ(r.out, "Remove Measures\nInsert Measures\n");
    TMidiSeq original, edited;
    ASSERT_TRUE(original.LoadFile(test::DemoSong()));
    ASSERT_TRUE(edited.LoadFile(out));
    EXPECT_EQ(edited.TrackCount(), original.TrackCount());  // the copy was undone
    // One 4/4 measure out, one 3/4 measure in: the flute's first note moves by a quarter.
    EXPECT_EQ(edited.Track(4).FirstNoteTime(), original.Track(4).FirstNoteTime() - 480);
}

// Redo gives back the step undone last: the same file as without the undo.
TEST_F(EditCli, RedoGivesBackTheStepUndoneLast) {
    const std::vector<std::string> operations = {"--insert-measures", "2", "1", "3/4",
                                                 "--copy-track",      "2", "9"};
    const Result plain = edit(operations, path("plain.mid"));
    ASSERT_EQ(plain.status, 0) << plain.err;
    std::vector<std::string> redone = operations;
    // Two undos take back the copy and then the insert; two redos put them back in the same order,
    // so the written bytes match the plain run exactly.
    redone.insert(redone.end(), {"--undo", "--undo", "--redo", "--redo"});
    const Result r = edit(redone, path("redone.mid"));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "Copy Track\nInsert Measures\n");
    EXPECT_EQ(ReadWholeFile(path("redone.mid")), ReadWholeFile(path("plain.mid")));
    // A new edit after an undo leaves nothing to redo.
    redone = operations;
    redone.insert(redone.end(), {"--undo", "--remove-measures", "0", "1", "--redo"});
    const Result refused = edit(redone, path("refused.mid"));
    // The refusal is a usage error naming --redo, and the whole command writes nothing, not even
    // the steps that succeeded before it.
    EXPECT_EQ(refused.status, 2);
    EXPECT_NE(refused.err.find("--redo: there is nothing to redo"), std::string::npos)
        << refused.err;
    EXPECT_FALSE(std::filesystem::exists(path("refused.mid")));
}

TEST_F(EditCli, CopiesAndPastesMeasures) {
    const std::string out = path("pasted.mid");
    const Result r =
        edit({"--copy-measures", "4", "5", "1", "2", "--paste-measures", "insert", "0", "1"}, out);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "Paste Insert Measures\n");
    TMidiSeq original, pasted;
    ASSERT_TRUE(original.LoadFile(test::DemoSong()));
    ASSERT_TRUE(pasted.LoadFile(out));
    // The two measures of 4/4 (3840 ticks at 480 per quarter) now open the song: their notes
    // are the notes of measures 4 and 5, and everything else comes 3840 ticks later.
    auto noteOns = [](const TTrack& track, int32_t from, int32_t to) {
        std::vector<int> keys;
        for (const TTrackEvent* e : track)
            if (e->IsNoteOn() && e->Time >= from && e->Time < to) keys.push_back(e->Data1);
        return keys;
    };
    // 7680 is 4 × 1920, so with 1920-tick 4/4 measures the demo's measure 4 starts there, and
    // measure numbers count from 0.
    EXPECT_EQ(noteOns(pasted.Track(1), 0, 3840), noteOns(original.Track(1), 7680, 11520));
    EXPECT_EQ(noteOns(pasted.Track(1), 3840, 7680), noteOns(original.Track(1), 0, 3840));
    EXPECT_EQ(pasted.Track(4).FirstNoteTime(), original.Track(4).FirstNoteTime() + 3840);
}

TEST_F(EditCli, CopiesATrackToAnotherChannel) {
    const std::string out = path("copied.mid");
    const Result r = edit({"--copy-track", "2", "9", "--pan", "20", "--delay", "5ticks"}, out);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "Copy Track\n");
    TMidiSeq seq;
    ASSERT_TRUE(seq.LoadFile(out));
    // The copy is found at index 3, just after its source track 2.
    const TTrack& copy = seq.Track(3);
    EXPECT_EQ(copy.Name, "Copy of 2 Fingered Bass");
    // The channel argument 9 is stored as 8, so channels are given from 1 on the command line.
    EXPECT_EQ(copy.Channel, 8);
    // The --pan value is read back as setup value 10, and --delay 5ticks shifts the copy's first
    // note 5 ticks past the source's.
    EXPECT_EQ(seq.GetSetupValue(copy, 10), 20);
    EXPECT_EQ(copy.FirstNoteTime(), seq.Track(2).FirstNoteTime() + 5);
}

TEST_F(EditCli, SetsATracksSetupValue) {
    const std::string out = path("setup.mid");
    // Each --setup becomes its own Control Change step; the value given under 132 is read back
    // under ckPitchBend and may go past 127, here 9000.
    const Result r = edit({"--setup", "2", "7", "55", "--setup", "2", "132", "9000"}, out);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "Control Change\nControl Change\n");
    TMidiSeq seq;
    ASSERT_TRUE(seq.LoadFile(out));
    EXPECT_EQ(seq.GetSetupValue(seq.Track(2), 7), 55);
    EXPECT_EQ(seq.GetSetupValue(seq.Track(2), ckPitchBend), 9000);
    // Refused are setup number 129, value 128 for number 7, and track 0; wrong[2] is streamed so a
    // failing case can be told apart.
    for (const auto& wrong : std::vector<std::vector<std::string>>{{"--setup", "2", "129", "1"},
                                                                   {"--setup", "2", "7", "128"},
                                                                   {"--setup", "0", "7", "1"}}) {
        const Result refused = edit(wrong, path("refused.mid"));
        EXPECT_EQ(refused.status, 2) << wrong[2];
        EXPECT_FALSE(std::filesystem::exists(path("refused.mid")));
    }
}

TEST_F(EditCli, AnOperationThatCannotApplySaysWhereAndWritesNothing) {
    const std::string out = path("never.mid");
    // Out-of-range measures, channels and tracks, an undo or redo with an empty history, a missing
    // file to append, an unknown option and an unreadable value all stop the command.
    const std::vector<std::vector<std::string>> bad = {
        {"--clear-measures", "0", "99", "1", "1"},
        {"--clear-measures", "0", "1", "1", "12"},
        {"--copy-track", "0", "1"},
        {"--copy-track", "2", "17"},
        {"--insert-measures", "1", "1", "3/5"},
        {"--undo"},
        {"--redo"},
        {"--append", path("missing.mid")},
        {"--wobble"},
        {"--tolerance", "maybe"},
        {"--paste-measures", "merge", "1", "1"},
    };
    for (const auto& operations : bad) {
        const Result r = edit(operations, out);
        EXPECT_EQ(r.status, 2) << operations.front();
        // The error text must contain the failing operation's own flag, for example
        // "--copy-track", so the user can see which step failed.
        EXPECT_NE(r.err.find(operations.front()), std::string::npos) << r.err;
        EXPECT_FALSE(std::filesystem::exists(out));
    }
}

}  // namespace
}  // namespace cadenzo
