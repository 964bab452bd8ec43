// Key maps: the ".kbm" file both ways (with clips, and the old layout), what short or broken
// files load, the clips' time base, and keys played through the map.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "core/ByteStream.h"
#include "core/TrackEvent.h"
#include "live/KeyMap.h"
#include "seq/Track.h"
#include "tests/core/EventBuilders.h"

namespace cadenzo {
namespace {

using test::NoteOff;
using test::NoteOn;

// A clip of one note at a tick.
std::unique_ptr<TTrack> clipWithNoteAt(int32_t tick, int key = 60) {
    auto clip = std::make_unique<TTrack>(TMidiEnvironment::Default());
    clip->Append(NoteOn(tick, 0, key).release());
    clip->Append(NoteOff(tick + 384, 0, key).release());
    clip->LinkNotes();
    return clip;
}

// A map with a clip selector on F, a clip trigger on G and the default piano keys.
void makeMapWithClips(TKeyMap& map) {
    TKeyMap::MakeDefault(map);
    map.AddClip(clipWithNoteAt(0));
    map.AddClip(clipWithNoteAt(768, 64));
    map.Press['F'] = KeyEntry(0, 0, 0, ketClipSelector);
    map.ClipIndex['F'] = 0;
    map.Press['K'] = KeyEntry(0, 0, 0, ketClipTrigger);
    map.ClipIndex['K'] = 1;
}

TEST(KeyMapFile, WritesAndReadsBackTheTablesAndClipsByteForByte) {
    TKeyMap map;
    makeMapWithClips(map);
    const std::vector<uint8_t> bytes = map.Write();
    ASSERT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "sqmp");

    TKeyMap read;
    EXPECT_TRUE(read.Read(bytes).empty());
    EXPECT_EQ(read.Press, map.Press);
    EXPECT_EQ(read.Release, map.Release);
    EXPECT_EQ(read.ClipIndex, map.ClipIndex);
    ASSERT_EQ(read.ClipCount(), 2);
    EXPECT_EQ(read.Clip(1)[0]->Time, 768);
    EXPECT_EQ(read.Clip(1)[0]->Data1, 64);
    EXPECT_NE(read.Clip(1)[0]->Partner(), nullptr);  // notes linked
    EXPECT_EQ(read.Write(), bytes);
}

TEST(KeyMapFile, AnOldFileHoldsTwoTablesWhoseEntriesAllBecomeMessages) {
    TByteWriter out;
    for (int i = 0; i < 2 * KeyCodeCount; ++i)
        out.WriteLittleEndian32(i == 'A' ? 0x02643C90u : i == KeyCodeCount + 'A' ? 0x01003C80u : 0);
    TKeyMap map;
    makeMapWithClips(map);
    EXPECT_TRUE(map.Read(out.Bytes()).empty());
    EXPECT_EQ(map.Press['A'], 0x643C90u);
    EXPECT_EQ(map.Release['A'], 0x3C80u);
    EXPECT_EQ(map.Press['Z'], 0u);  // the old map is gone
    EXPECT_EQ(map.ClipCount(), 0);
    EXPECT_EQ(map.ClipIndex['F'], -1);
}

// Whatever a broken file holds is read as far as it goes, with a reason for what is missing,
// and no count in it is trusted for an allocation.
TEST(KeyMapFile, ShortAndBrokenFilesLoadWhatTheyHoldAndSaySoWithoutCrashing) {
    TKeyMap full;
    makeMapWithClips(full);
    const std::vector<uint8_t> bytes = full.Write();
    const size_t clipsStart = 3088;
    struct TCase {
        const char* what;
        std::vector<uint8_t> bytes;
        int clips;
        bool pressWhole;
    };
    std::vector<uint8_t> hugeCount(bytes.begin(), bytes.begin() + clipsStart);
    hugeCount[3084] = hugeCount[3085] = hugeCount[3086] = hugeCount[3087] = 0xFF;
    std::vector<uint8_t> hugeChunk(bytes);
    hugeChunk[clipsStart + 4] = 0x7F;  // a chunk length far past the end
    const std::vector<TCase> cases = {
        {"cut inside the press table", {bytes.begin(), bytes.begin() + 500}, 0, false},
        {"cut inside the second clip", {bytes.begin(), bytes.end() - 5}, 1, true},
        {"ending after the tables", {bytes.begin(), bytes.begin() + 3076}, 0, true},
        {"a clip count of four billion", hugeCount, 0, true},
        {"a chunk longer than the file", hugeChunk, 0, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        TKeyMap map;
        const std::vector<std::string> problems = map.Read(c.bytes);
        EXPECT_FALSE(problems.empty());
        EXPECT_EQ(map.ClipCount(), c.clips);
        EXPECT_EQ(map.Press[0xBF] == full.Press[0xBF], c.pressWhole);  // a late key
        for (int32_t index : map.ClipIndex)
            EXPECT_TRUE(index == -1 || index < map.ClipCount());
    }
    // The one key of the lost clip is told of as one.
    TKeyMap cut;
    const std::vector<std::string> problems = cut.Read({bytes.begin(), bytes.end() - 5});
    EXPECT_NE(
        std::find(problems.begin(), problems.end(), "1 key names a clip the file does not hold."),
        problems.end());
}

TEST(KeyMapFile, ClipsFollowTheSequencesTicksPerQuarterAndAreNeverRescaledTwice) {
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / "cadenzo-keymap-test.kbm";
    TKeyMap saved;
    makeMapWithClips(saved);
    saved.SaveKeyMap(path.string());

    TKeyMap map;
    EXPECT_FALSE(map.LoadKeyMap((path.string() + ".missing")));
    ASSERT_TRUE(map.LoadKeyMap(path.string()));
    map.RefreshKeyMap(480);
    EXPECT_EQ(map.TimeBase, 480);
    EXPECT_EQ(map.Clip(1)[0]->Time, 480);
    map.RefreshKeyMap(480);
    EXPECT_EQ(map.Clip(1)[0]->Time, 480);
    map.RefreshKeyMap(960);
    EXPECT_EQ(map.Clip(1)[0]->Time, 960);
    map.RefreshKeyMap(768);
    EXPECT_EQ(map.TimeBase, 768);
    EXPECT_EQ(map.Clip(1)[0]->Time, 768);
    std::filesystem::remove(path);
}

// Records what the keys send and which clips start and stop.
class TRecordingOutput final : public TKeyboardOutput {
public:
    void Send(uint32_t message) override { Sent.push_back(message); }
    int StartClip(TTrack& clip, int note) override {
        Started.push_back({&clip, note});
        return static_cast<int>(Started.size()) - 1;
    }
    void StopClip(int id) override { Stopped.push_back(id); }

    std::vector<uint32_t> Sent;
    std::vector<std::pair<TTrack*, int>> Started;
    std::vector<int> Stopped;
};

class KeyPlaying : public testing::Test {
protected:
    void SetUp() override { makeMapWithClips(map); }
    TKeyMap map;
    TRecordingOutput out;
    TKeyContext context;
};

TEST_F(KeyPlaying, AHeldKeySendsItsPressOnceAndItsReleaseOnTheKeyboardChannel) {
    context.Channel = 3;
    map.KeyDown('Q', context, out);
    map.KeyDown('Q', context, out);  // auto-repeat
    map.KeyUp('Q', context, out);
    map.KeyUp('Q', context, out);  // not held any more
    EXPECT_EQ(out.Sent, (std::vector<uint32_t>{0x643C93, 0x403C83}));
    context.ChannelOverride = false;
    map.KeyDown('Q', context, out);
    EXPECT_EQ(out.Sent.back(), 0x643C90u);
}

// The keyboard's channel replaces the channel of channel messages only: an empty release entry
// (every F key of the shipped map) sends nothing rather than a lone byte, and a system message
// keeps its status.
TEST_F(KeyPlaying, TheChannelOverrideChangesChannelMessagesAndLeavesEmptyEntriesEmpty) {
    map.Press['A'] = KeyEntry(0xF8, 0, 0);  // a clock tick
    map.Release['A'] = KeyEntry(0xFC, 0, 0);
    struct TCase {
        int key;
        std::vector<uint32_t> sent;
    };
    const TCase cases[] = {
        {0x70, {0x00C2}},             // F1: a program change, nothing on release
        {'K', {}},                    // a clip trigger: its clip starts, no message
        {'A', {0x00F8, 0x00FC}},      // system messages as they are
        {'Z', {0x643092, 0x403082}},  // a note on the keyboard's channel
    };
    context.Channel = 2;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.key);
        out.Sent.clear();
        map.KeyDown(c.key, context, out);
        map.KeyUp(c.key, context, out);
        EXPECT_EQ(out.Sent, c.sent);
    }
}

