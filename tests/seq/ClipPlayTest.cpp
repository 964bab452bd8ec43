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

}  // namespace
}  // namespace cadenzo
