/*
 * Runs the patches, tracks, columns and import commands through RunCommandLine in a temporary
 * folder, and checks what they print, their exit status and the files they leave. A fixture helper
 * saves a three-entry patch list, which tests then list or look names up in. Judging by the
 * expectations, status 0 is success, 1 a file that cannot be read or imported, and 2 a wrong
 * command line. Failed imports are also checked to leave the target file byte for byte as it was.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "apps/cadenzo/tracks/TrackControl.h"
#include "core/FileIO.h"
#include "patches/PatchList.h"
#include "tests/cli/CliTestSupport.h"
#include "tests/patches/BankBuilders.h"

namespace cadenzo {
namespace {

using test::RunCommandLine;

class PatchCli : public test::TTempFolderTest {
protected:
    // Each call writes the same list.pmp again: a folder and a melodic patch, then a drum patch. A
    // test that calls it twice gets the same file back.
    std::string writeList() {
        TPatchList list;
        list.Add("Keys", patchkey::Folder(1));
        list.Add("Grand", patchkey::Make(2, false, 0, 0, 0));
        list.Add("Kit", patchkey::Make(1, true, 0, 127, 0));
        const std::string file = path("list.pmp");
        list.SaveToFile(file);
        return file;
    }
};

TEST_F(PatchCli, ListsEntriesAndNamesAPatchByTheMatchingRules) {
    const std::string file = writeList();
    auto run = RunCommandLine({"patches", file});
    EXPECT_EQ(run.Status, 0) << run.Err;
    // Each line prints the key's fields in the order given to patchkey::Make, followed by the
    // name. For example, Make(1, true, 0, 127, 0) prints as 1 1 0 127 0. The folder prints only
    // its first field and leaves the other three key fields empty.
    EXPECT_EQ(run.Out, "1\t0\t\t\t\tKeys\n2\t0\t0\t0\t0\tGrand\n1\t1\t0\t127\t0\tKit\n");

    // The expected outputs pin down the matching rules. Grand is found although 255 and -1 differ
    // from its stored zeros. A near miss prints the name after "? ". Setting --drum reaches Kit.
    // No match prints "?", and a first number of -1 prints "-".
    struct {
        std::vector<std::string> args;
        const char* out;
    } cases[] = {
        {{"--name", "0", "255", "-1"}, "Grand\n"},
        {{"--name", "0", "3", "0"}, "? Grand\n"},
        {{"--name", "0", "127", "0", "--drum"}, "Kit\n"},
        {{"--name", "5", "0", "0"}, "?\n"},
        {{"--name", "-1", "0", "0"}, "-\n"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = {"patches", file};
        args.insert(args.end(), c.args.begin(), c.args.end());
        run = RunCommandLine(args);
        EXPECT_EQ(run.Status, 0) << run.Err;
        // The first number after --name labels a failing case.
        EXPECT_EQ(run.Out, c.out) << c.args[1];
    }
}

TEST_F(PatchCli, BadFilesAndArgumentsFailInWords) {
    const std::string broken = path("broken.pmp");
    // A short byte sequence that the list reader must refuse, so the run fails with status 1 and
    // the error names the file.
    WriteFileAtomically(broken, {'C', 'Z', 'P', 'F', 0, 5, 0, 0, 0, 100, 0, 0, 0});
    for (const auto& args : std::vector<std::vector<std::string>>{
             {"patches", broken}, {"patches", path("absent.pmp")}}) {
        const auto run = RunCommandLine(args);
        EXPECT_EQ(run.Status, 1);
        EXPECT_NE(run.Err.find(args[1]), std::string::npos) << run.Err;
    }
    // A non-numeric field after --name is a usage error, status 2. That keeps it apart from the
    // file errors above.
    const auto run = RunCommandLine({"patches", writeList(), "--name", "0", "x", "0"});
    EXPECT_EQ(run.Status, 2);
}

TEST_F(PatchCli, TracksGainsAPatchNameColumn) {
    const std::string list = path("gm.pmp");
    TPatchList gm;
    gm.Add("Electric Piano 1", patchkey::Make(1, false, 4, 0, 0));
    gm.SaveToFile(list);
    const auto plain = RunCommandLine({"tracks", test::DemoSong()});
    const auto named = RunCommandLine({"tracks", test::DemoSong(), "--patches", list});
    ASSERT_EQ(named.Status, 0) << named.Err;
    // Every line is the plain line and one more field; the conductor has no program.
    std::istringstream plainLines(plain.Out), namedLines(named.Out);
    std::string p, n;
    std::vector<std::string> names;
    while (std::getline(plainLines, p) && std::getline(namedLines, n)) {
        // The loop stops at the shorter output. Each named line must be its plain line plus a tab,
        // which proves the patch name is a new last column and nothing else moves.
        ASSERT_EQ(n.substr(0, p.size() + 1), p + "\t");
        names.push_back(n.substr(p.size() + 1));
    }
    // There must be at least three lines so the indexes below exist. The second track matches the
    // list's one entry, and the third track matches nothing and prints "?".
    ASSERT_GE(names.size(), 3u);
    EXPECT_EQ(names[0], "-");
    EXPECT_EQ(names[1], "Electric Piano 1");
    EXPECT_EQ(names[2], "?");
}

TEST_F(PatchCli, ColumnsWritesTheDefaultSetAndListsAFile) {
    const std::string file = path("default.tcs");
    auto run = RunCommandLine({"columns", "--default", file});
    ASSERT_EQ(run.Status, 0) << run.Err;
    // The written file must equal what WriteColumnSet produces for DefaultTrackControls, byte for
    // byte.
    EXPECT_EQ(ReadWholeFile(file), WriteColumnSet(DefaultTrackControls()));
    run = RunCommandLine({"columns", file});
    EXPECT_EQ(run.Status, 0);
    // The inner find gives the end of line one, and the outer find the end of line two. Adding 1
    // keeps that newline, so exactly the first two lines are compared.
    EXPECT_EQ(run.Out.substr(0, run.Out.find('\n', run.Out.find('\n') + 1) + 1),
              "#\ttcnumber\t0\tdtText\t0\nType\ttctracktype\t0\tdtText\t0\n");
    EXPECT_NE(run.Out.find("Pitch Bend\ttccontrol\t132\tdtSlider\t0\n"), std::string::npos);

    // A truncated file lists the columns before the fault, then fails.
    auto bytes = ReadWholeFile(file);
    // Cutting three bytes damages only the tail. Modulation still prints, but Pitch Bend no longer
    // does, and the status is 1.
    bytes.resize(bytes.size() - 3);
    WriteFileAtomically(file, bytes);
    run = RunCommandLine({"columns", file});
    EXPECT_EQ(run.Status, 1);
    EXPECT_NE(run.Out.find("Modulation\t"), std::string::npos);
    EXPECT_EQ(run.Out.find("Pitch Bend"), std::string::npos);
    EXPECT_NE(run.Err.find(file), std::string::npos);
}

TEST_F(PatchCli, ImportsABankSortedAndOptionallyFiledByFamily) {
    const std::string bank = path("bank.sf2");
    WriteFileAtomically(bank, test::SoundFont({{"Kit", 0, 128, 0},
                                               {"Trumpet", 56, 0, 0},
                                               {"Grand", 0, 0, 0},
                                               {"Grand Var", 0, 8, 0}}));
    const std::string out = path("out.pmp");
    auto run = RunCommandLine({"patches", "--import", bank, out});
    ASSERT_EQ(run.Status, 0) << run.Err;
    run = RunCommandLine({"patches", out});
    // The presets were written out of order but come back sorted. The three melodic ones appear by
    // their numbers, and the drum preset comes last with a drum flag of 1.
    EXPECT_EQ(run.Out,
              "1\t0\t0\t0\t0\tGrand\n1\t0\t0\t0\t8\tGrand Var\n"
              "1\t0\t56\t0\t0\tTrumpet\n1\t1\t0\t1\t0\tKit\n");

    run = RunCommandLine({"patches", "--import", bank, out, "--gm-categories"});
    ASSERT_EQ(run.Status, 0) << run.Err;
    run = RunCommandLine({"patches", out});
    // With --gm-categories, melodic patches move down one level under family folders such as Piano
    // and Brass. The drum kit stays at level 1 outside any folder.
    EXPECT_EQ(run.Out,
              "1\t0\t\t\t\tPiano\n2\t0\t0\t0\t0\tGrand\n2\t0\t0\t0\t8\tGrand Var\n"
              "1\t0\t\t\t\tBrass\n2\t0\t56\t0\t0\tTrumpet\n1\t1\t0\t1\t0\tKit\n");
}

TEST_F(PatchCli, ABankThatCannotBeImportedLeavesTheTargetAsItWas) {
    const std::string out = writeList();
    const std::vector<uint8_t> before = ReadWholeFile(out);
    const std::string ghost = path("ghost.sf2");
    // A SoundFont with one preset that the importer rejects with the index-out-of-range message
    // below.
    WriteFileAtomically(ghost, test::SoundFont({{"Ghost", 0, 0, 9}}));
    const std::string midi = path("song.dls");
    // A standard MIDI file header saved under a DLS name, so the bank reader finds no RIFF chunk.
    WriteFileAtomically(midi, {'M', 'T', 'h', 'd', 0, 0, 0, 6});
    const std::string empty = path("empty.sf2");
    WriteFileAtomically(empty, test::SoundFont({}));
    // The last three cases are usage errors: the target given as the bank, a missing target, and
    // an unknown flag. Each is still checked to leave the target untouched.
    const struct {
        std::vector<std::string> Args;
        int Status;
        std::string Says;
    } cases[] = {
        {{ghost, out}, 1, "Sound Fount Instrument List index out of range"},
        {{midi, out}, 1, "holds no RIFF chunk"},
        {{path("absent.dls"), out}, 1, path("absent.dls")},
        {{empty, out}, 1, "holds no presets"},
        {{out, out}, 2, "BANK must be"},
        {{ghost}, 2, "--import takes"},
        {{ghost, out, "--gm"}, 2, "--import takes"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = {"patches", "--import"};
        args.insert(args.end(), c.Args.begin(), c.Args.end());
        const auto run = RunCommandLine(args);
        EXPECT_EQ(run.Status, c.Status) << c.Says;
        EXPECT_NE(run.Err.find(c.Says), std::string::npos) << run.Err;
        EXPECT_EQ(ReadWholeFile(out), before) << c.Says;
    }
}

TEST_F(PatchCli, TheCorpusDlsCollectionImports) {
    const std::string bank = std::string(CADENZO_CORPUS_DIR) + "/banks/crafted__gm-sampler.dls";
    // The test is skipped, not failed, where the shared corpus is not checked out.
    if (!std::filesystem::exists(bank)) GTEST_SKIP() << "no shared corpus at " << bank;
    const std::string out = path("sampler.pmp");
    ASSERT_EQ(RunCommandLine({"patches", "--import", bank, out, "--gm-categories"}).Status, 0);
    TPatchList list;
    list.LoadFromFile(out, {});
    // 16 family folders with one voice each, then the drum kit at the top level.
    ASSERT_EQ(list.Count(), 16 * 2 + 1);
    // Folder f sits at index 2f and its voice at 2f+1. So index 30 is the 16th folder, and 32 = 16
    // × 2 is the kit after all the folders.
    EXPECT_EQ(list.Entry(0).Name, "Piano");
    EXPECT_EQ(list.Entry(1).Name, "Acoustic Grand Piano");
    EXPECT_EQ(list.Entry(30).Name, "Sound Effects");
    EXPECT_EQ(list.Entry(32).Name, "Sampler Drum Kit");
    EXPECT_TRUE(patchkey::Drum(list.Entry(32).Key));
}

}  // namespace
}  // namespace cadenzo
