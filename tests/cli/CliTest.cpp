/*
 * Drives each command of the command-line tool through RunCli, with its output and error text
 * caught in string streams, and compares the results with the demo song's own contents or with
 * files written into a temporary folder. A status of 0 means success, 1 a file that cannot be read
 * or written, and 2 a wrong command, option or value. Round trips such as save then events check
 * written files by reading them back through the same tool.
 */
#include "apps/cli/CliCommands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>

#include "core/FileIO.h"
#include "core/MidiFile.h"
#include "tests/cli/CliTestSupport.h"
#include "tests/seq/Song.h"

namespace cadenzo {
namespace {

namespace fs = std::filesystem;
using namespace test;

struct CliResult {
    int status;
    std::string out, err;
};

// Takes the arguments by value and returns the status together with everything written to the two
// streams.
CliResult run(std::vector<std::string> args) {
    std::ostringstream out, err;
    const int status = RunCli(args, out, err);
    return {status, out.str(), err.str()};
}

const std::string& demo = test::DemoSong();

class CliFiles : public test::TTempFolderTest {};

TEST(Cli, InfoShowsTheHeaderAndEventsPerChunk) {
    const CliResult r = run({"info", demo});
    ASSERT_EQ(r.status, 0) << r.err;
    // The expected header and counts come from reading the same demo file, so the test follows
    // whatever the demo holds.
    const TMidiFile file = TMidiFile::Read(ReadWholeFile(demo));
    std::string expected = "Format: 1\nTracks: " + std::to_string(file.Tracks.size()) +
                           "\nDivision: " + std::to_string(file.Division) + "\n";
    for (size_t i = 0; i < file.Tracks.size(); ++i)
        expected += "Track " + std::to_string(i) + ": " + std::to_string(file.Tracks[i]->Count()) +
                    " events\n";
    EXPECT_EQ(r.out, expected);
}

TEST(Cli, EventsPrintsOneTabSeparatedLinePerEvent) {
    const CliResult all = run({"events", demo});
    ASSERT_EQ(all.status, 0) << all.err;
    const CliResult one = run({"events", demo, "--track", "1"});
    ASSERT_EQ(one.status, 0) << one.err;
    std::istringstream lines(one.out);
    std::string line;
    int count = 0;
    while (std::getline(lines, line)) {
        ++count;
        // Six tabs make seven columns on every line, and with --track 1 each line starts with
        // track "1".
        EXPECT_EQ(std::count(line.begin(), line.end(), '\t'), 6) << line;
        EXPECT_EQ(line.rfind("1\t", 0), 0u) << line;
    }
    const TMidiFile file = TMidiFile::Read(ReadWholeFile(demo));
    EXPECT_EQ(count, file.Tracks[1]->Count());
    EXPECT_NE(all.out.find("0\t0\t 0.00\t0.0.0\t\tXG Reset\tf0 43 10 4c 00 00 7e 00 f7 \n"),
              std::string::npos);
    // 100 BPM for the first eight measures: the verse marker at measure 4 comes after 9.6 s.
    EXPECT_NE(all.out.find("0\t7680\t 9.60\t4.0.0\t\tMarker \tVerse\n"), std::string::npos);
    EXPECT_NE(one.out.find("\t1\tProgram Change 4\t$C0 $4 $0\n"), std::string::npos);
    // A track number past the last track is a read failure (status 1), not a usage error.
    EXPECT_EQ(run({"events", demo, "--track", "99"}).status, 1);
}

TEST(Cli, TracksListsTheClassifiedTracks) {
    // --from-one is a global option and goes before the command name.
    const CliResult r = run({"--from-one", "tracks", demo});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(
        r.out.rfind(
            "0\t0 - Cadenzo Demo\tTempo\t0\t\t26\t\n1\t1 - Electric Piano\tPrimary\t0\t1\t354\t0\n",
            0),
        0u);
    EXPECT_NE(r.out.find("4\t4 - Flute\tPrimary\t0\t4\t144\t7680\n"), std::string::npos);
    EXPECT_NE(r.out.find("5\t5 - Drums\tPrimary\t0\t10\t"), std::string::npos);
}

TEST_F(CliFiles, SaveGoesThroughTheSequence) {
    const std::string out = path("saved.mid");
    ASSERT_EQ(run({"save", demo, out}).status, 0);
    EXPECT_EQ(run({"tracks", out}).out, run({"tracks", demo}).out);
    EXPECT_EQ(run({"events", out}).out, run({"events", demo}).out);
    const std::string broken = path("broken.mid");
    // The header announces one track, but only a single byte follows it. Reading fails at the
    // chunk type, and no output file may appear.
    WriteFileAtomically(broken, {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, 1, 0, 96, 'X'});
    const CliResult r = run({"save", broken, path("never.mid")});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Can't read chunk type\n");
    EXPECT_FALSE(fs::exists(path("never.mid")));
}

TEST_F(CliFiles, SaveRecoverKeepsWhatCanBeReadAndListsWhatWasLeftOut) {
    std::vector<uint8_t> damaged = ReadWholeFile(demo);
    // Cutting 100 bytes ends the file inside the last track. A plain save refuses it, and
    // --recover keeps what it can read.
    damaged.resize(damaged.size() - 100);  // into the last track, the drums
    const std::string in = path("damaged.mid"), out = path("recovered.mid");
    WriteFileAtomically(in, damaged);
    ASSERT_EQ(run({"save", in, out}).status, 1);
    testing::internal::CaptureStderr();
    const CliResult r = run({"save", "--recover", in, out});
    // The left-out parts are written to the process's standard error, which gtest catches, not to
    // the err stream the command is given.
    const std::string leftOut = testing::internal::GetCapturedStderr();
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(leftOut.find("Track 5 from byte "), 0u) << leftOut;
    EXPECT_EQ(leftOut.substr(leftOut.size() - 13), ": Read Error\n") << leftOut;
    for (const char* track : {"0", "1", "4"})
        EXPECT_EQ(run({"events", out, "--track", track}).out,
                  run({"events", demo, "--track", track}).out);
    const std::string drums = run({"events", out, "--track", "5"}).out;
    const std::string allDrums = run({"events", demo, "--track", "5"}).out;
    EXPECT_LT(drums.size(), allDrums.size());
    // Up to the end of track, the drums are the first events of the original.
    EXPECT_EQ(allDrums.find(drums.substr(0, drums.rfind('\n', drums.size() - 2) + 1)), 0u);
}

TEST_F(CliFiles, CopyWritesAFileWithTheSameEvents) {
    const std::string out = path("copy.mid");
    ASSERT_EQ(run({"copy", demo, out}).status, 0);
    EXPECT_EQ(run({"events", out}).out, run({"events", demo}).out);
}

TEST_F(CliFiles, AnUnreadableFileGivesItsReadErrorAndWritesNothing) {
    const std::string broken = path("broken.mid"), out = path("out.mid");
    // A format 2 header is refused with its own message, and the copy writes nothing.
    WriteFileAtomically(broken, {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 2, 0, 0, 0, 96});
    const CliResult r = run({"copy", broken, out});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Format 2 file: Orvane only supports type 0 files\n");
    EXPECT_FALSE(fs::exists(out));
    const CliResult missing = run({"info", path("nothing.mid")});
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find("nothing.mid"), std::string::npos);
}

// Every command words a file it cannot read alike, refuses settings it would ignore, and
// appends captures to nothing but a capture file.
TEST_F(CliFiles, FilesNamedOnTheCommandLineFollowOneRule) {
    // Each case gives the arguments, the status expected and a piece of the error. Every refusal
    // must leave the standard output empty and the song file unchanged.
    WriteFileAtomically(path("empty.txt"), {});
    const std::string text = "not settings\n";
    WriteFileAtomically(path("notes.txt"), std::vector<uint8_t>(text.begin(), text.end()));
    WriteFileAtomically(path("song.mid"), ReadWholeFile(demo));
    const std::string folder = path("");
    struct TCase {
        std::vector<std::string> args;
        int status;
        std::string message;
    } cases[] = {
        {{"info", path("nothing.mid")},
         1,
         "\"" + path("nothing.mid") + "\": there is no such file"},
        {{"info", folder}, 1, "\"" + folder + "\": it is a folder"},
        {{"tracks", "/dev/null"}, 1, "\"/dev/null\": it is not a file"},
        {{"columns", path("empty.txt")}, 1, "\"" + path("empty.txt") + "\": it is empty"},
        {{"patches", path("empty.txt")}, 1, "\"" + path("empty.txt") + "\": it is empty"},
        {{"patches", "/dev/null"}, 1, "\"/dev/null\": it is not a file"},
        {{"keymap", folder}, 1, "\"" + folder + "\": it is a folder"},
        {{"ports", "--settings", path("none.ini")}, 1, "there is no such file"},
        {{"xg", path("song.mid"), "--settings", folder}, 1, "it is a folder"},
        {{"ports", "--settings", path("notes.txt")}, 1, "is not a settings file"},
        {{"play", path("song.mid"), "--port", ""}, 2, "--port needs a value"},
        {{"play", path("song.mid"), "--capture", path("song.mid")},
         1,
         "holds something other than captured messages"},
    };
    for (const TCase& c : cases) {
        const CliResult r = run(c.args);
        EXPECT_EQ(r.status, c.status) << c.args[0] << " " << c.args[1] << ": " << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "") << c.args[0];
    }
    EXPECT_EQ(ReadWholeFile(path("song.mid")), ReadWholeFile(demo));
    // An empty settings file sets nothing, and a capture file is appended to.
    WriteFileAtomically(path("sent.txt"), {});
    // An empty settings file is accepted. Two passes of play append to the same capture file, so
    // both must succeed.
    EXPECT_EQ(run({"ports", "--settings", path("empty.txt")}).status, 0);
    for (int pass = 0; pass < 2; ++pass)
        EXPECT_EQ(run({"play", path("song.mid"), "--capture", path("sent.txt"), "--settings",
                       path("empty.txt")})
                      .status,
                  0);
}

