// Clips started from the computer keyboard: played from the tick the key went down, transposed
// to the pressed key, repeated over their loop while they sound, and silenced when stopped.

#include <gtest/gtest.h>

#include "tests/core/EventBuilders.h"
#include "tests/seq/PlayRig.h"

namespace cadenzo {
namespace {

// Two notes a quarter apart (480 ticks a quarter, 120 beats a minute: 500 ms).
std::unique_ptr<TTrack> clip(const TMidiEnvironment& env) {
    auto track = std::make_unique<TTrack>(env);
    track->Append(test::NoteOn(0, 0, 60).release());
    track->Append(test::NoteOff(240, 0, 60).release());
    track->Append(test::NoteOn(480, 0, 64).release());
    track->Append(test::NoteOff(720, 0, 64).release());
    track->LinkNotes();
    track->RealTime.TranspositionType = 1;  // chromatic
    track->RealTime.BaseNote = 60;
    return track;
}

std::vector<std::string> notes(const std::vector<test::TSent>& sent) {
    std::vector<std::string> lines;
    for (const test::TSent& m : sent)
        if (m.IsNoteOn() || m.IsNoteOff()) {
            char text[16];
            std::snprintf(text, sizeof text, "%s %d ch%d", m.IsNoteOn() ? "on" : "off", m.Bytes[1],
                          (m.Status() & 15) + 1);
            lines.push_back(text);
        }
    return lines;
}

TEST(ClipPlay, AClipPlaysTransposedToTheKeyOnTheKeyboardChannelAndStops) {
    test::TPlayRig rig("clip");
    rig.Seq->SetDivision(480);
    ASSERT_TRUE(rig.Outputs.OpenAll());
    auto track = clip(rig.Seq->Environment());
    const int id = rig.Transport->StartClip(*track, 62, 0, 2, false);
    ASSERT_GE(id, 0);
    rig.Driver->Run(650);
    EXPECT_EQ(notes(rig.Sent()),
              (std::vector<std::string>{"on 62 ch3", "off 62 ch3", "on 66 ch3"}));
    rig.Transport->StopClip(id);  // the second note is cut off
    EXPECT_EQ(test::SoundingNotes(rig.Sent()), 0);
    EXPECT_EQ(rig.Transport->ClipsSounding(), 0);
    rig.Driver->Run(1000);
    EXPECT_EQ(notes(rig.Sent()).size(), 4u);  // nothing after the stop
}

TEST(ClipPlay, ALoopingClipRepeatsItsLoopWhileItSounds) {
    test::TPlayRig rig("clip-loop");
    rig.Seq->SetDivision(480);
    ASSERT_TRUE(rig.Outputs.OpenAll());
    auto track = clip(rig.Seq->Environment());
    track->RealTime.LoopingEnabled = 1;
    track->RealTime.LoopStart = 0;
    track->RealTime.LoopEnd = 768;  // a quarter on the 768 grid: the first note alone
    const int id = rig.Transport->StartClip(*track, -1, 0, -1, false);
    rig.Driver->Run(1600);  // a little over three quarters
    EXPECT_EQ(notes(rig.Sent()),
              (std::vector<std::string>{"on 60 ch1", "off 60 ch1", "on 60 ch1", "off 60 ch1",
                                        "on 60 ch1", "off 60 ch1", "on 60 ch1"}));
    rig.Transport->StopClip(id);
    EXPECT_EQ(test::SoundingNotes(rig.Sent()), 0);
}

// A clip played on its own channels (no override) ends each note on the channel it sounds on,
// and lifts the pedal of each channel it played on.
TEST(ClipPlay, AStoppedClipEndsItsNotesOnEveryChannelItPlayedOn) {
    test::TPlayRig rig("clip-channels");
    rig.Seq->SetDivision(480);
    ASSERT_TRUE(rig.Outputs.OpenAll());
    auto track = std::make_unique<TTrack>(rig.Seq->Environment());
    track->Append(test::NoteOn(0, 0, 60).release());
    track->Append(test::NoteOn(0, 1, 48).release());
    track->Append(test::NoteOff(960, 0, 60).release());
    track->Append(test::NoteOff(960, 1, 48).release());
    track->LinkNotes();
    const int id = rig.Transport->StartClip(*track, -1, 0, -1, false);
    rig.Driver->Run(200);
    rig.Transport->StopClip(id);
    EXPECT_EQ(notes(rig.Sent()),
              (std::vector<std::string>{"on 60 ch1", "on 48 ch2", "off 60 ch1", "off 48 ch2"}));
    std::vector<int> pedalsUp;
    for (const test::TSent& m : rig.Sent())
        if (m.IsControl(64) && m.Bytes[2] == 0) pedalsUp.push_back(m.Status() & 15);
    EXPECT_EQ(pedalsUp, (std::vector<int>{0, 1}));
}

// A clip started while another sounds begins at once, not at the other clip's next event. With
// "Transpose Sync Enabled" it waits for the next snap point of its own snap setting, but only
// when that snap is enabled ("Syncronization Enabled"): a clip read from a key map always
// carries a snap setting, enabled or not.
TEST(ClipPlay, ASecondClipStartsAtOnceOrAtItsEnabledSnap) {
    struct {
        bool hasSnap, snapEnabled, sync;
        int64_t firstNoteMs;  // after the first clip started
    } cases[] = {
        {true, true, true, 500},   // the next quarter
        {true, false, true, 100},  // at once
        {false, false, true, 100},
        {true, true, false, 100},
    };
    for (const auto& c : cases) {
        test::TPlayRig rig("clip-sync");
        rig.Seq->SetDivision(480);
        ASSERT_TRUE(rig.Outputs.OpenAll());
        auto first = clip(rig.Seq->Environment());
        auto second = clip(rig.Seq->Environment());
        if (c.hasSnap) {
            second->Snap = std::make_unique<TSnap>();
            second->Snap->Interval = siQuarter;
            second->Snap->Enabled = c.snapEnabled;
        }
        rig.Transport->StartClip(*first, -1, 0, 0, false);
        rig.Driver->Run(100);
        rig.Transport->StartClip(*second, -1, 0, 1, c.sync);
        rig.Driver->Run(600);
        std::vector<int64_t> starts;  // the first note-on of each clip (by channel)
        for (const test::TSent& m : rig.Sent())
            if (m.IsNoteOn() && m.Bytes[1] == 60) starts.push_back(m.Us);
        ASSERT_EQ(starts.size(), 2u) << c.hasSnap << c.snapEnabled << c.sync;
        EXPECT_EQ((starts[1] - starts[0]) / 1000, c.firstNoteMs)
            << c.hasSnap << c.snapEnabled << c.sync;
    }
}

}  // namespace
}  // namespace cadenzo
