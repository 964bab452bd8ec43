/*
 * Runs the xg command on a small song and checks its listing of XG values, the file it writes
 * after --set changes, and how it refuses bad changes. The XGCli fixture writes in.mid before each
 * test. Its xg helper keeps the run away from a synthesizer or system ports and points it at
 * midioutputs.ini, which only the port-settings test creates. The sysex command is then used to
 * see where the written messages lie in the output file.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "core/FileIO.h"
#include "tests/cli/CliTestSupport.h"
#include "tests/seq/Song.h"

namespace cadenzo {
namespace {

using test::RunCommandLine;
using test::TCliRun;

class XGCli : public test::TTempFolderTest {
protected:
    void SetUp() override {
        // Runs before anything is written under path(), so in.mid is written after the base
        // fixture's own setup.
        TTempFolderTest::SetUp();
        // XG System On, part 1 volume 90, reverb return 50, drum setup 1 note 36 level 100;
        // part 2 volume 100 (its default); a note on track 1 at 1920.
        test::TSong song;
        // The part 1 volume sent again at 3000 comes after the note at 1920; the expected listings
        // show 90, not 60, for part 1.
        song.On(0)
            .SysExAt(0, {0xF0, 0x43, 0x10, 0x4C, 0x00, 0x00, 0x7E, 0x00, 0xF7})
            .SysExAt(10, {0xF0, 0x43, 0x10, 0x4C, 0x08, 0x00, 0x0B, 90, 0xF7})
            .SysExAt(20, {0xF0, 0x43, 0x10, 0x4C, 0x08, 0x01, 0x0B, 100, 0xF7})
            .SysExAt(30, {0xF0, 0x43, 0x10, 0x4C, 0x02, 0x01, 0x0C, 50, 0xF7})
            .SysExAt(40, {0xF0, 0x43, 0x10, 0x4C, 0x30, 36, 0x02, 100, 0xF7})
            .SysExAt(3000, {0xF0, 0x43, 0x10, 0x4C, 0x08, 0x00, 0x0B, 60, 0xF7});
        // This note at 1920 is the first note, and the messages placed after it are treated
        // differently from those before it.
        song.On(1).Note(1920, 60, 480);
        const std::vector<uint8_t> bytes = song.Bytes();
        WriteFileAtomically(path("in.mid"), bytes);
    }
    // xg with no devices but the settings the test writes.
    TCliRun xg(std::vector<std::string> more) {
        std::vector<std::string> args = {"xg", "--no-synthesizer", "--no-system-ports",
                                         "--settings", path("midioutputs.ini")};
        // Whatever the test passes follows the fixed options, so input and output paths and any
        // --set groups come last.
        args.insert(args.end(), more.begin(), more.end());
        return RunCommandLine(args);
    }
};

TEST_F(XGCli, ListsTheValuesThatDifferFromTheirDefaults) {
    const TCliRun r = xg({path("in.mid")});
    EXPECT_EQ(r.Status, 0) << r.Err;
    // Part 2 volume 100 is absent because it equals its default, while reverb return 50 is listed
    // in its display form, -2.2dB.
    EXPECT_EQ(r.Out,
              "Effect 1\t1\tReverb Return\t-2.2dB\n"
              "Multi Part\t1\tVolume\t90\n"
              "Drum Setup\t1:36\tLevel\t100\n");
}

TEST_F(XGCli, SetsValuesAndWritesTheMemoryBack) {
    // Part 1 is set to 100 through lower-case names, and the expected listing no longer shows part
    // 1, so names match regardless of case and a value set back to its default drops out.
    TCliRun r = xg({path("in.mid"), path("out.mid"), "--set", "Multi Part", "2", "Volume", "80",
                    "--set", "multi part", "1", "volume", "100", "--set", "Effect 1", "1",
                    "Variation Type", std::to_string(0x46 * 128)});
    ASSERT_EQ(r.Status, 0) << r.Err;
    r = xg({path("out.mid")});
    EXPECT_EQ(r.Out,
              "Effect 1\t1\tReverb Return\t-2.2dB\n"
              "Effect 1\t1\tVariation Type\tTREMOLO\n"
              "Multi Part\t2\tVolume\t80\n"
              "Drum Setup\t1:36\tLevel\t100\n");
    // The initial messages are the memory's, spaced out after XG System On; the message after
    // the first note stays where it was.
    r = RunCommandLine({"sysex", path("out.mid"), "--all"});
    // After XG Reset at 0 the memory's messages follow every 5 ticks (5, 10, 15, 20), while the
    // part 1 volume at 3000 keeps its tick.
    EXPECT_EQ(r.Out,
              "0\tXG Reset\t9\n"
              "5\tXG Reverb Return=-2.2dB\t9\n"
              "10\tXG Variation Type=TREMOLO\t10\n"
              "15\tXG Part 2 Volume=80\t9\n"
              "20\tXG Drum 1 Note C1 Level=100\t9\n"
              "3000\tXG Part 1 Volume=60\t9\n");
    r = RunCommandLine({"sysex", path("out.mid")});
    // Without --all the listing leaves out the message at 3000, which lies after the first note.
    EXPECT_EQ(r.Out.find("3000"), std::string::npos);
}

// An EQ type brings its preset into the bands without writing them; Master Tune is one number
// of 0 to 2047; an effect parameter goes by its type's name, as the listing shows it.
TEST_F(XGCli, SetsValuesAsTheEditorsShowThem) {
    // EQ Type 3 is listed as Rock with no band values of its own, and Master Tune 1034 is listed
    // as +1 cents.
    TCliRun r =
        xg({path("in.mid"), path("out.mid"), "--set", "Multi Eq", "1", "EQ Type", "3", "--set",
            "System", "1", "Master Tune", "1034", "--set", "Effect 1", "1", "Reverb Time", "30"});
    ASSERT_EQ(r.Status, 0) << r.Err;
    r = xg({path("out.mid")});
    EXPECT_EQ(r.Out,
              "System\t1\tMaster Tune\t+1 cents\n"
              "Effect 1\t1\tReverb Time\t3.3 s\n"
              "Effect 1\t1\tReverb Return\t-2.2dB\n"
              "Multi Eq\t1\tEQ Type\tRock\n"
              "Multi Part\t1\tVolume\t90\n"
              "Drum Setup\t1:36\tLevel\t100\n");
}

TEST_F(XGCli, ReadsThePortsXGSettings) {
    const std::string capture = path("sent.txt");
    // The capture port's section allows one extra effect and 32 parts, which the refusal cases
    // show are otherwise rejected ("The port has no Effect 2", "from 1 to 16").
    const std::string settings =
        "[Capture to " + capture + "]\nXG Number of Effects=1\nXG Number of Parts=32\n";
    WriteFileAtomically(path("midioutputs.ini"),
                        std::vector<uint8_t>(settings.begin(), settings.end()));
    const TCliRun r =
        xg({path("in.mid"), path("out.mid"), "--capture", capture, "--set", "Effect 2", "1", "Type",
            std::to_string(0x4A * 128), "--set", "Multi Part", "32", "Volume", "1"});
    ASSERT_EQ(r.Status, 0) << r.Err;
    // Reading out.mid back through the same capture port is what lets Effect 2 appear in its
    // listing.
    EXPECT_NE(
        xg({path("out.mid"), "--capture", capture}).Out.find("Effect 2\t1\tType\tOVER DRIVE\n"),
        std::string::npos);
}

TEST_F(XGCli, RefusesABadChangeAndWritesNothing) {
    struct Case {
        std::vector<std::string> set;
        const char* error;
    };
    // Each error is a substring of the expected message, and each case runs on its own against the
    // same in.mid and out.mid.
    const Case cases[] = {
        {{"Multi Pert", "1", "Volume", "20"}, "Unknown XG block 'Multi Pert'"},
        {{"Multi Part", "1", "Loudness", "20"}, "Multi Part has no parameter 'Loudness'\n"},
        {{"Multi Part", "1", "Volume", "128"}, "'128' is not a value of Volume (0 to 127)\n"},
        {{"Multi Part", "17", "Volume", "1"}, "from 1 to 16, not '17'"},
        {{"Effect 1", "1", "Reverb Parameter 1", "70"},
         "'70' is not a value of Reverb Time (0 to 69)\n"},
        {{"Effect 1", "1", "Reverb Time", "0x10"}, "'0x10' is not a value of Reverb Time"},
        {{"Effect 1", "1", "Reverb Parameter 6", "1"}, "has no parameter 'Reverb Parameter 6'"},
        {{"Multi Eq", "1", "EQ Type", "7"}, "'7' is not a value of EQ Type (0 to 4)\n"},
        {{"Multi Eq", "1", "EQ Shape 1", "5"}, "'5' is not a value of EQ Shape 1 (0 to 1)\n"},
        {{"System", "1", "Master Tune", "2048"},
         "'2048' is not a value of Master Tune (0 to 2047)\n"},
        {{"Effect 1", "1", "Chorus Type", "5"}, "one of the effect's types"},
        {{"Effect 2", "1", "Type", "0"}, "The port has no Effect 2"},
        {{"Drum Setup", "1", "Level", "0"}, "SETUP:NOTE"},
        {{"Drum Setup", "1:92", "Level", "0"}, "from 13 to 91"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {path("in.mid"), path("out.mid"), "--set"};
        args.insert(args.end(), c.set.begin(), c.set.end());
        const TCliRun r = xg(args);
        EXPECT_NE(r.Status, 0);
        EXPECT_NE(r.Err.find(c.error), std::string::npos) << r.Err;
        // Every case must fail before out.mid exists; if one case wrote it, the later cases would
        // fail this check as well.
        EXPECT_FALSE(std::filesystem::exists(path("out.mid"))) << c.error;
    }
    // With --set but no output file, the run ends with status 2.
    EXPECT_EQ(xg({path("in.mid"), "--set", "Multi Part", "1", "Volume", "20"}).Status, 2);
}

}  // namespace
}  // namespace cadenzo
