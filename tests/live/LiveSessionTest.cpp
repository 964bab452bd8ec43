// The live session: the computer keyboard's rules (what plays, a held key sounding once however
// the window system repeats it, keys let go when their release went elsewhere), the keyboard
// track's port for everything the keys send and record, and the ports on leaving the program
// and coming back.

#include "live/LiveSession.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/live/LiveRig.h"
#include "tests/seq/Song.h"

namespace cadenzo {
namespace {

using Lines = std::vector<std::string>;

TKeyStroke down(int key, uint64_t timestamp = 0) {
    TKeyStroke stroke;
    stroke.Key = key;
    stroke.Timestamp = timestamp;
    return stroke;
}

TKeyStroke up(int key, uint64_t timestamp = 0) {
    TKeyStroke stroke = down(key, timestamp);
    stroke.Down = false;
    return stroke;
}

// The shipped map on the keyboard's channel 3, the ports open.
class LiveKeys : public testing::Test {
protected:
    explicit LiveKeys(int devices = 1) : rig_("keys", devices) {
        TKeyMap::MakeDefault(live().KeyMap);
        live().Seq.KeyboardTrack().Channel = 2;
        EXPECT_TRUE(live().SetKeyboardEnabled(true));
    }
    TLiveSession& live() { return rig_.Live; }
    // What went out, the keyboard's voice set-up left out.
    Lines notes(int device = 0) const {
        Lines lines;
        for (const std::string& line : rig_.Lines(device))
            if (line[0] == '8' || line[0] == '9') lines.push_back(line);
        return lines;
    }

