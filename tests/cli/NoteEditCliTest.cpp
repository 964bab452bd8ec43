// cadenzo-cli edit's note and controller operations: --thin, --velocity and --quantize.

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "apps/cli/CliCommands.h"
#include "core/FileIO.h"
#include "seq/MidiSeq.h"
#include "tests/cli/CliTestSupport.h"
#include "tests/seq/EventBrief.h"
#include "tests/seq/Song.h"

namespace cadenzo {
namespace {

using Lines = std::vector<std::string>;

class NoteEditCli : public test::TTempFolderTest {
protected:
    struct TResult {
        int status;
        std::string out, err;
    };
    // Runs edit on the song and loads what it wrote into edited.
    TResult edit(const test::TSong& song, std::vector<std::string> operations) {
        const std::string in = path("in.mid");
        WriteFileAtomically(in, song.Bytes());
        std::vector<std::string> args = {"edit", in, path("out.mid")};
        args.insert(args.end(), operations.begin(), operations.end());
        std::ostringstream o, e;
        const int status = RunCli(args, o, e);
        if (status == 0) {
            EXPECT_TRUE(edited.LoadFile(path("out.mid")));
        }
        return {status, o.str(), e.str()};
    }
    Lines channelMessages(int track) const {
        Lines lines;
        for (const TTrackEvent* e : edited.Track(track))
            if (e->IsChannelMessage()) lines.push_back(test::brief(*e));
        return lines;
    }

    TMidiSeq edited;
};

// Ten ticks are about ten milliseconds at 120 beats a minute: every second event of the ramp
// goes, but the last; with a threshold of 5 ms nothing is close enough. Nothing is written for
// a bad argument.
TEST_F(NoteEditCli, ThinsAControllerRow) {
    test::TSong song;
    song.On(1).Note(0, 60, 5).Control(10, 1, 10).Control(20, 1, 20).Control(30, 1, 30);
    song.Control(40, 1, 40).Control(50, 1, 50).Control(50, 7, 100).Control(60, 7, 100);
    TResult r = edit(song, {"--thin", "1", "1"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "Thin Controls\n");  // the name is plural already
    EXPECT_EQ(channelMessages(1), (Lines{"0 90 3C 64", "5 80 3C 40", "10 B0 01 0A", "30 B0 01 1E",
                                         "50 B0 01 32", "50 B0 07 64", "60 B0 07 64"}));

    r = edit(song, {"--thin", "1", "1", "--threshold", "5", "--thin", "1", "7"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "Thin Controls\n");  // only the repeated volume
    EXPECT_EQ(channelMessages(1).size(), 8u);

    std::filesystem::remove(path("out.mid"));
    for (const auto& wrong : std::vector<std::vector<std::string>>{
             {"--thin", "1", "129"}, {"--thin", "1", "133"}, {"--thin", "9", "1"}}) {
        r = edit(song, wrong);
        EXPECT_EQ(r.status, 2) << wrong[2];
        EXPECT_NE(r.err.find("--thin"), std::string::npos) << r.err;
        EXPECT_FALSE(std::filesystem::exists(path("out.mid")));
    }
}

// Thinning one row is no edit of the track's setup: the program, volume and pitch bend before
// the first note stay at their ticks (as after Thin on the Controls page and Save), and an undo
// gives the song back as it was.
TEST_F(NoteEditCli, ThinningLeavesTheOtherRowsWhereTheyStand) {
    test::TSong song;
    song.On(1).Program(0, 5).Control(0, 7, 100).Bend(900, 8000).Note(1920, 60, 480);
    song.Control(2400, 10, 30).Control(2500, 10, 30);
    const Lines thinned = {"0 C0 05",       "0 B0 07 64",    "900 E0 40 3E",
                           "1920 90 3C 64", "2400 80 3C 40", "2400 B0 0A 1E"};
    TResult r = edit(song, {"--thin", "1", "10"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(channelMessages(1), thinned);

    r = edit(song, {"--thin", "1", "10", "--undo"});
    ASSERT_EQ(r.status, 0) << r.err;
    Lines whole = thinned;
    whole.push_back("2500 B0 0A 1E");
    EXPECT_EQ(channelMessages(1), whole);
}

TEST_F(NoteEditCli, SetsTheVelocityOfEveryNote) {
    test::TSong song;
    song.On(1).Note(0, 60, 100, 10).Note(200, 62, 100, 120);
    TResult r = edit(song, {"--velocity", "1", "90"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "On Velocity Changes\n");
    EXPECT_EQ(channelMessages(1),
              (Lines{"0 90 3C 5A", "100 80 3C 40", "200 90 3E 5A", "300 80 3E 40"}));
    r = edit(song, {"--velocity", "1", "0"});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("--velocity"), std::string::npos) << r.err;
}

// Without a snap setting in the song the grid is quarter notes; the track's own setting (here
// eighth notes) wins.
TEST_F(NoteEditCli, QuantizesToTheSongsSnapGrid) {
    test::TSong plain;
    plain.On(1).Note(130, 60, 200).Note(500, 62, 100);
    TResult r = edit(plain, {"--quantize", "1"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "Note Moves\n");
    EXPECT_EQ(channelMessages(1),
              (Lines{"0 90 3C 64", "200 80 3C 40", "480 90 3E 64", "580 80 3E 40"}));

    r = edit(plain, {"--quantize", "1", "--strength", "50", "--ends"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(channelMessages(1),
              (Lines{"65 90 3C 64", "405 80 3C 40", "490 90 3E 64", "780 80 3E 40"}));

    test::TSong eighths;
    TSnap snap;
    snap.Interval = siEighth;
    eighths.On(1).Add(MakeSnapSettings(snap)).Note(130, 60, 200).Note(500, 62, 100);
    r = edit(eighths, {"--quantize", "1"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(channelMessages(1),
              (Lines{"240 90 3C 64", "440 80 3C 40", "480 90 3E 64", "580 80 3E 40"}));

    r = edit(plain, {"--quantize", "1", "--strength", "101"});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("--quantize"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace cadenzo