TEST_F(KeyPlaying, ClipKeysStartAndStopClipsAndNoteKeysPlayTheCurrentClipTransposed) {
    map.TransposeEnabled = true;
    map.KeyDown('Q', context, out);  // no clip chosen yet: the note plays
    map.KeyUp('Q', context, out);
    EXPECT_EQ(out.Sent.size(), 2u);

    map.KeyDown('K', context, out);  // trigger: clip 1, untransposed; it becomes current
    ASSERT_EQ(out.Started.size(), 1u);
    EXPECT_EQ(out.Started[0], std::make_pair(&map.Clip(1), -1));
    map.KeyUp('K', context, out);
    EXPECT_EQ(out.Stopped, (std::vector<int>{0}));
    EXPECT_EQ(map.CurrentClip, 1);

    map.KeyDown('F', context, out);  // selector: clip 0 becomes current, nothing sent
    map.KeyUp('F', context, out);
    map.KeyDown('W', context, out);
    ASSERT_EQ(out.Started.size(), 2u);
    EXPECT_EQ(out.Started[1], std::make_pair(&map.Clip(0), 62));
    EXPECT_EQ(out.Sent.size(), 2u);
    // The release went to another window: the clip stops at the next key message.
    map.StopReleasedClips([](int) { return false; }, out);
    EXPECT_EQ(out.Stopped, (std::vector<int>{0, 1}));
}

// A key that plays is the instrument's: it must not also type into the focused control.
TEST_F(KeyPlaying, KeysThatPlayAreHandledAndLettersWhileAWindowCapturesThem) {
    struct TCase {
        int key;
        bool capture, ctrl;
        bool handled;
    };
    const TCase cases[] = {
        {'Q', false, false, true},
        {'A', false, false, false},  // A sends nothing in the default map
        {'A', true, false, true},
        {'1', true, false, false},
        {'Q', false, true, false},  // Ctrl or Alt: left alone
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.key);
        context.LetterCapture = c.capture;
        context.CtrlOrAlt = c.ctrl;
        EXPECT_EQ(map.KeyDown(c.key, context, out), c.handled);
        map.KeyUp(c.key, context, out);
    }
    // Releases capture digits too.
    context.LetterCapture = true;
    context.CtrlOrAlt = false;
    EXPECT_TRUE(map.KeyUp('1', context, out));
}

}  // namespace
}  // namespace cadenzo
