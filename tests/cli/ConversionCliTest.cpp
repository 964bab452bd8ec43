/*
 * Tests the three conversion commands (export0, convert0, convert1) by calling each command's Run
 * directly through run(), which turns a usage error into status 2 and any other exception into
 * status 1 with its text. Written files are read back two ways: as raw MIDI files, where
 * messagesPerChannel compares channel message counts with the demo song, and through TMidiSeq, for
 * conductor names and per-track channels and ports. Each TEST_F gets its own temporary folder from
 * TTempFolderTest, so output paths never collide between tests.
 */
#include "apps/cli/ConversionCommands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <sstream>

#include "apps/cli/CliSupport.h"
#include "core/FileIO.h"
#include "core/MidiFile.h"
#include "seq/MidiSeq.h"
#include "tests/cli/CliTestSupport.h"

namespace cadenzo {
namespace {

namespace fs = std::filesystem;

const std::string& demo = test::DemoSong();

struct TRunResult {
    int status;
    std::string error;
};

// Runs one of the conversion commands as the command line would: a usage error is status 2,
// any other failure status 1 with its text.
TRunResult run(const std::string& name, const std::vector<std::string>& args) {
    // The command is looked up by name on each call, so a name missing from ConversionCommands
    // shows up as a test failure rather than a crash.
    const std::vector<TCliCommand> commands = ConversionCommands();
    const auto it = std::find_if(commands.begin(), commands.end(),
                                 [&](const TCliCommand& c) { return name == c.Name; });
    if (it == commands.end()) {
        // A status of -1 matches no expected status, so the calling test fails as well.
        ADD_FAILURE() << "no command " << name;
        return {-1, {}};
    }
    // Whatever the command prints is collected and dropped; these tests judge only the status, the
    // error text and the files.
    std::ostringstream out;
    try {
        return {it->Run(args, TMidiEnvironment::Default(), out), {}};
    } catch (const TUsageError& e) {
        return {2, e.what()};
    } catch (const std::exception& e) {
        return {1, e.what()};
    }
}

// Channel messages per channel over all tracks of a file.
std::map<int, int> messagesPerChannel(const TMidiFile& file) {
    // Counts are keyed by channel only, so merging or splitting tracks still compares equal as
    // long as each channel keeps its number of messages.
    std::map<int, int> counts;
    for (const auto& track : file.Tracks)
        for (const TTrackEvent* e : *track)
            if (e->IsChannelMessage()) ++counts[e->GetChannel()];
    return counts;
}

TMidiFile readFile(const std::string& path) {
    return TMidiFile::Read(ReadWholeFile(path));
}

class ConversionCli : public test::TTempFolderTest {};

TEST_F(ConversionCli, Export0WritesTheMergedSongAsOneTrack) {
    const std::string out = path("export.mid");
    ASSERT_EQ(run("export0", {demo, out}).status, 0);
    const TMidiFile exported = readFile(out);
    EXPECT_EQ(exported.Format, 0);
    EXPECT_EQ(exported.Tracks.size(), 1u);
    const TMidiFile original = readFile(demo);
    EXPECT_EQ(exported.Division, original.Division);
    // Format 0 keeps the division and every channel message: for each channel, the one merged
    // track holds as many messages as all the demo tracks together.
    EXPECT_EQ(messagesPerChannel(exported), messagesPerChannel(original));
    // The song's name and copyright, on the conductor track that plays nothing, stay at the
    // start of the merged track.
    TMidiSeq seq;
    ASSERT_TRUE(seq.LoadFile(out)) << seq.LastLoadError;
    EXPECT_EQ(seq.Conductor().Name, "Cadenzo Demo");
    EXPECT_EQ(seq.Conductor().Copyright, "(c) Cadenzo developers, free to use");
}

TEST_F(ConversionCli, Convert0AndConvert1GoThereAndBack) {
    const std::string zero = path("zero.mid"), one = path("one.mid");
    ASSERT_EQ(run("convert0", {demo, zero}).status, 0);
    const TMidiFile merged = readFile(zero);
    EXPECT_EQ(merged.Format, 0);
    EXPECT_EQ(merged.Tracks.size(), 1u);
    const TMidiFile original = readFile(demo);
    EXPECT_EQ(messagesPerChannel(merged), messagesPerChannel(original));

    ASSERT_EQ(run("convert1", {zero, one}).status, 0);
    TMidiSeq split, source;
    ASSERT_TRUE(split.LoadFile(one)) << split.LastLoadError;
    ASSERT_TRUE(source.LoadFile(demo)) << source.LastLoadError;
    EXPECT_EQ(split.Format, 1);
    EXPECT_EQ(split.Conductor().Name, "Cadenzo Demo");
    // Every demo track plays on its own channel of port 0: the split gives as many tracks,
    // each on one channel with the channel messages the demo track of that channel had.
    ASSERT_EQ(split.TrackCount(), source.TrackCount());
    std::map<int, int> sourceMessages, splitMessages;
    // Index 0 is skipped. From 1 on, each split track must sit on port 0 and carry only its own
    // channel, while the counts are summed per channel, so the final comparison holds whatever
    // order the split tracks come in.
    for (int i = 1; i < source.TrackCount(); ++i) {
        for (const TTrackEvent* e : source.Track(i))
            if (e->IsChannelMessage()) ++sourceMessages[source.Track(i).Channel];
        const TTrack& track = split.Track(i);
        EXPECT_EQ(track.Port, 0);
        EXPECT_TRUE(track.HasChannel());
        for (const TTrackEvent* e : track) {
            if (!e->IsChannelMessage()) continue;
            EXPECT_EQ(e->GetChannel(), track.Channel);
            ++splitMessages[track.Channel];
        }
    }
    EXPECT_EQ(splitMessages, sourceMessages);
}

TEST_F(ConversionCli, RefusesWhatItCannotConvertAndWritesNothing) {
    const std::string zero = path("zero.mid"), broken = path("broken.mid");
    ASSERT_EQ(run("convert0", {demo, zero}).status, 0);
    // A file that begins like a MIDI file but is cut short; every command must refuse it with the
    // reader's message and write no output.
    WriteFileAtomically(broken, {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, 1, 0, 96, 'X'});
    struct TCase {
        const char* command;
        std::string input;
        int status;
        std::string error;
    };
    // An empty error text marks the missing input, whose message is not fixed but must name the
    // file.
    const TCase cases[] = {
        {"export0", zero, 1, "The song is already format 0"},
        {"convert1", demo, 1, "The song is already format 1"},
        {"export0", broken, 1, "Can't read chunk type"},
        {"convert0", broken, 1, "Can't read chunk type"},
        {"convert1", broken, 1, "Can't read chunk type"},
        {"convert0", path("missing.mid"), 1, ""},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.command) + " " + c.input);
        // Every case writes to the same output path and checks that it is still absent, so a write
        // by any case fails that case.
        const std::string out = path("never.mid");
        const TRunResult r = run(c.command, {c.input, out});
        EXPECT_EQ(r.status, c.status);
        if (!c.error.empty())
            EXPECT_EQ(r.error, c.error);
        else
            EXPECT_NE(r.error.find("missing.mid"), std::string::npos) << r.error;
        EXPECT_FALSE(fs::exists(out));
    }
}

// Usage errors come back as status 2 with one argument and with three; the list of names also
// fixes the commands' order.
TEST(ConversionCliArguments, EachCommandTakesAnInputAndAnOutput) {
    std::vector<std::string> names;
    for (const TCliCommand& c : ConversionCommands()) {
        SCOPED_TRACE(c.Name);
        names.push_back(c.Name);
        EXPECT_EQ(std::string(c.Usage), "IN OUT");
        EXPECT_EQ(run(c.Name, {demo}).status, 2);
        EXPECT_EQ(run(c.Name, {demo, "a.mid", "b.mid"}).status, 2);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"export0", "convert0", "convert1"}));
}

}  // namespace
}  // namespace cadenzo