    test::TLiveRig rig_;
};

// X11 repeats a held key as a release and a press with one timestamp, without saying that it
// repeats: the key sounds once, until it really comes up.
TEST_F(LiveKeys, AKeyHeldUnderAutoRepeatSoundsOnceUntilReleased) {
    EXPECT_TRUE(live().Key(down('Z', 1000)));
    for (uint64_t t = 1500; t <= 1700; t += 40) {
        EXPECT_TRUE(live().Key(up('Z', t)));
        EXPECT_TRUE(live().Key(down('Z', t)));
    }
    live().FlushReleases();
    EXPECT_EQ(notes(), (Lines{"92 30 64"}));
    live().Key(up('Z', 2000));
    EXPECT_EQ(notes(), (Lines{"92 30 64"}));  // held back until the strokes are all in
    live().FlushReleases();
    EXPECT_EQ(notes(), (Lines{"92 30 64", "82 30 40"}));

    // A release held back goes out before the next key sounds, and the platform's own repeat
    // flag is heeded too.
    live().Key(down('X', 3000));
    live().Key(up('X', 3100));
    live().Key(down('C', 3100));
    TKeyStroke repeat = down('C', 3140);
    repeat.AutoRepeat = true;
    live().Key(repeat);
    live().Key(up('C', 3200));
    live().FlushReleases();
    EXPECT_EQ(notes(),
              (Lines{"92 30 64", "82 30 40", "92 32 64", "82 32 40", "92 34 64", "82 34 40"}));
}

TEST_F(LiveKeys, OnlyKeysTheMapPlaysArePlayedAndNeverWhileTypingOrWithCtrlOrAlt) {
    struct TCase {
        const char* what;
        TKeyStroke stroke;
        bool plays;
    };
    TKeyStroke typing = down('Z');
    typing.TypingFocus = true;
    TKeyStroke shortcut = down('Z');
    shortcut.CtrlOrAlt = true;
    const TCase cases[] = {
        {"a note", down('Z'), true},          {"an instrument", down(0x70), true},
        {"nothing mapped", down('A'), false}, {"typing", typing, false},
        {"a shortcut", shortcut, false},      {"no code", down(0), false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(live().Plays(c.stroke), c.plays);
        EXPECT_EQ(live().Key(c.stroke), c.plays);  // a key that plays goes no further
        live().Key(up(c.stroke.Key));
        live().FlushReleases();
    }
    EXPECT_EQ(notes(), (Lines{"92 30 64", "82 30 40"}));
    live().SetKeyboardEnabled(false);
    EXPECT_FALSE(live().Plays(down('Z')));
    EXPECT_FALSE(live().Key(down('Z')));
}

// While the voice chooser is open, letters the map does not play (and digits as they come up)
// are kept from its list, which would jump to another voice; with Ctrl or Alt, while typing or
// with the keyboard off they go through.
TEST_F(LiveKeys, AWindowThatPlaysLettersKeepsUnmappedLettersFromItsList) {
    const auto captured = [](TKeyStroke stroke) {
        stroke.LetterCapture = true;
        return stroke;
    };
    TKeyStroke shortcut = captured(down('A'));
    shortcut.CtrlOrAlt = true;
    TKeyStroke typing = captured(down('A'));
    typing.TypingFocus = true;
    struct TCase {
        const char* what;
        TKeyStroke stroke;
        bool kept;
    };
    const TCase cases[] = {
        {"a letter going down", captured(down('A')), true},
        {"a letter coming up", captured(up('A')), true},
        {"a digit going down", captured(down('1')), false},
        {"a digit coming up", captured(up('1')), true},
        {"no capture", down('A'), false},
        {"a shortcut", shortcut, false},
        {"typing", typing, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(live().Key(c.stroke), c.kept);
        live().FlushReleases();
    }
    EXPECT_TRUE(notes().empty());
    live().SetKeyboardEnabled(false);
    EXPECT_FALSE(live().Key(captured(down('A'))));
}

// A key that sends only when it comes up is held like any other: its release goes out once, when
// it really comes up.
TEST_F(LiveKeys, AKeyWithOnlyAReleaseMessageSendsItWhenLetGo) {
    live().KeyMap.Release['A'] = KeyEntry(0x80, 0x3C, 0x40);
    EXPECT_TRUE(live().Plays(down('A')));
    EXPECT_TRUE(live().Key(down('A', 1000)));
    EXPECT_TRUE(live().Key(up('A', 1500)));  // the window system repeating it
    EXPECT_TRUE(live().Key(down('A', 1500)));
    live().FlushReleases();
    EXPECT_TRUE(notes().empty());
    EXPECT_TRUE(live().Key(up('A', 2000)));
    live().FlushReleases();
    EXPECT_EQ(notes(), (Lines{"82 3C 40"}));
}

// A key whose release went to another window, or that a dialog took: it comes up when told, and
// its next press sounds again.
TEST_F(LiveKeys, HeldKeysComeUpWhenToldAndSoundAgainAtTheirNextPress) {
    std::vector<std::pair<int, bool>> shown;
    const auto subscription =
        live().KeyHeld.Subscribe([&](int key, bool held) { shown.emplace_back(key, held); });
    live().Key(down('Z'));
    live().Key(down('X'));
    live().ReleaseHeldKeys();
    EXPECT_FALSE(live().KeyMap.IsHeld('Z'));
    EXPECT_FALSE(live().Key(up('Z')));  // its late release is nobody's
    live().FlushReleases();
    EXPECT_TRUE(live().Key(down('Z')));
    EXPECT_EQ(notes(), (Lines{"92 30 64", "92 32 64", "82 32 40", "82 30 40", "92 30 64"}));
    EXPECT_EQ(shown, (std::vector<std::pair<int, bool>>{
                         {'Z', true}, {'X', true}, {'X', false}, {'Z', false}, {'Z', true}}));
}

class LiveKeysOnTwoPorts : public LiveKeys {
protected:
    LiveKeysOnTwoPorts() : LiveKeys(2) {}
};

// The keyboard track says where the keyboard plays: its notes, its voice set-up and its takes
// all go to that port.
TEST_F(LiveKeysOnTwoPorts, TheKeysPlayRecordAndSetUpOnTheKeyboardTracksPort) {
    test::TSong song(480);
    song.On(1).Note(0, 60, 7680);
    song.LoadInto(live().Seq);
    TKeyboardTrack& keyboard = live().Seq.KeyboardTrack();
    keyboard.Channel = 2;
    keyboard.Port = 1;
    keyboard.Program = 5;
    live().Sharing.ReleasePorts();
    ASSERT_TRUE(live().Sharing.AcquirePorts(false));  // the voice is set up again
    rig_.Run(10);
    const int tracks = live().Seq.TrackCount();
    live().Transport.Record();
    rig_.Run(300);
    live().Key(down('Z'));
    rig_.Run(300);
    live().Key(up('Z'));
    live().FlushReleases();
    live().Transport.Stop();

    const Lines second = rig_.Lines(1);
    for (const char* expected : {"C2 05", "92 30 64", "82 30 40"})
        EXPECT_NE(std::find(second.begin(), second.end(), expected), second.end()) << expected;
    for (const std::string& line : rig_.Lines(0))
        EXPECT_TRUE(line.substr(0, 2) != "92" && line.substr(0, 2) != "82" && line != "C2 05")
            << line;
    ASSERT_EQ(live().Seq.TrackCount(), tracks + 1);
    EXPECT_EQ(live().Seq.Track(tracks).Port, 1);
}

// Left for another program, the ports go; asked by one, too. Coming back always takes them
// again, and a loop given up with them plays on; but a loop that could not come back with the
// program does not start later, at a key that happens to take the ports.
TEST(LiveSession, ComingBackTakesThePortsAgainAndTheLoopGivenUpWithThem) {
    const std::filesystem::path folder = testing::TempDir() + "/cadenzo-live-activate";
    std::filesystem::create_directories(folder);
    auto exchange = std::make_unique<test::TFakeExchange>();
    test::TFakeExchange& others = *exchange;
    test::TLiveRig rig("activate/loop", 1, std::move(exchange));
    TLiveSession& live = rig.Live;
    TKeyMap::MakeDefault(live.KeyMap);
    test::TSong song(480);
    song.On(1).Note(0, 60, 1800);
    song.LoadInto(live.Seq);

    live.Transport.Loop(0, 1920);
    ASSERT_EQ(live.Transport.PlayState(), psLive);
    rig.Run(200);
    ASSERT_TRUE(others.OnReleaseRequested());  // another program asks while we are away
    EXPECT_FALSE(live.Outputs.IsOpen());
    EXPECT_EQ(live.Transport.PlayState(), psStopped);
    live.Activated();
    EXPECT_TRUE(live.Outputs.IsOpen());
    EXPECT_EQ(live.Transport.PlayState(), psLive);

    live.Deactivated();  // without "Keep Ports" the loop goes with the ports
    EXPECT_FALSE(live.Outputs.IsOpen());
    std::filesystem::remove_all(folder);  // and now they cannot be opened
    live.Activated();
    EXPECT_FALSE(live.Outputs.IsOpen());
    EXPECT_GE(others.Asked, 1);
    std::filesystem::create_directories(folder);
    EXPECT_TRUE(live.Key(down('Z')));
    EXPECT_TRUE(live.Outputs.IsOpen());
    EXPECT_EQ(live.Transport.PlayState(), psStopped);
    live.Key(up('Z'));
    live.FlushReleases();
    std::filesystem::remove_all(folder);
}

TEST(LiveSession, AKeyThatCannotSoundSaysWhyAndStillGoesNoFurther) {
    const std::filesystem::path folder = testing::TempDir() + "/cadenzo-live-closed";
    std::filesystem::remove_all(folder);
    test::TLiveRig rig("closed/port");
    TLiveSession& live = rig.Live;
    TKeyMap::MakeDefault(live.KeyMap);
    live.Transport.KeyboardEnabled = true;
    std::vector<std::string> told;
    const auto subscription =
        live.CannotPlay.Subscribe([&](const std::string& text) { told.push_back(text); });
    EXPECT_TRUE(live.Key(down('Z')));
    EXPECT_FALSE(live.KeyMap.IsHeld('Z'));
    ASSERT_EQ(told.size(), 1u);
    EXPECT_NE(told[0].find("output ports cannot be opened"), std::string::npos);
    EXPECT_FALSE(live.SetKeyboardEnabled(true));  // switching on needs the ports too
}

}  // namespace
}  // namespace cadenzo