// A song of older programs: its texts in Latin-1, one of them over two lines.
TEST_F(CliFiles, TextsOfTheFileAreShownInUtf8OnOneLine) {
    TSong mahler;
    // \xFC is the Latin-1 byte, shown in UTF-8 as \xC3\xBC, and the newline in the text is shown
    // as a space.
    mahler.Text(0, mtText, "Gustav Mahler\n1-4. St\xFCrmisch");
    mahler.On(1).Name("St\xFCrmisch").Note(0, 60, 480);
    const std::string song = path("mahler.mid");
    WriteFileAtomically(song, mahler.Bytes());

    const CliResult tracks = run({"tracks", song});
    ASSERT_EQ(tracks.status, 0) << tracks.err;
    EXPECT_NE(tracks.out.find("\n1\t1 - St\xC3\xBCrmisch\tPrimary\t"), std::string::npos)
        << tracks.out;
    const CliResult events = run({"events", song});
    ASSERT_EQ(events.status, 0) << events.err;
    EXPECT_NE(events.out.find("\tText \tGustav Mahler 1-4. St\xC3\xBCrmisch\n"), std::string::npos)
        << events.out;
    EXPECT_NE(events.out.find("\tSequence/Track Name \tSt\xC3\xBCrmisch\n"), std::string::npos);
    std::istringstream lines(events.out);
    for (std::string line; std::getline(lines, line);)
        EXPECT_EQ(std::count(line.begin(), line.end(), '\t'), 6) << line;
    // Shown decoded, kept as read.
    ASSERT_EQ(run({"save", song, path("saved.mid")}).status, 0);
    const std::vector<uint8_t> saved = ReadWholeFile(path("saved.mid"));
    const std::string name = "St\xFCrmisch";
    // The saved file keeps the Latin-1 byte as read, not the UTF-8 form shown.
    EXPECT_NE(std::string(saved.begin(), saved.end()).find(name), std::string::npos);
}

TEST_F(CliFiles, KitWritesDefaultKitsAndListsTheirRows) {
    const std::string drums = path("gm.dkt");
    ASSERT_EQ(run({"kit", "--default", "drums", drums}).status, 0);
    const CliResult r = run({"kit", drums});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(
        r.out.rfind("Type: Drums\nFlags: 5\n0\t81\tOpen Triangle\tOpen Triangle\tContinuous\t0\t0\t"
                    "$FF00000F\t$FF000012\n",
                    0),
        0u);
    const std::string controls = path("default.ckt");
    ASSERT_EQ(run({"kit", "--default", "controls", controls}).status, 0);
    EXPECT_NE(run({"kit", controls}).out.find("\t10\tPan MSB\tPan MSB\tContinuous\t64\t1\t"),
              std::string::npos);
    // "cymbals" is not a default kind, so the command is refused as a usage error.
    EXPECT_EQ(run({"kit", "--default", "cymbals", controls}).status, 2);

    std::vector<uint8_t> cut = ReadWholeFile(drums);
    // Dropping 3 bytes ends the file inside a row's name, and the command reports exactly that.
    cut.resize(cut.size() - 3);
    const std::string broken = path("broken.dkt");
    WriteFileAtomically(broken, cut);
    const CliResult bad = run({"kit", broken});
    EXPECT_EQ(bad.status, 1);
    EXPECT_EQ(bad.err, "The kit file ends inside a row name\n");
}

TEST(Cli, DisplayOptionsChangeNotesChannelsAndValues) {
    // With program=plus-one, the program 4 seen earlier shows as 5, channel=hex shows channel $0,
    // and octave -1 names note 48 as C3.
    const CliResult r = run({"--flats", "events", demo, "--octave", "-1", "--track", "1",
                             "--value-style", "channel=hex", "--value-style", "program=plus-one"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("\t$0\tProgram Change 5\t"), std::string::npos);
    EXPECT_NE(r.out.find("Note On C3 "), std::string::npos);  // note 48 with octave -1
    // Octave 12 and a hex style for tempo are refused with status 2.
    EXPECT_EQ(run({"events", demo, "--octave", "12"}).status, 2);
    EXPECT_EQ(run({"events", demo, "--value-style", "tempo=hex"}).status, 2);
}

TEST(Cli, RejectsUnknownCommandsAndWrongArguments) {
    // No command, an unknown command, a missing file argument and an option without its value all
    // give status 2. --help prints the command's usage and succeeds.
    EXPECT_EQ(run({}).status, 2);
    EXPECT_EQ(run({"play-everything"}).status, 2);
    EXPECT_EQ(run({"copy", demo}).status, 2);
    EXPECT_EQ(run({"events", demo, "--track"}).status, 2);
    const CliResult help = run({"events", "--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("usage: cadenzo-cli events FILE [--track N]"), std::string::npos);
}

}  // namespace
}  // namespace cadenzo
